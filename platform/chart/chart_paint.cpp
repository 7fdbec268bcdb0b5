// Laying out and drawing the chart: titles, legend, axes with their ticks,
// labels and grid lines, then every series by its class, its marks and
// markers, all through the drawing layer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_range.h"
#include "platform/win32/gdi.h"

namespace chart {

namespace {

constexpr int margin = 8;

bool without_axes(int32_t c) { return c == class_pie || c == class_radar || c == class_donut || c == class_polar; }
bool is_bar(int32_t c) { return c == class_bar || c == class_horiz_bar || c == class_bar3d || c == class_image_bar; }
bool is_band(int32_t c) { return c == class_high_low || c == class_bands; }
// Classes that build nothing to draw.
bool drawn(int32_t c) {
  return !(c == class_shape || c == class_polar || c == class_point3d || c == class_bar3d || c == class_image_bar ||
           c == class_donut || c == class_box || c == class_horiz_box || c == class_horiz_line);
}

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Formats a number with a caller's printf format holding one floating
// conversion; anything else falls back to %g.
std::u16string format_value(const std::u16string& format, double v) {
  std::string f(format.begin(), format.end());
  int conversions = 0;
  bool ok = true;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') { ++i; continue; }
    size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0123456789.", f[j])) ++j;
    if (j >= f.size() || !std::strchr("eEfgG", f[j]) || j - i > 8) ok = false;
    ++conversions;
    i = j;
  }
  if (!ok || conversions != 1) f = "%g";
  char text[128];
  std::snprintf(text, sizeof text, f.c_str(), v);
  return widen(text);
}

struct gdi_pen {
  HDC dc;
  HPEN pen;
  HGDIOBJ old;
  gdi_pen(HDC d, int style, int width, COLORREF c) : dc(d), pen(CreatePen(style, width, c)), old(SelectObject(d, pen)) {}
  ~gdi_pen() {
    SelectObject(dc, old);
    DeleteObject(pen);
  }
};
struct gdi_brush {
  HDC dc;
  HBRUSH brush;
  HGDIOBJ old;
  gdi_brush(HDC d, COLORREF c) : dc(d), brush(CreateSolidBrush(c)), old(SelectObject(d, brush)) {}
  explicit gdi_brush(HDC d) : dc(d), brush{}, old(SelectObject(d, GetStockObject(NULL_BRUSH))) {}
  ~gdi_brush() {
    SelectObject(dc, old);
    if (brush) DeleteObject(brush);
  }
};

SIZE extent(HDC dc, const std::u16string& t) {
  SIZE s{0, 0};
  GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &s);
  return s;
}

void text_at(HDC dc, int x, int y, const std::u16string& t, COLORREF colour = RGB(0, 0, 0)) {
  SetTextColor(dc, colour);
  TextOutW(dc, x, y, t.c_str(), int(t.size()));
}

}  // namespace

struct painter {
  CChartCtrl& c;
  HDC dc;
  RECT area;
  int th = 12;
  RECT plot{};
  int first = 0, last = 0;  // the page's points

  double px(double v) const {
    const CChartAxis& a = *c.axes_[axis_bottom];
    return plot.left + (v - a.shown_min) / (a.shown_max - a.shown_min) * (plot.right - plot.left);
  }
  double py(double v, int axis) const {
    const CChartAxis& a = *c.axes_[axis];
    return plot.bottom - (v - a.shown_min) / (a.shown_max - a.shown_min) * (plot.bottom - plot.top);
  }
  int vaxis(const CChartSeries& s) const { return s.vertical_axis == 1 ? axis_right : axis_left; }
  COLORREF point_colour(const CChartSeries& s, int i) const {
    const chart_point& p = s.points[size_t(i)];
    if (p.colour != default_colour) return p.colour;
    if (s.colour_each || s.cls == class_pie) return c.auto_colour(i);
    return s.shown_colour;
  }
  bool in_page(int i) const { return i >= first && i < last; }

  // The value a stacked series stands on at point i: the sum of the same
  // class's stacked series before it.
  double stacked_base(int series, int i) const {
    const CChartSeries& s = *c.series_[size_t(series)];
    double base = 0;
    for (int k = 0; k < series; ++k) {
      const CChartSeries& o = *c.series_[size_t(k)];
      if (o.cls != s.cls || i >= o.count() || is_missing(o.points[size_t(i)].y)) continue;
      base += o.points[size_t(i)].y;
    }
    return base;
  }
  bool stacked(const CChartSeries& s) const {
    return (is_bar(s.cls) && (s.bar_stacking == stack_stacked || s.bar_stacking == stack_100)) ||
           (s.cls == class_area && s.area_stacked);
  }
  double stack_total(const CChartSeries& s, int i) const {
    double t = 0;
    for (const auto& o : c.series_)
      if (o->cls == s.cls && i < o->count() && !is_missing(o->points[size_t(i)].y)) t += o->points[size_t(i)].y;
    return t;
  }
  // A point's drawn value (stacked sums, percentages), or false for a null.
  bool shown_y(int series, int i, double& top, double& bottom) const {
    const CChartSeries& s = *c.series_[size_t(series)];
    double y = s.points[size_t(i)].y;
    if (is_missing(y)) {
      if (s.null_mode != nulls_ignore) return false;
      y = 0;
    }
    bottom = stacked(s) ? stacked_base(series, i) : 0;
    top = bottom + y;
    if (is_bar(s.cls) && s.bar_stacking == stack_100) {
      const double t = stack_total(s, i);
      top = t ? top * 100 / t : 0;
      bottom = t ? bottom * 100 / t : 0;
    }
    return true;
  }

  void ranges();
  void layout_and_draw();
  void draw_axes();
  void draw_series(int index);
  void draw_marks(int index);
  void draw_marker(int style, int x, int y, int r, COLORREF colour);
  void draw_legend(const RECT& box, bool vertical);
  std::vector<legend_entry> legend_items();
};

void painter::ranges() {
  struct extent_acc {
    double lo = 1e300, hi = -1e300;
    bool any = false;
    void add(double v) {
      if (!std::isfinite(v) || is_missing(v)) return;
      lo = std::min(lo, v), hi = std::max(hi, v), any = true;
    }
  } ext[6];
  double bar_spacing = 0;
  bool category_bottom = false, category_left = false, gantt_rows[6] = {};
  for (int k = 0; k < c.SeriesCount(); ++k) {
    const CChartSeries& s = *c.series_[size_t(k)];
    if (without_axes(s.cls) || !drawn(s.cls)) continue;
    const int v = vaxis(s);
    for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
      const chart_point& p = s.points[size_t(i)];
      double top = 0, bottom = 0;
      const bool value = shown_y(k, i, top, bottom);
      if (s.cls == class_horiz_bar) {
        ext[axis_left].add(p.x);
        if (value) ext[axis_bottom].add(top), ext[axis_bottom].add(bottom);
      } else if (s.cls == class_gantt) {
        ext[axis_bottom].add(p.x), ext[axis_bottom].add(p.end), ext[v].add(p.y);
        gantt_rows[v] = true;
      } else {
        ext[axis_bottom].add(p.x);
        if (is_band(s.cls)) ext[v].add(p.y), ext[v].add(p.low);
        else if (s.cls == class_bubble) ext[v].add(p.y + p.radius), ext[v].add(p.y - p.radius);
        else if (value) {
          ext[v].add(top);
          // Bars stand on their base, stacked areas on the series below.
          if (is_bar(s.cls) || stacked(s)) ext[v].add(bottom);
        }
      }
      if (i > first && is_bar(s.cls)) {
        const double d = std::fabs(p.x - s.points[size_t(i - 1)].x);
        if (d > 0) bar_spacing = bar_spacing > 0 ? std::min(bar_spacing, d) : d;
      }
    }
    if (is_bar(s.cls)) (s.cls == class_horiz_bar ? category_left : category_bottom) = true;
    c.axes_[s.cls == class_horiz_bar ? axis_left : axis_bottom]->in_use = true;
    c.axes_[s.cls == class_horiz_bar ? axis_bottom : v]->in_use = true;
  }
  if (bar_spacing <= 0) bar_spacing = 1;
  for (int a = 0; a < 6; ++a) {
    CChartAxis& axis = *c.axes_[a];
    if (!ext[a].any) ext[a].lo = 0, ext[a].hi = 1;
    axis_range r;
    const bool category = (a == axis_bottom && category_bottom) || (a == axis_left && category_left);
    if (category) {
      r.min = ext[a].lo - bar_spacing / 2, r.max = ext[a].hi + bar_spacing / 2, r.step = bar_spacing;
    } else if (gantt_rows[a]) {
      // Gantt rows are whole positions with room for their bars.
      r.min = std::floor(ext[a].lo) - 0.5, r.max = std::ceil(ext[a].hi) + 0.5, r.step = 1;
    } else {
      r = nice_range(ext[a].lo, ext[a].hi);
    }
    if (!axis.automatic_min) r.min = axis.minimum;
    if (!axis.automatic_max) r.max = axis.maximum;
    if (axis.increment > 0) r.step = axis.increment;
    if (r.max <= r.min) r.max = r.min + 1;
    // Ticks stay readable: never more than one every 20 pixels of a 1000-pixel axis.
    if ((r.max - r.min) / r.step > 50) r.step = (r.max - r.min) / 50;
    axis.shown_min = r.min, axis.shown_max = r.max, axis.shown_step = r.step;
  }
  if (c.axes_[axis_right]->in_use && !c.axes_[axis_left]->in_use) c.axes_[axis_left]->in_use = false;
}

std::vector<legend_entry> painter::legend_items() {
  std::vector<legend_entry> out;
  bool values = c.legend_style == 2;
  if (c.legend_style == 0 && c.SeriesCount() == 1 && c.series_[0]->cls == class_pie) values = true;
  if (values && c.SeriesCount() > 0) {
    const CChartSeries& s = *c.series_[0];
    for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
      legend_entry e{0, i, s.points[size_t(i)].label, point_colour(s, i), {}};
      if (e.text.empty()) e.text = format_value(u"%g", s.points[size_t(i)].y);
      if (c.on_legend_text) c.on_legend_text(1, 0, e.text);
      out.push_back(e);
    }
    return out;
  }
  for (int k = 0; k < c.SeriesCount(); ++k) {
    const CChartSeries& s = *c.series_[size_t(k)];
    if (!s.in_legend || !drawn(s.cls)) continue;
    legend_entry e{k, -1, s.title.empty() ? u"Series" + widen(std::to_string(k)) : s.title, s.shown_colour, {}};
    if (c.on_legend_text) c.on_legend_text(0, k, e.text);
    out.push_back(e);
  }
  return out;
}

void painter::draw_legend(const RECT& box, bool vertical) {
  {
    gdi_pen p(dc, PS_SOLID, 1, RGB(0, 0, 0));
    gdi_brush b(dc, RGB(255, 255, 255));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
  int x = box.left + 4, y = box.top + 3;
  for (const std::u16string& line : c.titles_[title_legend]->lines) {
    text_at(dc, x, y, line);
    y += th + 2;
  }
  for (legend_entry& e : c.legend_) {
    const SIZE s = extent(dc, e.text);
    e.box = RECT{x, y, x + 16 + s.cx, y + th};
    {
      gdi_pen p(dc, PS_SOLID, 1, RGB(0, 0, 0));
      gdi_brush b(dc, e.colour);
      Rectangle(dc, x, y + th / 2 - 5, x + 11, y + th / 2 + 6);
    }
    text_at(dc, x + 15, y, e.text);
    if (vertical) y += th + 2;
    else x += 16 + s.cx + 10;
  }
}

void painter::draw_axes() {
  gdi_pen frame(dc, PS_SOLID, 1, RGB(0, 0, 0));
  const auto label_of = [&](const CChartAxis& a, double v) { return format_value(a.label_format, v); };
  for (int id : {axis_left, axis_right, axis_bottom}) {
    const CChartAxis& a = *c.axes_[id];
    if (!a.in_use || !a.visible) continue;
    std::vector<std::pair<double, std::u16string>> ticks;
    if (!a.labels.empty()) {
      for (const custom_label& l : a.labels) ticks.push_back({l.position, l.text});
    } else {
      const int n = int(std::floor((a.shown_max - a.shown_min) / a.shown_step + 1e-9));
      const double first_tick = std::ceil(a.shown_min / a.shown_step - 1e-9) * a.shown_step;
      for (int i = 0; i <= n + 1; ++i) {
        double v = first_tick + i * a.shown_step;
        if (v > a.shown_max + a.shown_step * 1e-9) break;
        if (std::fabs(v) < a.shown_step * 1e-9) v = 0;
        ticks.push_back({v, label_of(a, v)});
      }
    }
    for (const auto& [v, text] : ticks) {
      if (v < a.shown_min - 1e-9 * a.shown_step || v > a.shown_max + 1e-9 * a.shown_step) continue;
      const SIZE s = extent(dc, text);
      if (id == axis_bottom) {
        const int x = int(std::lround(px(v)));
        {
          gdi_pen grid(dc, PS_SOLID, 1, RGB(208, 208, 208));
          MoveToEx(dc, x, plot.top + 1, nullptr);
          LineTo(dc, x, plot.bottom - 1);
        }
        MoveToEx(dc, x, plot.bottom, nullptr);
        LineTo(dc, x, plot.bottom + 4);
        text_at(dc, x - s.cx / 2, plot.bottom + 5, text);
      } else {
        const int y = int(std::lround(py(v, id)));
        if (id == axis_left) {
          gdi_pen grid(dc, PS_SOLID, 1, RGB(208, 208, 208));
          MoveToEx(dc, plot.left + 1, y, nullptr);
          LineTo(dc, plot.right - 1, y);
        }
        const int edge = id == axis_left ? plot.left : plot.right;
        MoveToEx(dc, edge, y, nullptr);
        LineTo(dc, id == axis_left ? edge - 4 : edge + 4, y);
        text_at(dc, id == axis_left ? edge - 6 - s.cx : edge + 6, y - s.cy / 2, text);
      }
    }
    if (!a.title.empty()) {
      const SIZE s = extent(dc, a.title);
      if (id == axis_bottom) text_at(dc, (plot.left + plot.right - s.cx) / 2, plot.bottom + 6 + th, a.title);
      else text_at(dc, id == axis_left ? plot.left - s.cx / 2 : plot.right - s.cx / 2, plot.top - th - 4, a.title);
    }
  }
  gdi_brush hollow(dc);
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
}

void painter::draw_marker(int style, int x, int y, int r, COLORREF colour) {
  gdi_pen p(dc, PS_SOLID, 1, RGB(0, 0, 0));
  gdi_brush b(dc, colour);
  switch (style) {
    case 0: Rectangle(dc, x - r, y - r, x + r + 1, y + r + 1); break;
    case 1: Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1); break;
    case 2: { POINT t[3] = {{x, y - r}, {x + r, y + r}, {x - r, y + r}}; Polygon(dc, t, 3); break; }
    case 3: { POINT t[3] = {{x - r, y - r}, {x + r, y - r}, {x, y + r}}; Polygon(dc, t, 3); break; }
    case 4: {
      gdi_pen line(dc, PS_SOLID, 1, colour);
      MoveToEx(dc, x - r, y, nullptr), LineTo(dc, x + r + 1, y);
      MoveToEx(dc, x, y - r, nullptr), LineTo(dc, x, y + r + 1);
      break;
    }
    case 5: {
      gdi_pen line(dc, PS_SOLID, 1, colour);
      MoveToEx(dc, x - r, y - r, nullptr), LineTo(dc, x + r + 1, y + r + 1);
      MoveToEx(dc, x + r, y - r, nullptr), LineTo(dc, x - r - 1, y + r + 1);
      break;
    }
    case 6: {
      gdi_pen line(dc, PS_SOLID, 1, colour);
      MoveToEx(dc, x - r, y, nullptr), LineTo(dc, x + r + 1, y);
      MoveToEx(dc, x, y - r, nullptr), LineTo(dc, x, y + r + 1);
      MoveToEx(dc, x - r, y - r, nullptr), LineTo(dc, x + r + 1, y + r + 1);
      MoveToEx(dc, x + r, y - r, nullptr), LineTo(dc, x - r - 1, y + r + 1);
      break;
    }
    case 7: { POINT d[4] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}; Polygon(dc, d, 4); break; }
    case 8: SetPixel(dc, x, y, colour); break;
    case 9: break;
    case 10: { POINT t[3] = {{x - r, y}, {x + r, y - r}, {x + r, y + r}}; Polygon(dc, t, 3); break; }
    case 11: { POINT t[3] = {{x + r, y}, {x - r, y - r}, {x - r, y + r}}; Polygon(dc, t, 3); break; }
    default: {
      POINT h[6];
      for (int i = 0; i < 6; ++i)
        h[i] = POINT{x + int(std::lround(r * std::cos(i * M_PI / 3))), y + int(std::lround(r * std::sin(i * M_PI / 3)))};
      Polygon(dc, h, 6);
    }
  }
}

void painter::draw_series(int index) {
  CChartSeries& s = *c.series_[size_t(index)];
  if (!drawn(s.cls) || s.points.empty()) return;
  const int v = vaxis(s);
  const int from = std::max(first, 0), to = std::min(last, s.count());
  switch (s.cls) {
    case class_line: case class_fast_line: case class_area: case class_point: case class_bubble: {
      std::vector<std::vector<POINT>> runs(1);
      std::vector<std::vector<POINT>> bases(1);
      for (int i = from; i < to; ++i) {
        double top, bottom;
        if (!shown_y(index, i, top, bottom)) {
          if (s.null_mode == nulls_dont_paint && !runs.back().empty()) runs.emplace_back(), bases.emplace_back();
          continue;
        }
        const int x = int(std::lround(px(s.points[size_t(i)].x)));
        runs.back().push_back(POINT{x, int(std::lround(py(top, v)))});
        bases.back().push_back(POINT{x, int(std::lround(py(bottom, v)))});
      }
      for (size_t r = 0; r < runs.size(); ++r) {
        const auto& pts = runs[r];
        if (pts.empty()) continue;
        if (s.cls == class_area) {
          std::vector<POINT> shape = pts;
          for (auto it = bases[r].rbegin(); it != bases[r].rend(); ++it) shape.push_back(*it);
          gdi_pen p(dc, s.area_lines ? PS_SOLID : PS_NULL, 1, RGB(0, 0, 0));
          gdi_brush b(dc, s.shown_colour);
          Polygon(dc, shape.data(), int(shape.size()));
        } else if (s.cls == class_line || s.cls == class_fast_line) {
          if (!s.pen.visible || pts.size() < 2) continue;
          const int width = s.cls == class_fast_line ? s.fast_pen.width : s.line_pen.width;
          gdi_pen p(dc, s.pen.style, std::max(width, 1), s.shown_colour);
          Polyline(dc, pts.data(), int(pts.size()));
        }
      }
      if (s.cls == class_point) {
        for (int i = from, k = 0; i < to; ++i) {
          double top, bottom;
          if (!shown_y(index, i, top, bottom)) continue;
          draw_marker(s.marker_style, int(std::lround(px(s.points[size_t(i)].x))), int(std::lround(py(top, v))),
                      s.marker_size, point_colour(s, i));
          ++k;
        }
      }
      if (s.cls == class_bubble) {
        for (int i = from; i < to; ++i) {
          const chart_point& p = s.points[size_t(i)];
          if (is_missing(p.y)) continue;
          const int x = int(std::lround(px(p.x))), y = int(std::lround(py(p.y, v)));
          const int r = int(std::lround(std::fabs(py(p.y + p.radius, v) - py(p.y, v))));
          gdi_pen pen(dc, PS_SOLID, 1, RGB(0, 0, 0));
          gdi_brush b(dc, point_colour(s, i));
          Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
        }
      }
      break;
    }
    case class_bar: case class_horiz_bar: {
      // Side by side unless stacked: this series' place among the bars.
      int place = 0, bars = 0;
      for (int k = 0; k < c.SeriesCount(); ++k) {
        const CChartSeries& o = *c.series_[size_t(k)];
        if (o.cls != s.cls) continue;
        if (k == index) place = bars;
        if (!stacked(o) || bars == 0) ++bars;
      }
      if (stacked(s)) place = 0, bars = 1;
      const bool horiz = s.cls == class_horiz_bar;
      const CChartAxis& cat = *c.axes_[horiz ? axis_left : axis_bottom];
      const double slot_px = std::fabs(cat.shown_step / (cat.shown_max - cat.shown_min)) *
                             (horiz ? plot.bottom - plot.top : plot.right - plot.left);
      const double bar_px = slot_px * std::clamp(s.bar_width, 1, 100) / 100.0 / bars;
      for (int i = from; i < to; ++i) {
        double top, bottom;
        if (!shown_y(index, i, top, bottom)) continue;
        const double centre = horiz ? py(s.points[size_t(i)].x, axis_left) : px(s.points[size_t(i)].x);
        const double a = centre - bar_px * bars / 2 + bar_px * place, b = a + bar_px;
        gdi_pen p(dc, s.bar_border ? PS_SOLID : PS_NULL, 1, RGB(0, 0, 0));
        gdi_brush br(dc, point_colour(s, i));
        if (horiz) {
          const int x1 = int(std::lround(px(bottom))), x2 = int(std::lround(px(top)));
          Rectangle(dc, std::min(x1, x2), int(std::lround(a)), std::max(x1, x2) + 1, int(std::lround(b)) + 1);
        } else {
          const int y1 = int(std::lround(py(bottom, v))), y2 = int(std::lround(py(top, v)));
          Rectangle(dc, int(std::lround(a)), std::min(y1, y2), int(std::lround(b)) + 1, std::max(y1, y2) + 1);
        }
      }
      break;
    }
    case class_pie: {
      double total = 0;
      for (int i = from; i < to; ++i)
        if (!is_missing(s.points[size_t(i)].y) && s.points[size_t(i)].y > 0) total += s.points[size_t(i)].y;
      if (total <= 0) break;
      const int r = std::max(2, std::min(plot.right - plot.left, plot.bottom - plot.top) / 2 - 4);
      const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
      double angle = 0;
      for (int i = from; i < to; ++i) {
        const double y = s.points[size_t(i)].y;
        if (is_missing(y) || y <= 0) continue;
        const double next = angle + y / total * 2 * M_PI;
        gdi_pen p(dc, PS_SOLID, 1, RGB(0, 0, 0));
        gdi_brush b(dc, point_colour(s, i));
        if (to - from == 1 || y >= total) {
          Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
        } else {
          Pie(dc, cx - r, cy - r, cx + r, cy + r, cx + int(std::lround(r * std::cos(angle))),
              cy - int(std::lround(r * std::sin(angle))), cx + int(std::lround(r * std::cos(next))),
              cy - int(std::lround(r * std::sin(next))));
        }
        angle = next;
      }
      break;
    }
    case class_radar: {
      const int n = to - from;
      if (n < 3) break;
      double most = 0;
      for (int i = from; i < to; ++i)
        if (!is_missing(s.points[size_t(i)].y)) most = std::max(most, s.points[size_t(i)].y);
      const double scale = nice_range(0, most > 0 ? most : 1).max;
      const int r = std::max(2, std::min(plot.right - plot.left, plot.bottom - plot.top) / 2 - 4);
      const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
      const auto at = [&](int i, double frac) {
        const double a = M_PI / 2 - 2 * M_PI * (i - from) / n;
        return POINT{cx + int(std::lround(r * frac * std::cos(a))), cy - int(std::lround(r * frac * std::sin(a)))};
      };
      {
        gdi_pen web(dc, PS_SOLID, 1, RGB(160, 160, 160));
        gdi_brush hollow(dc);
        if (s.radar_circle) {
          Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
        } else {
          std::vector<POINT> rim;
          for (int i = from; i < to; ++i) rim.push_back(at(i, 1));
          Polygon(dc, rim.data(), int(rim.size()));
        }
        for (int i = from; i < to; ++i) {
          const POINT e = at(i, 1);
          MoveToEx(dc, cx, cy, nullptr);
          LineTo(dc, e.x, e.y);
        }
      }
      std::vector<POINT> shape;
      for (int i = from; i < to; ++i) {
        const double y = s.points[size_t(i)].y;
        shape.push_back(at(i, is_missing(y) ? 0 : std::max(y, 0.0) / scale));
      }
      gdi_pen p(dc, PS_SOLID, std::max(s.pen.width, 2), s.shown_colour);
      gdi_brush hollow(dc);
      Polygon(dc, shape.data(), int(shape.size()));
      break;
    }
    case class_high_low: case class_bands: {
      std::vector<POINT> high, low;
      for (int i = from; i < to; ++i) {
        const chart_point& p = s.points[size_t(i)];
        if (is_missing(p.y) || is_missing(p.low)) continue;
        const int x = int(std::lround(px(p.x)));
        high.push_back(POINT{x, int(std::lround(py(p.y, v)))});
        low.push_back(POINT{x, int(std::lround(py(p.low, v)))});
      }
      if (high.empty()) break;
      if (s.band_brush_high == 0 || s.band_brush_low == 0) {
        std::vector<POINT> band = high;
        band.insert(band.end(), low.rbegin(), low.rend());
        gdi_pen none(dc, PS_NULL, 1, 0);
        gdi_brush b(dc, s.shown_colour);
        Polygon(dc, band.data(), int(band.size()));
      }
      if (high.size() >= 2) {
        if (s.high_pen.visible) {
          gdi_pen p(dc, s.high_pen.style, s.high_pen.width, s.shown_colour);
          Polyline(dc, high.data(), int(high.size()));
        }
        if (s.low_pen.visible) {
          gdi_pen p(dc, s.low_pen.style, s.low_pen.width, s.shown_colour);
          Polyline(dc, low.data(), int(low.size()));
        }
      }
      break;
    }
    case class_gantt: {
      for (int i = from; i < to; ++i) {
        const chart_point& p = s.points[size_t(i)];
        const int x1 = int(std::lround(px(p.x))), x2 = int(std::lround(px(p.end)));
        const int y = int(std::lround(py(p.y, v))), h = std::max(s.gantt_height / 2, 1);
        gdi_pen pen(dc, PS_SOLID, 1, RGB(0, 0, 0));
        gdi_brush b(dc, point_colour(s, i));
        // A bar of no length still shows as a line.
        Rectangle(dc, std::min(x1, x2), y - h, std::max(x1, x2) + 2, y + h + 1);
      }
      break;
    }
    default: break;
  }
}

void painter::draw_marks(int index) {
  const CChartSeries& s = *c.series_[size_t(index)];
  if (!s.marks_visible || without_axes(s.cls)) return;
  const int v = vaxis(s);
  double total = 0;
  for (const chart_point& p : s.points)
    if (!is_missing(p.y)) total += p.y;
  for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
    double top, bottom;
    if (!shown_y(index, i, top, bottom)) continue;
    const chart_point& p = s.points[size_t(i)];
    const std::u16string value = format_value(u"%g", p.y);
    const std::u16string percent = format_value(u"%.0f", total ? p.y * 100 / total : 0) + u"%";
    std::u16string text;
    switch (s.marks_style) {
      case 1: text = percent; break;
      case 2: text = p.label.empty() ? value : p.label; break;
      case 3: text = p.label + u" " + percent; break;
      case 4: text = p.label + u" " + value; break;
      default: text = value;
    }
    const SIZE sz = extent(dc, text);
    const int x = s.cls == class_horiz_bar ? int(std::lround(px(top))) + 4 + sz.cx / 2 : int(std::lround(px(p.x)));
    const int y = s.cls == class_horiz_bar ? int(std::lround(py(p.x, axis_left))) : int(std::lround(py(top, v))) - 14;
    {
      gdi_pen pen(dc, PS_SOLID, 1, RGB(0, 0, 0));
      gdi_brush b(dc, RGB(255, 255, 225));
      Rectangle(dc, x - sz.cx / 2 - 2, y - sz.cy / 2 - 1, x + sz.cx / 2 + 3, y + sz.cy / 2 + 2);
    }
    text_at(dc, x - sz.cx / 2, y - sz.cy / 2, text);
  }
}

void painter::layout_and_draw() {
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  {
    gdi_pen none(dc, PS_NULL, 1, 0);
    gdi_brush white(dc, RGB(255, 255, 255));
    Rectangle(dc, area.left, area.top, area.right + 1, area.bottom + 1);
  }
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  std::memcpy(lf.lfFaceName, u"Arial", 6 * sizeof(char16_t));
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  th = std::max(int(tm.tmHeight), 8);
  c.assign_colours();
  const int pages = c.PageCount();
  c.current_page = std::clamp(c.current_page, 1, pages);
  first = c.points_per_page > 0 ? (c.current_page - 1) * c.points_per_page : 0;
  last = c.points_per_page > 0 ? first + c.points_per_page : 1 << 30;

  RECT room{area.left + margin, area.top + margin, area.right - margin, area.bottom - margin};
  const auto centred = [&](const std::u16string& t, int y) { text_at(dc, (area.left + area.right - extent(dc, t).cx) / 2, y, t); };
  for (int id : {title_header, title_sub_header})
    if (c.titles_[id]->visible)
      for (const std::u16string& line : c.titles_[id]->lines) centred(line, room.top), room.top += th + 2;
  for (int id : {title_footer, title_sub_footer})
    if (c.titles_[id]->visible)
      for (auto it = c.titles_[id]->lines.rbegin(); it != c.titles_[id]->lines.rend(); ++it)
        room.bottom -= th + 2, centred(*it, room.bottom);

  c.legend_ = c.legend_visible ? legend_items() : std::vector<legend_entry>{};
  if (!c.legend_.empty()) {
    const bool vertical = c.legend_position == legend_left || c.legend_position == legend_right;
    int widest = 0, row = 0;
    for (const std::u16string& l : c.titles_[title_legend]->lines) widest = std::max<int>(widest, extent(dc, l).cx);
    for (const legend_entry& e : c.legend_) {
      widest = std::max<int>(widest, 16 + extent(dc, e.text).cx);
      row += 16 + extent(dc, e.text).cx + 10;
    }
    const int lines = int(c.titles_[title_legend]->lines.size());
    RECT box{};
    if (vertical) {
      const int w = widest + 10, h = (int(c.legend_.size()) + lines) * (th + 2) + 6;
      const int top = (room.top + room.bottom - h) / 2;
      box = c.legend_position == legend_right ? RECT{room.right - w, top, room.right, top + h}
                                              : RECT{room.left, top, room.left + w, top + h};
      if (c.legend_position == legend_right) room.right -= w + margin;
      else room.left += w + margin;
    } else {
      const int w = std::max(row - 6, widest) + 8, h = (1 + lines) * (th + 2) + 6;
      const int left = (room.left + room.right - w) / 2;
      box = c.legend_position == legend_top ? RECT{left, room.top, left + w, room.top + h}
                                            : RECT{left, room.bottom - h, left + w, room.bottom};
      if (c.legend_position == legend_top) room.top += h + margin;
      else room.bottom -= h + margin;
    }
    draw_legend(box, vertical);
  }

  for (auto& a : c.axes_) a->in_use = false;
  ranges();
  bool any_axes = false;
  for (const auto& s : c.series_)
    if (!without_axes(s->cls) && drawn(s->cls)) any_axes = true;
  plot = room;
  if (any_axes) {
    const auto label_width = [&](const CChartAxis& a) {
      int w = 0;
      if (!a.labels.empty()) {
        for (const custom_label& l : a.labels) w = std::max<int>(w, extent(dc, l.text).cx);
      } else {
        for (double v : {a.shown_min, a.shown_max, (a.shown_min + a.shown_max) / 2, a.shown_min + a.shown_step})
          w = std::max<int>(w, extent(dc, format_value(a.label_format, v)).cx);
      }
      return w;
    };
    const CChartAxis &left = *c.axes_[axis_left], &right = *c.axes_[axis_right], &bottom = *c.axes_[axis_bottom];
    if (left.in_use) plot.left += label_width(left) + 8;
    if (right.in_use) plot.right -= label_width(right) + 8;
    if (bottom.in_use) plot.bottom -= th + 6 + (bottom.title.empty() ? 0 : th + 2);
    if ((left.in_use && !left.title.empty()) || (right.in_use && !right.title.empty())) plot.top += th + 6;
    plot.top += th / 2;
    if (plot.right <= plot.left + 4) plot.right = plot.left + 4;
    if (plot.bottom <= plot.top + 4) plot.bottom = plot.top + 4;
  }
  c.axes_[axis_left]->start_pixel = c.axes_[axis_right]->start_pixel = plot.top;
  c.axes_[axis_left]->end_pixel = c.axes_[axis_right]->end_pixel = plot.bottom;
  c.axes_[axis_bottom]->start_pixel = c.axes_[axis_top]->start_pixel = plot.left;
  c.axes_[axis_bottom]->end_pixel = c.axes_[axis_top]->end_pixel = plot.right;

  if (any_axes) draw_axes();
  {
    const int inner = SaveDC(dc);
    if (any_axes) IntersectClipRect(dc, plot.left + 1, plot.top + 1, plot.right, plot.bottom);
    for (int k = 0; k < c.SeriesCount(); ++k) draw_series(k);
    RestoreDC(dc, inner);
  }
  for (int k = 0; k < c.SeriesCount(); ++k) draw_marks(k);
  SelectObject(dc, old_font);
  DeleteObject(font);
  RestoreDC(dc, saved);
}

void CChartCtrl::Draw(HDC dc, const RECT& area) {
  painter p{*this, dc, area};
  p.layout_and_draw();
}

void CChartCtrl::PrepareAxes() {
  HDC dc = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(std::max(width_, 1), std::max(height_, 1), 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  Draw(dc, RECT{0, 0, width_, height_});
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

}  // namespace chart
