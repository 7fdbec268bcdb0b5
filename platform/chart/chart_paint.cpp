// Laying out and drawing the chart: titles, legend, axes with their ticks,
// labels and grid lines, then every series by its class, its marks and
// markers, all through the drawing layer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_range.h"
#include "platform/chart/chart_shapes.h"
#include "platform/win32/gdi.h"

namespace chart {

namespace {

// Pixels kept free inside the chart's border, and also between the legend and the plot. draw_marks
// declares a lambda of the same name, which hides this constant there.
constexpr int margin = 8;
// How far into the margin beside the plot an axis label may reach: the
// margin's edge, or a side legend, stays a pixel off.
constexpr int label_reach = margin - 1;

// ranges() leaves these classes out, so they neither widen an axis nor set in_use; draw_marks()
// gives them no marks, as its positions are worked out from axis values.
bool without_axes(int32_t c) { return c == class_pie || c == class_radar || c == class_donut || c == class_polar; }
// Includes bar classes that drawn() refuses. Stacking compares exact classes besides this test, so
// a vertical and a horizontal bar series are not summed together.
bool is_bar(int32_t c) { return c == class_bar || c == class_horiz_bar || c == class_bar3d || c == class_image_bar; }
bool is_band(int32_t c) { return c == class_high_low || c == class_bands; }
// Classes that build nothing to draw.
bool drawn(int32_t c) {
  return !(c == class_shape || c == class_polar || c == class_point3d || c == class_bar3d || c == class_image_bar ||
           c == class_donut || c == class_box || c == class_horiz_box || c == class_horiz_line);
}

// The colour of a high-low series' low line that leaves it to the chart:
// the series' own, or half as bright when the line has a name (and a
// legend entry) of its own, so that the two lines tell apart.
COLORREF low_line_colour(const CChartSeries& s) {
  if (s.low_pen.colour != default_colour) return s.low_pen.colour;
  const COLORREF c = s.shown_colour;
  // Integer halves, so RGB(255, 101, 0) becomes RGB(127, 50, 0). The legend and the line both take
  // their colour from here and so agree.
  return s.low_title.empty() ? c : RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
}

// A series the editor switched off is neither drawn nor in the legend.
bool drawn(const CChartSeries& s) { return s.active && drawn(s.cls); }

// Copies char by char, which is right for plain ASCII such as the digits of std::to_string; it
// does not decode UTF-8.
std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string format_value(const std::u16string& format, double v) { return format_number(format, v); }

// Selects a new pen for the life of a scope. The members are initialised in the order they are
// declared, so the pen exists before it is selected. Nested pens on one DC must end in reverse
// order, which block scopes give, or a pen already deleted would be selected again.
struct gdi_pen {
  HDC dc;
  HPEN pen;
  HGDIOBJ old;
  gdi_pen(HDC d, int style, int width, COLORREF c) : dc(d), pen(CreatePen(style, width, c)), old(SelectObject(d, pen)) {}
  ~gdi_pen() {
    // The former pen goes back first, because GDI does not properly delete an object while it is
    // selected into a DC.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
};
// The same scoped selection for brushes. The colour constructor owns its brush; the one without a
// colour selects the stock hollow brush and leaves `brush` null, so that the destructor restores
// the former brush but deletes nothing.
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
  // Stays zero if measuring fails, so the layout then treats the text as having no size.
  SIZE s{0, 0};
  GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &s);
  return s;
}

// Leaves the text colour set on the DC; layout_and_draw() saves and restores the DC around the
// whole drawing. That function also sets the transparent background mode on which text over grid
// lines and shapes depends.
void text_at(HDC dc, int x, int y, const std::u16string& t, COLORREF colour = RGB(0, 0, 0)) {
  SetTextColor(dc, colour);
  TextOutW(dc, x, y, t.c_str(), int(t.size()));
}

}  // namespace

// The state of one drawing pass. Draw() gives the control, the DC and the area; layout_and_draw()
// fills in the rest. px() and py() give useful results only after ranges() has set the axes'
// limits and `plot` has been placed. Results such as legend boxes, axis limits and axis pixels are
// written back into the control.
struct painter {
  CChartCtrl& c;
  HDC dc;
  RECT area;
  // A line of text in pixels; layout_and_draw() replaces it with the measured height of the
  // chart's font before anything is placed by it.
  int th = 12;
  RECT plot{};
  // A half-open range of point indexes. Without paging `last` is 1 << 30, so loops must also stop
  // at the series' own count.
  int first = 0, last = 0;  // the page's points
  // The widest a legend text and an axis label may be drawn (cut with
  // "..." beyond).
  int legend_text_width = 1 << 20, label_limit = 1 << 20;
  std::u16string fitted(const std::u16string& text, int width) const {
    // Text that fits comes back unchanged. Otherwise units are dropped from the end until the rest
    // fits together with the dots; if nothing is left, the result is "..." alone, which may itself
    // be wider than `width`.
    if (extent(dc, text).cx <= width) return text;
    std::u16string cut = text;
    while (!cut.empty() && extent(dc, cut + u"...").cx > width) cut.pop_back();
    return cut + u"...";
  }

  // Linear from the axis' limits to the plot's sides: with limits 0 and 10 and a plot from 50 to
  // 250, the value 5 lands on 150. Values outside the limits land outside the plot, where clipping
  // takes care of the series. The division relies on ranges() keeping shown_max above shown_min.
  double px(double v) const {
    const CChartAxis& a = *c.axes_[axis_bottom];
    return plot.left + (v - a.shown_min) / (a.shown_max - a.shown_min) * (plot.right - plot.left);
  }
  // Pixels grow downwards while values grow upwards, hence the subtraction from the bottom. With
  // limits 0 and 10 and a plot from 20 to 220, the value 5 lands on 120. Horizontal bars pass
  // their x here with the left axis, as their categories run up the side.
  double py(double v, int axis) const {
    const CChartAxis& a = *c.axes_[axis];
    return plot.bottom - (v - a.shown_min) / (a.shown_max - a.shown_min) * (plot.bottom - plot.top);
  }
  int vaxis(const CChartSeries& s) const { return s.vertical_axis == 1 ? axis_right : axis_left; }
  // The point's own colour wins, then the automatic colour by point index when the series colours
  // its points apart, then the series' colour.
  COLORREF point_colour(const CChartSeries& s, int i) const {
    const chart_point& p = s.points[size_t(i)];
    if (p.colour != default_colour) return p.colour;
    if (s.colour_each) return c.auto_colour(i);
    return s.shown_colour;
  }
  bool in_page(int i) const { return i >= first && i < last; }

  // The value a stacked series stands on at point i: the sum of the same
  // class's stacked series before it (from the origin for bars).
  double stacked_base(int series, int i) const {
    const CChartSeries& s = *c.series_[size_t(series)];
    // An origin is left out of a percentage stack: shown_y() divides this base by the sum of the
    // values, and an origin in it would shift the shares.
    double base = is_bar(s.cls) && s.bar_use_origin && s.bar_stacking != stack_100 ? s.bar_origin : 0;
    for (int k = 0; k < series; ++k) {
      const CChartSeries& o = *c.series_[size_t(k)];
      // Points are matched by index and not by their x value. A series that is too short or has a
      // null here adds nothing, and the stack closes over the gap.
      if (o.cls != s.cls || i >= o.count() || is_missing(o.points[size_t(i)].y)) continue;
      base += o.points[size_t(i)].y;
    }
    return base;
  }
  bool stacked(const CChartSeries& s) const {
    return (is_bar(s.cls) && (s.bar_stacking == stack_stacked || s.bar_stacking == stack_100)) ||
           (s.cls == class_area && s.area_stacking > 0);
  }
  // A subset of stacked(): shown_y() relies on this, as it scales a base that only the stacked
  // branch has summed.
  bool percent_stack(const CChartSeries& s) const {
    return (is_bar(s.cls) && s.bar_stacking == stack_100) || (s.cls == class_area && s.area_stacking == 2);
  }
  // Unlike stacked_base(), this also counts the series that come after this one. It can be 0,
  // which shown_y() checks before dividing.
  double stack_total(const CChartSeries& s, int i) const {
    double t = 0;
    for (const auto& o : c.series_)
      if (o->cls == s.cls && i < o->count() && !is_missing(o->points[size_t(i)].y)) t += o->points[size_t(i)].y;
    return t;
  }
  // Whether a point's shape reaches down to a value of its own (bars and
  // areas on their origin, stacks on the series below), else to the axis'
  // minimum.
  bool has_floor(const CChartSeries& s) const {
    // ranges() asks this before it adds a point's bottom to an axis. A bar or area without an
    // origin gets the axis' shown_min as its bottom, and during ranges() that is still the value
    // from before; adding it would let an old range feed into the new one.
    if (stacked(s)) return true;
    if (is_bar(s.cls)) return s.bar_use_origin;
    if (s.cls == class_area) return s.area_use_origin;
    return true;
  }
  // A point's drawn value (stacked sums, percentages), or false for a null.
  bool shown_y(int series, int i, double& top, double& bottom) const {
    const CChartSeries& s = *c.series_[size_t(series)];
    double y = s.points[size_t(i)].y;
    // Only nulls_ignore turns a null into 0. In the other modes the function returns before
    // setting `top` and `bottom`, so callers must not read them when it returns false.
    if (is_missing(y)) {
      if (s.null_mode != nulls_ignore) return false;
      y = 0;
    }
    // A stack's base comes first, then the origin or the axis' minimum for bars and areas.
    // Horizontal bars measure along the bottom axis, so their minimum is taken from there.
    if (stacked(s)) bottom = stacked_base(series, i);
    else if (is_bar(s.cls)) bottom = s.bar_use_origin ? s.bar_origin : c.axes_[s.cls == class_horiz_bar ? axis_bottom : vaxis(s)]->shown_min;
    else if (s.cls == class_area) bottom = s.area_use_origin ? s.area_origin : c.axes_[vaxis(s)]->shown_min;
    else bottom = 0;
    top = stacked(s) ? bottom + y : y;
    // With 10, 20 and 30 stacked at one point, the third series has a bottom of 30 and a top of 60
    // out of 60, so it is drawn from 50 to 100. A total of zero puts both ends at 0.
    if (percent_stack(s)) {
      const double t = stack_total(s, i);
      top = t ? top * 100 / t : 0;
      bottom = t ? bottom * 100 / t : 0;
    }
    return true;
  }
  // The series' shapes: its fill colour and outline.
  // The series' pen outlines its shapes (slices, bars, bubbles, areas,
  // Gantt bars): black where it leaves the colour to the chart.
  outline border(const CChartSeries& s, bool visible = true) const {
    // `visible` can only hide an outline further: the pen's own visibility must hold as well.
    // Widths below 1 are raised to 1.
    const COLORREF colour = s.pen.colour == default_colour ? RGB(0, 0, 0) : s.pen.colour;
    return outline{s.pen.style, std::max(s.pen.width, 1), colour, visible && s.pen.visible};
  }
  // Lines drawn as steps: across then up (down), or inverted.
  static std::vector<POINT> as_stairs(const std::vector<POINT>& pts, bool inverted) {
    std::vector<POINT> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      // Puts a corner before each point but the first, so n points become 2n - 1. From (0, 0) to
      // (10, 5) the corner is (10, 0), or (0, 5) when inverted.
      if (i > 0) out.push_back(inverted ? POINT{pts[i - 1].x, pts[i].y} : POINT{pts[i].x, pts[i - 1].y});
      out.push_back(pts[i]);
    }
    return out;
  }
  static RECT bounds_of(const std::vector<POINT>& pts, int grow = 1) {
    // Starts inside out so that the first point sets all four sides; the list must therefore not
    // be empty. The extra 1 on the right and bottom is there because a RECT's far edges are
    // exclusive.
    RECT r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const POINT& p : pts) r.left = std::min(r.left, p.x), r.top = std::min(r.top, p.y), r.right = std::max(r.right, p.x), r.bottom = std::max(r.bottom, p.y);
    return RECT{r.left - grow, r.top - grow, r.right + grow + 1, r.bottom + grow + 1};
  }

  void ranges();
  void layout_and_draw();
  // An axis' labels in sight: their values and texts (custom texts cut to
  // the label limit, numbers whole).
  std::vector<std::pair<double, std::u16string>> axis_labels(const CChartAxis& a) const;
  void fit_bottom_labels(const RECT& room);
  void draw_axes();
  void draw_series(int index);
  void draw_marks(int index);
  void draw_marker(const chart_marker& m, int x, int y, COLORREF colour);
  void draw_markers(int index);
  void draw_legend(const RECT& box, bool vertical);
  std::vector<legend_entry> legend_items();
};

// Works in two passes: the series' points on the page are gathered into an extent for each axis,
// then the limits and the step are chosen from it. `first` and `last` must be set and the axes'
// in_use flags cleared beforehand, because this function only ever turns the flags on in its
// series loop.
void painter::ranges() {
  struct extent_acc {
    double lo = 1e300, hi = -1e300;
    bool any = false;
    void add(double v) {
      // A NaN or an infinity would spoil the limits and with them every position on the axis, so
      // such values do not count.
      if (!std::isfinite(v) || is_missing(v)) return;
      lo = std::min(lo, v), hi = std::max(hi, v), any = true;
    }
  } ext[6];
  // The smallest distance between neighbouring bars on the page, shared by the bar series; it
  // becomes the width of one category.
  double bar_spacing = 0;
  bool category_bottom = false, category_left = false, gantt_rows[6] = {};
  for (int k = 0; k < c.SeriesCount(); ++k) {
    const CChartSeries& s = *c.series_[size_t(k)];
    if (without_axes(s.cls) || !drawn(s)) continue;
    const int v = vaxis(s);
    for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
      const chart_point& p = s.points[size_t(i)];
      double top = 0, bottom = 0;
      const bool value = shown_y(k, i, top, bottom);
      // Horizontal bars swap the axes: the point's x goes up the left side and its value along the
      // bottom.
      if (s.cls == class_horiz_bar) {
        ext[axis_left].add(p.x);
        if (value) {
          ext[axis_bottom].add(top);
          if (has_floor(s)) ext[axis_bottom].add(bottom);
        }
      } else if (s.cls == class_gantt) {
        // A Gantt point spans from x to end along the bottom, and its y is the row. Both ends are
        // added, since either may be the smaller.
        ext[axis_bottom].add(p.x), ext[axis_bottom].add(p.end), ext[v].add(p.y);
        gantt_rows[v] = true;
      } else {
        ext[axis_bottom].add(p.x);
        if (is_band(s.cls)) ext[v].add(p.y), ext[v].add(p.low);
        else if (s.cls == class_bubble) ext[v].add(p.y + p.radius), ext[v].add(p.y - p.radius);
        else if (value) {
          ext[v].add(top);
          // Bars stand on their base, stacked areas on the series below.
          if ((is_bar(s.cls) || s.cls == class_area) && has_floor(s)) ext[v].add(bottom);
        }
      }
      // Only neighbours on the same page are compared, and equal positions are passed over, as a
      // spacing of 0 would give bars no width. Positions 1, 2 and 4 give a spacing of 1.
      if (i > first && is_bar(s.cls)) {
        const double d = std::fabs(p.x - s.points[size_t(i - 1)].x);
        if (d > 0) bar_spacing = bar_spacing > 0 ? std::min(bar_spacing, d) : d;
      }
    }
    if (is_bar(s.cls)) (s.cls == class_horiz_bar ? category_left : category_bottom) = true;
    c.axes_[s.cls == class_horiz_bar ? axis_left : axis_bottom]->in_use = true;
    c.axes_[s.cls == class_horiz_bar ? axis_bottom : v]->in_use = true;
  }
  // A single bar has no neighbour to measure from, so its category is one unit wide.
  if (bar_spacing <= 0) bar_spacing = 1;
  for (int a = 0; a < 6; ++a) {
    CChartAxis& axis = *c.axes_[a];
    // An axis without values gets 0 to 1, so that the arithmetic below starts from finite numbers.
    if (!ext[a].any) ext[a].lo = 0, ext[a].hi = 1;
    axis_range r;
    const bool category = (a == axis_bottom && category_bottom) || (a == axis_left && category_left);
    if (category) {
      // Half a category is added at both ends so that the outer bars show whole: bars at 1, 2 and
      // 3 give 0.5 to 3.5 with a step of 1.
      r.min = ext[a].lo - bar_spacing / 2, r.max = ext[a].hi + bar_spacing / 2, r.step = bar_spacing;
    } else if (gantt_rows[a]) {
      // Gantt rows are whole positions with room for their bars.
      r.min = std::floor(ext[a].lo) - 0.5, r.max = std::ceil(ext[a].hi) + 0.5, r.step = 1;
    } else {
      r = nice_range(ext[a].lo, ext[a].hi);
    }
    // Each end can be fixed on its own. This comes after the automatic choice and replaces it, for
    // category and Gantt axes too.
    if (!axis.automatic_min) r.min = axis.minimum;
    if (!axis.automatic_max) r.max = axis.maximum;
    // A small increment is still subject to the limit of 50 steps below: an increment of 1 over 0
    // to 1000 is raised to 20.
    if (axis.increment > 0) r.step = axis.increment;
    // Fixed limits can be equal or reversed, or one can lie past the automatic other end. The
    // minimum then stands and the maximum moves, which keeps px() and py() from dividing by zero.
    if (r.max <= r.min) r.max = r.min + 1;
    // Ticks stay readable: never more than one every 20 pixels of a 1000-pixel axis.
    if ((r.max - r.min) / r.step > 50) r.step = (r.max - r.min) / 50;
    // draw_series() also takes the width of a bar's category from shown_step, so a change to the
    // step changes the bars as well as the ticks.
    axis.shown_min = r.min, axis.shown_max = r.max, axis.shown_step = r.step;
  }
  if (c.axes_[axis_right]->in_use && !c.axes_[axis_left]->in_use) c.axes_[axis_left]->in_use = false;
}

// Builds the entries in one of two forms: one for each point of the first series on the page, or
// one for each series shown. The boxes are left empty; draw_legend() fills them in once the place
// is known.
std::vector<legend_entry> painter::legend_items() {
  std::vector<legend_entry> out;
  bool values = c.legend_style == 2;
  // Style 0 picks the form itself: a lone pie lists its slices, anything else its series.
  if (c.legend_style == 0 && c.SeriesCount() == 1 && c.series_[0]->cls == class_pie) values = true;
  if (values && c.SeriesCount() > 0) {
    const CChartSeries& s = *c.series_[0];
    for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
      legend_entry e{0, i, s.points[size_t(i)].label, point_colour(s, i), {}};
      if (e.text.empty()) e.text = format_value(u"%g", s.points[size_t(i)].y);
      // Called before the entry is copied into the list, since a later change to `e` would not
      // reach it. The first argument tells the kind of entry: 1 for a point, 0 for a series, 2 for
      // the named low line of a high-low series.
      if (c.on_legend_text) c.on_legend_text(1, 0, e.text);
      out.push_back(e);
    }
    return out;
  }
  for (int k = 0; k < c.SeriesCount(); ++k) {
    const CChartSeries& s = *c.series_[size_t(k)];
    if (!s.in_legend || !drawn(s)) continue;
    // An untitled series is named by its index counted from zero, so the first is "Series0".
    legend_entry e{k, -1, s.title.empty() ? u"Series" + widen(std::to_string(k)) : s.title, s.shown_colour, {}};
    if (c.on_legend_text) c.on_legend_text(0, k, e.text);
    out.push_back(e);
    // A high-low series draws two lines: one entry each when its low line
    // has a name of its own.
    if (s.cls == class_high_low && !s.low_title.empty() && s.low_pen.visible) {
      legend_entry low{k, -1, s.low_title, low_line_colour(s), {}};
      // The last entry in the list is still the series' own here, so it can take the high line's
      // colour. This must happen before the low entry is pushed.
      if (s.high_pen.visible && s.high_pen.colour != default_colour) out.back().colour = s.high_pen.colour;
      if (c.on_legend_text) c.on_legend_text(2, k, low.text);
      out.push_back(low);
    }
  }
  return out;
}

// Draws the frame, the title lines and then the entries, in one column or in rows. The caller has
// already chosen the box and legend_text_width, and nothing here checks that the last row is still
// inside the box.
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
    const std::u16string text = fitted(e.text, legend_text_width);
    const SIZE s = extent(dc, text);
    // Written to the control's own entry, so each entry's place remains known after drawing. It
    // covers the colour square and the text as cut.
    e.box = RECT{x, y, x + 16 + s.cx, y + th};
    {
      gdi_pen p(dc, PS_SOLID, 1, RGB(0, 0, 0));
      gdi_brush b(dc, e.colour);
      // An 11-pixel square centred on the line: with a text height of 14 it runs from y + 2 up to
      // but not including y + 13.
      Rectangle(dc, x, y + th / 2 - 5, x + 11, y + th / 2 + 6);
    }
    text_at(dc, x + 15, y, text);
    if (vertical) {
      y += th + 2;
    } else {
      x += 16 + s.cx + 10;
      // Entries that do not fit beside it go on the next row.
      const auto next = &e + 1;
      // The test for the end comes first, as the next entry may not exist. The limit must match
      // rows_of in layout_and_draw(): x starts 4 inside the box and may reach 2 short of its right
      // side, which is the row_width - 6 counted there. If the two differed, the box would have
      // the wrong number of rows.
      if (next != c.legend_.data() + c.legend_.size() &&
          x + 16 + extent(dc, fitted(next->text, legend_text_width)).cx > box.right - 2)
        x = box.left + 4, y += th + 2;
    }
  }
}

std::vector<std::pair<double, std::u16string>> painter::axis_labels(const CChartAxis& a) const {
  std::vector<std::pair<double, std::u16string>> ticks;
  // Accepts values a billionth of a step outside the limits, because a tick computed as the last
  // one can miss the maximum by rounding.
  const auto keep = [&](double v, const std::u16string& text) {
    if (v >= a.shown_min - 1e-9 * a.shown_step && v <= a.shown_max + 1e-9 * a.shown_step) ticks.push_back({v, text});
  };
  // Custom labels replace the computed ones entirely, even when none of them is in sight.
  if (!a.labels.empty()) {
    for (const custom_label& l : a.labels) keep(l.position, fitted(l.text, label_limit));
  } else {
    const int n = int(std::floor((a.shown_max - a.shown_min) / a.shown_step + 1e-9));
    // The first multiple of the step at or above the minimum, so labels fall on round values.
    // Limits of 0.5 and 3.5 with a step of 1 start at 1 and give 1, 2 and 3; the next value, 4,
    // ends the loop.
    const double first_tick = std::ceil(a.shown_min / a.shown_step - 1e-9) * a.shown_step;
    for (int i = 0; i <= n + 1; ++i) {
      // Multiplied from the start and not added up step by step, so that rounding errors do not
      // build up along the axis.
      double v = first_tick + i * a.shown_step;
      if (v > a.shown_max + a.shown_step * 1e-9) break;
      // Rounding can leave a tiny remainder, or a negative zero, where zero is meant; the label
      // would then show something other than a plain 0.
      if (std::fabs(v) < a.shown_step * 1e-9) v = 0;
      keep(v, format_value(a.label_format, v));
    }
  }
  return ticks;
}

// The bottom axis' labels stand centred under their ticks: the plot gives
// way at either side until every one of them shows whole inside `room`
// (a last time of "100" was cut at the chart's right edge).
void painter::fit_bottom_labels(const RECT& room) {
  const CChartAxis& a = *c.axes_[axis_bottom];
  if (!a.in_use || !a.visible || !(a.shown_max > a.shown_min)) return;
  std::vector<std::pair<double, int>> spans;  // where along the axis (0 to 1), half the width
  // Positions are kept as fractions of the axis because the plot's sides move below. Half widths
  // are rounded up: a text 25 pixels wide, plus the spare one, gives 13.
  for (const auto& [v, text] : axis_labels(a))
    spans.push_back({(v - a.shown_min) / (a.shown_max - a.shown_min), int(extent(dc, text).cx + 1) / 2});
  // Moving one side moves the labels near the other a little too: twice
  // settles it.
  for (int round = 0; round < 2; ++round) {
    double left = plot.left, right = plot.right;
    for (const auto& [f, half] : spans) {
      // A label's centre is (1 - f) * left + f * right, and it must be at least half a label
      // inside the room; this is that condition solved for `left`. A label at f = 1 does not move
      // with the left side, and would divide by zero.
      if (f < 1) left = std::max(left, (room.left + half - f * right) / (1 - f));
      // The same condition for the right side. With f = 1, a room ending at 300 and a half width
      // of 12, the right side may be at most 288.
      if (f > 0) right = std::min(right, left + (room.right - half - left) / f);
    }
    // Both sides round inwards so that no label loses a pixel, and the small tolerance keeps a
    // rounding error from costing a whole one.
    plot.left = int(std::ceil(left - 1e-9));
    plot.right = int(std::floor(right + 1e-9));
  }
}

void painter::draw_axes() {
  // Stays selected for the whole function. The grey grid pens live in inner blocks and give it
  // back when they end, so ticks and the frame come out black.
  gdi_pen frame(dc, PS_SOLID, 1, RGB(0, 0, 0));
  for (int id : {axis_left, axis_right, axis_bottom}) {
    const CChartAxis& a = *c.axes_[id];
    if (!a.in_use || !a.visible) continue;
    const std::vector<std::pair<double, std::u16string>> ticks = axis_labels(a);
    // A label that would overlap the last one drawn is left out (its tick
    // and grid line stay).
    int last_end = -(1 << 30);
    // Both overlap tests expect rising values. Computed ticks come that way; custom labels keep
    // the order of their list, and one that steps back along the axis gets its tick but no text.
    for (const auto& [v, text] : ticks) {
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
        // At least 4 pixels stay free between two labels. The very low starting value of last_end
        // lets the first one through.
        if (x - s.cx / 2 >= last_end + 4) {
          text_at(dc, x - s.cx / 2, plot.bottom + 5, text);
          last_end = x - s.cx / 2 + s.cx;
        }
      } else {
        const int y = int(std::lround(py(v, id)));
        // The horizontal grid follows the left axis alone, so with both axes in use there are not
        // two sets of lines.
        if (id == axis_left) {
          gdi_pen grid(dc, PS_SOLID, 1, RGB(208, 208, 208));
          MoveToEx(dc, plot.left + 1, y, nullptr);
          LineTo(dc, plot.right - 1, y);
        }
        const int edge = id == axis_left ? plot.left : plot.right;
        MoveToEx(dc, edge, y, nullptr);
        LineTo(dc, id == axis_left ? edge - 4 : edge + 4, y);
        // Up the axis: the next label stands above the last one drawn.
        if (last_end == -(1 << 30) || y + s.cy / 2 <= last_end - 1) {
          text_at(dc, id == axis_left ? edge - 6 - s.cx : edge + 6, y - s.cy / 2, text);
          // On the vertical axes last_end holds the top of the last label, not its right end,
          // because the labels climb towards smaller y.
          last_end = y - s.cy / 2;
        }
      }
    }
    // The bottom title goes one text line below the labels. Titles of the side axes lie flat above
    // the plot, centred on their axis line, in the space layout_and_draw() adds at the top when
    // there is such a title.
    if (!a.title.empty()) {
      const SIZE s = extent(dc, a.title);
      if (id == axis_bottom) text_at(dc, (plot.left + plot.right - s.cx) / 2, plot.bottom + 6 + th, a.title);
      else text_at(dc, id == axis_left ? plot.left - s.cx / 2 : plot.right - s.cx / 2, plot.top - th - 4, a.title);
    }
  }
  // The frame comes last, over the ends of the grid lines, and its hollow brush keeps it from
  // painting them out.
  gdi_brush hollow(dc);
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
}

void painter::draw_marker(const chart_marker& m, int x, int y, COLORREF colour) {
  // Width and height are distances from the centre, not full sizes: a width of 4 makes a square 9
  // pixels across, from x - 4 to x + 4.
  const int rx = std::max(m.width, 0), ry = std::max(m.height, 0);
  const COLORREF line_colour = m.border.colour == default_colour ? RGB(0, 0, 0) : m.border.colour;
  const outline edge{m.border.style, m.border.width, line_colour, m.border.visible};
  const RECT box{x - rx - 1, y - ry - 1, x + rx + 2, y + ry + 2};
  // Filled styles go through paint_shape() with the marker's look and border. The crosses are
  // plain lines in the marker's colour and use neither.
  const auto shape = [&](const shape_call& call) { paint_shape(dc, box, call, colour, m.look, edge); };
  const auto lines = [&](std::initializer_list<std::pair<POINT, POINT>> segments) {
    gdi_pen line(dc, PS_SOLID, 1, colour);
    for (const auto& [a, b] : segments) MoveToEx(dc, a.x, a.y, nullptr), LineTo(dc, b.x, b.y);
  };
  const auto polygon = [&](std::vector<POINT> pts) {
    // The points are held by value and copied again on each call, so the shape can be drawn at
    // several offsets without the shifts adding up.
    shape([pts](HDC d, int dx, int dy) {
      std::vector<POINT> moved = pts;
      for (POINT& p : moved) p.x += dx, p.y += dy;
      Polygon(d, moved.data(), int(moved.size()));
    });
  };
  switch (m.style) {
    case 0: shape([&](HDC d, int dx, int dy) { Rectangle(d, x - rx + dx, y - ry + dy, x + rx + 1 + dx, y + ry + 1 + dy); }); break;
    case 1: shape([&](HDC d, int dx, int dy) { Ellipse(d, x - rx + dx, y - ry + dy, x + rx + 1 + dx, y + ry + 1 + dy); }); break;
    case 2: polygon({{x, y - ry}, {x + rx, y + ry}, {x - rx, y + ry}}); break;
    case 3: polygon({{x - rx, y - ry}, {x + rx, y - ry}, {x, y + ry}}); break;
    // LineTo() leaves out its end point, hence the one pixel more at the far ends; without it the
    // arms would be of unequal length.
    case 4: lines({{{x - rx, y}, {x + rx + 1, y}}, {{x, y - ry}, {x, y + ry + 1}}}); break;
    case 5: lines({{{x - rx, y - ry}, {x + rx + 1, y + ry + 1}}, {{x + rx, y - ry}, {x - rx - 1, y + ry + 1}}}); break;
    case 6:
      lines({{{x - rx, y}, {x + rx + 1, y}}, {{x, y - ry}, {x, y + ry + 1}}, {{x - rx, y - ry}, {x + rx + 1, y + ry + 1}},
             {{x + rx, y - ry}, {x - rx - 1, y + ry + 1}}});
      break;
    case 7: polygon({{x, y - ry}, {x + rx, y}, {x, y + ry}, {x - rx, y}}); break;
    case 8: SetPixel(dc, x, y, colour); break;
    case 9: break;
    case 10: polygon({{x - rx, y}, {x + rx, y - ry}, {x + rx, y + ry}}); break;
    case 11: polygon({{x + rx, y}, {x - rx, y - ry}, {x - rx, y + ry}}); break;
    // Any other style is a hexagon with a corner to the right. With both half sizes 10, its first
    // corners are (10, 0), (5, 9) and (-5, 9) from the centre.
    default: {
      std::vector<POINT> h(6);
      for (int i = 0; i < 6; ++i)
        h[size_t(i)] = POINT{x + int(std::lround(rx * std::cos(i * M_PI / 3))), y + int(std::lround(ry * std::sin(i * M_PI / 3)))};
      polygon(h);
    }
  }
}

// The point markers of line, area and point series, over their lines.
void painter::draw_markers(int index) {
  // Runs after draw_series() has been through the whole chart, so a marker is not covered by the
  // line of a later series. It takes its height from shown_y(), which puts the markers of stacked
  // areas on the stacked edge.
  const CChartSeries& s = *c.series_[size_t(index)];
  if (!s.active || !s.marker.visible || !(s.cls == class_point || s.cls == class_line || s.cls == class_area)) return;
  const int v = vaxis(s);
  for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
    double top, bottom;
    if (!shown_y(index, i, top, bottom)) continue;
    draw_marker(s.marker, int(std::lround(px(s.points[size_t(i)].x))), int(std::lround(py(top, v))), point_colour(s, i));
  }
}

void painter::draw_series(int index) {
  CChartSeries& s = *c.series_[size_t(index)];
  if (!drawn(s) || s.points.empty()) return;
  const int v = vaxis(s);
  const int from = std::max(first, 0), to = std::min(last, s.count());
  // Wraps a list of points as a shape that can be drawn at any offset. The closure owns its
  // points, so it does not depend on the caller's vector.
  const auto polygon_call = [](std::vector<POINT> pts) {
    return [pts = std::move(pts)](HDC d, int dx, int dy) {
      std::vector<POINT> moved = pts;
      for (POINT& p : moved) p.x += dx, p.y += dy;
      Polygon(d, moved.data(), int(moved.size()));
    };
  };
  const auto rect_call = [](int l, int t, int r, int b) {
    return [=](HDC d, int dx, int dy) { Rectangle(d, l + dx, t + dy, r + dx, b + dy); };
  };
  switch (s.cls) {
    case class_line: case class_fast_line: case class_area: case class_point: case class_bubble: {
      // Unbroken stretches of points, with their base points kept in step at the same indexes. For
      // 5, null, 7 there are two runs under nulls_dont_paint; under the other mode that skips
      // nulls, one run goes straight from 5 to 7.
      std::vector<std::vector<POINT>> runs(1);
      std::vector<std::vector<POINT>> bases(1);
      for (int i = from; i < to; ++i) {
        double top, bottom;
        if (!shown_y(index, i, top, bottom)) {
          // Several nulls in a row open only one new run. A null at the end leaves an empty run
          // behind, which the loop below passes over.
          if (s.null_mode == nulls_dont_paint && !runs.back().empty()) runs.emplace_back(), bases.emplace_back();
          continue;
        }
        const int x = int(std::lround(px(s.points[size_t(i)].x)));
        runs.back().push_back(POINT{x, int(std::lround(py(top, v)))});
        bases.back().push_back(POINT{x, int(std::lround(py(bottom, v)))});
      }
      for (size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].empty()) continue;
        const bool steps = s.stairs && s.cls != class_point && s.cls != class_bubble;
        const std::vector<POINT> pts = steps ? as_stairs(runs[r], s.stairs_inverted) : runs[r];
        if (s.cls == class_area) {
          std::vector<POINT> shape = pts;
          const std::vector<POINT> base = steps ? as_stairs(bases[r], s.stairs_inverted) : bases[r];
          // The base is walked backwards so that the outline closes as a ring; in forward order
          // the polygon would cross itself. In a stairs chart the base gets the same steps, so it
          // matches the edge of the area below.
          for (auto it = base.rbegin(); it != base.rend(); ++it) shape.push_back(*it);
          const RECT box = bounds_of(shape);
          paint_shape(dc, box, polygon_call(shape), s.shown_colour, s.body, border(s, s.area_lines));
        } else if (s.cls == class_line || s.cls == class_fast_line) {
          // The line is drawn with the line pen (the fast line's own pen);
          // the series' outline pen is the shapes' border, hidden by default.
          const chart_pen& line = s.cls == class_fast_line ? s.fast_pen : s.line_pen;
          if (!line.visible || pts.size() < 2) continue;
          gdi_pen p(dc, line.style, std::max(line.width, 1), s.shown_colour);
          Polyline(dc, pts.data(), int(pts.size()));
        }
      }
      if (s.cls == class_bubble) {
        for (int i = from; i < to; ++i) {
          const chart_point& p = s.points[size_t(i)];
          if (is_missing(p.y)) continue;
          const int x = int(std::lround(px(p.x))), y = int(std::lround(py(p.y, v)));
          // The radius is in units of the vertical axis and is turned into pixels there, then used
          // both ways to keep the bubble round. A radius of 2 at 10 pixels a unit gives 20.
          const int r = int(std::lround(std::fabs(py(p.y + p.radius, v) - py(p.y, v))));
          paint_shape(dc, RECT{x - r - 1, y - r - 1, x + r + 2, y + r + 2},
                      [=](HDC d, int dx, int dy) { Ellipse(d, x - r + dx, y - r + dy, x + r + 1 + dx, y + r + 1 + dy); },
                      point_colour(s, i), s.body, border(s));
        }
      }
      break;
    }
    case class_bar: case class_horiz_bar: {
      // Side by side unless stacked: this series' place among the bars.
      int place = 0, bars = 0;
      // Plain bars of the same class take a place each, in series order: the second of three gets
      // place 1 of 3. Stacked ones share a single place.
      for (int k = 0; k < c.SeriesCount(); ++k) {
        const CChartSeries& o = *c.series_[size_t(k)];
        if (o.cls != s.cls) continue;
        if (k == index) place = bars;
        if (!stacked(o) || bars == 0) ++bars;
      }
      if (stacked(s)) place = 0, bars = 1;
      const bool horiz = s.cls == class_horiz_bar;
      const CChartAxis& cat = *c.axes_[horiz ? axis_left : axis_bottom];
      // The pixels of one category. An axis from 0.5 to 3.5 with a step of 1 over 300 pixels gives
      // 100; at a bar width of 60 percent, two series side by side get 30 pixels each.
      const double slot_px = std::fabs(cat.shown_step / (cat.shown_max - cat.shown_min)) *
                             (horiz ? plot.bottom - plot.top : plot.right - plot.left);
      const double bar_px = slot_px * std::clamp(s.bar_width, 1, 100) / 100.0 / bars;
      // In 3-D each bar has an edge up and to the right, its share of the
      // chart's depth over the category's width.
      const int depth = c.view_3d ? std::max(1, int(std::lround(slot_px * std::clamp(c.depth_percent, 0, 100) / 100.0 *
                                                                  std::clamp(s.bar_depth, 0, 100) / 100.0)))
                                  : 0;
      shape_format look = s.body;
      for (int i = from; i < to; ++i) {
        double top, bottom;
        if (!shown_y(index, i, top, bottom)) continue;
        const double centre = horiz ? py(s.points[size_t(i)].x, axis_left) : px(s.points[size_t(i)].x);
        // The group of bars is centred on the category. With a centre of 100 and two bars of 30,
        // place 0 runs from 70 to 100 and place 1 from 100 to 130.
        const double a = centre - bar_px * bars / 2 + bar_px * place, b = a + bar_px;
        RECT r;
        int end_side;
        if (horiz) {
          const int x1 = int(std::lround(px(bottom))), x2 = int(std::lround(px(top)));
          // The ends are sorted because a value below its base runs the other way. The far sides
          // get one pixel more, as Rectangle() leaves them out; a bar of no length still covers a
          // pixel.
          r = RECT{std::min(x1, x2), int(std::lround(a)), std::max(x1, x2) + 1, int(std::lround(b)) + 1};
          end_side = x2 >= x1 ? 2 : 3;
        } else {
          const int y1 = int(std::lround(py(bottom, v))), y2 = int(std::lround(py(top, v)));
          r = RECT{int(std::lround(a)), std::min(y1, y2), int(std::lround(b)) + 1, std::max(y1, y2) + 1};
          // The side where the value ends: 0 top, 1 bottom, 2 right, 3 left. A bar shape with a
          // direction and the gradient below both follow it.
          end_side = y2 <= y1 ? 0 : 1;
        }
        const COLORREF colour = point_colour(s, i);
        const shape_call shape = bar_shape_call(s.bar_style, r, end_side);
        // The depth is painted before the front, so the front covers whatever overlaps it.
        if (depth > 0) {
          const COLORREF edge = s.bar_dark_sides ? darker(colour, 70) : colour;
          if (bar_style_is_box(s.bar_style)) {
            // The top and the side as two faces, the top lighter than the side.
            const std::vector<POINT> top_face{{r.left, r.top}, {r.left + depth, r.top - depth},
                                              {r.right - 1 + depth, r.top - depth}, {r.right - 1, r.top}};
            // Uses right - 1 and bottom - 1 because the rectangle's far edges are exclusive, while
            // a polygon's corners are actual pixels.
            const std::vector<POINT> side{{r.right - 1, r.top}, {r.right - 1 + depth, r.top - depth},
                                          {r.right - 1 + depth, r.bottom - 1 - depth}, {r.right - 1, r.bottom - 1}};
            shape_format face;
            face.fill.colour = s.bar_dark_sides ? darker(colour, 85) : colour;
            paint_shape(dc, bounds_of(top_face), polygon_call(top_face), colour, face, border(s, s.bar_border));
            face.fill.colour = edge;
            paint_shape(dc, bounds_of(side), polygon_call(side), colour, face, border(s, s.bar_border));
          } else {
            paint_depth(dc, shape, depth, 1, -1, edge);
          }
        }
        // Taken afresh for each bar, since the automatic gradient depends on this bar's colour and
        // direction; kept from the last bar, its gradient would count as already set.
        look = s.body;
        if (s.bar_style == bar_rect_gradient && !look.gradient.visible) {
          // Light at the base, the bar's colour at its end.
          look.gradient.visible = true;
          look.gradient.start = colour;
          look.gradient.end = RGB(255, 255, 255);
          look.gradient.direction = end_side == 0 ? 0 : end_side == 1 ? 1 : end_side == 2 ? 3 : 2;
        }
        const RECT box{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        paint_shape(dc, box, shape, colour, look, border(s, s.bar_border));
        if (s.bar_style == bar_bevel && r.right - r.left > 4 && r.bottom - r.top > 4) {
          // A raised edge: light along the top and left, dark along the others.
          const int e = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 8);
          const COLORREF light = RGB(std::min(255, GetRValue(colour) + 80), std::min(255, GetGValue(colour) + 80),
                                     std::min(255, GetBValue(colour) + 80));
          RECT t{r.left + 1, r.top + 1, r.right - 1, r.top + 1 + e}, l{r.left + 1, r.top + 1, r.left + 1 + e, r.bottom - 1};
          RECT bt{r.left + 1, r.bottom - 1 - e, r.right - 1, r.bottom - 1}, rt{r.right - 1 - e, r.top + 1, r.right - 1, r.bottom - 1};
          HBRUSH lb = CreateSolidBrush(light), db = CreateSolidBrush(darker(colour, 60));
          // The dark strips are filled last and so win the two corners they share with the light
          // ones, at the bottom left and the top right.
          FillRect(dc, &t, lb), FillRect(dc, &l, lb), FillRect(dc, &bt, db), FillRect(dc, &rt, db);
          DeleteObject(lb), DeleteObject(db);
        }
      }
      break;
    }
    case class_pie: {
      double total = 0;
      int biggest = -1;
      for (int i = from; i < to; ++i) {
        const double y = s.points[size_t(i)].y;
        // Nulls, zeros and negative values have no slice. The drawing loop applies the same test;
        // if the two differed, the slices would no longer add up to the full sweep.
        if (is_missing(y) || y <= 0) continue;
        total += y;
        // Among equal values the first stays the biggest, so one slice at most is exploded.
        if (biggest < 0 || y > s.points[size_t(biggest)].y) biggest = i;
      }
      if (total <= 0) break;
      // A round pie, or (not circled) an ellipse filling the plot; in 3-D
      // it is tilted and stands on an edge of its depth. An exploded
      // slice stands out from the centre, so the pie is smaller to leave
      // it room.
      const bool tilted = c.view_3d || s.pie_3d;
      const int explode = std::clamp(s.pie_explode_biggest, 0, 500);
      // Shrunk so that the moved slice still fits. In a plot 208 pixels wide with an explosion of
      // 25, the half width is 100 * 100 / 125 = 80, and the slice moves out by 20, back to the 100
      // available.
      const int half_w = std::max(2, ((plot.right - plot.left) / 2 - 4) * 100 / (100 + explode)),
                half_h = std::max(2, ((plot.bottom - plot.top) / 2 - 4) * 100 / (100 + explode));
      int rx = s.pie_circled ? std::min(half_w, half_h) : half_w, ry = s.pie_circled ? std::min(half_w, half_h) : half_h;
      const int thickness = tilted ? std::max(2, int(std::lround(rx * std::clamp(c.depth_percent, 0, 100) / 100.0))) : 0;
      // A tilted pie is at most 0.6 times as high as wide, and gives up half its thickness to make
      // room for the edge beneath.
      if (tilted) ry = std::max(2, std::min(ry, int(std::lround(rx * 0.6))) - thickness / 2);
      // Raised by half the thickness, so that the pie and its edge together are centred in the
      // plot.
      const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2 - thickness / 2;
      // Angles run anticlockwise from the right, as the sines are subtracted from y further down.
      // Degrees become radians here.
      const double start = s.pie_rotation * M_PI / 180;
      const double sweep = std::clamp(s.pie_total_angle, 0, 360) * M_PI / 180;
      // The slice from `from_angle` to `to_angle`, its centre moved by
      // (sx, sy); the whole ellipse when it goes all round.
      const auto slice_call = [=](double from_angle, double to_angle, int sx, int sy) -> shape_call {
        const int l = cx - rx + sx, t = cy - ry + sy, r = cx + rx + sx, b = cy + ry + sy;
        // A lone slice goes all round, and both its ends would fall on the same point; an ellipse
        // shows it without a line from the centre.
        if (to_angle - from_angle >= 2 * M_PI - 1e-9)
          return [=](HDC d, int dx, int dy) { Ellipse(d, l + dx, t + dy, r + dx, b + dy); };
        const int x1 = cx + sx + int(std::lround(rx * std::cos(from_angle))),
                  y1 = cy + sy - int(std::lround(ry * std::sin(from_angle)));
        const int x2 = cx + sx + int(std::lround(rx * std::cos(to_angle))),
                  y2 = cy + sy - int(std::lround(ry * std::sin(to_angle)));
        return [=](HDC d, int dx, int dy) { Pie(d, l + dx, t + dy, r + dx, b + dy, x1 + dx, y1 + dy, x2 + dx, y2 + dy); };
      };
      // Two passes over the slices: the edges of the whole pie first, then the faces. In a single
      // pass the edge of a later slice could cover the face of an earlier one. A flat pie skips
      // the first pass.
      for (const bool edge : {true, false}) {
        if (edge && thickness == 0) continue;
        double angle = start;
        for (int i = from; i < to; ++i) {
          const double y = s.points[size_t(i)].y;
          if (is_missing(y) || y <= 0) continue;
          // Each slice gets its share of the sweep: values 1 and 3 over 360 degrees give 90 and
          // 270.
          const double next = angle + y / total * sweep;
          int sx = 0, sy = 0;
          if (i == biggest && explode > 0) {
            // The biggest slice moves outwards along the angle through its middle. The shift is
            // scaled by rx and ry separately, so it follows the flattened shape of a tilted pie.
            const double middle = (angle + next) / 2;
            sx = int(std::lround(rx * explode / 100.0 * std::cos(middle)));
            sy = -int(std::lround(ry * explode / 100.0 * std::sin(middle)));
          }
          // With a total angle of 0 a slice has no width. Pie() draws a whole ellipse when both
          // ends coincide, so such slices must be skipped.
          if (next > angle) {
            const shape_call slice = slice_call(angle, next, sx, sy);
            const RECT box{cx - rx - 1 + sx, cy - ry - 1 + sy, cx + rx + 1 + sx, cy + ry + 1 + sy};
            if (edge)
              paint_depth(dc, slice, thickness, 0, 1, darker(point_colour(s, i), 70));
            else
              paint_shape(dc, box, slice, point_colour(s, i), s.body, border(s));
          }
          angle = next;
        }
      }
      break;
    }
    case class_radar: {
      const int n = to - from;
      // Fewer than three points enclose no area.
      if (n < 3) break;
      double most = 0;
      for (int i = from; i < to; ++i)
        if (!is_missing(s.points[size_t(i)].y)) most = std::max(most, s.points[size_t(i)].y);
      // The rim stands for a rounded value at or near the largest point. When no value is above
      // zero, 1 is used, which keeps the division below from having a zero scale.
      const double scale = nice_range(0, most > 0 ? most : 1).max;
      const int r = std::max(2, std::min(plot.right - plot.left, plot.bottom - plot.top) / 2 - 4);
      const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
      // The first point is at the top and the others follow clockwise: four points stand at the
      // top, right, bottom and left. `frac` is 0 at the centre and 1 on the rim.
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
        // Nulls and negative values go to the centre instead of being dropped, so that each corner
        // stays on its own spoke.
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
        // A point needs both values. Skipping it whole keeps the two lists the same length with
        // matching x, which the closed band relies on.
        if (is_missing(p.y) || is_missing(p.low)) continue;
        const int x = int(std::lround(px(p.x)));
        high.push_back(POINT{x, int(std::lround(py(p.y, v)))});
        low.push_back(POINT{x, int(std::lround(py(p.low, v)))});
      }
      if (high.empty()) break;
      if (s.band_brush_high == 0 || s.band_brush_low == 0) {
        std::vector<POINT> band = high;
        // The low line is added backwards, which closes the band into a ring.
        band.insert(band.end(), low.rbegin(), low.rend());
        paint_shape(dc, bounds_of(band), polygon_call(band), s.shown_colour, s.body, border(s, false));
      }
      if (high.size() >= 2) {
        const auto pen_colour = [&](const chart_pen& p) { return p.colour == default_colour ? s.shown_colour : p.colour; };
        if (s.high_pen.visible) {
          gdi_pen p(dc, s.high_pen.style, s.high_pen.width, pen_colour(s.high_pen));
          Polyline(dc, high.data(), int(high.size()));
        }
        if (s.low_pen.visible) {
          gdi_pen p(dc, s.low_pen.style, s.low_pen.width, low_line_colour(s));
          Polyline(dc, low.data(), int(low.size()));
        }
      }
      break;
    }
    case class_gantt: {
      for (int i = from; i < to; ++i) {
        const chart_point& p = s.points[size_t(i)];
        const int x1 = int(std::lround(px(p.x))), x2 = int(std::lround(px(p.end)));
        // The height is split evenly around the row's centre: a height of 11 gives 5 pixels on
        // either side and the middle one. Heights below 2 still give 3 pixels.
        const int y = int(std::lround(py(p.y, v))), h = std::max(s.gantt_height / 2, 1);
        // A bar of no length still shows as a line.
        const RECT r{std::min(x1, x2), y - h, std::max(x1, x2) + 2, y + h + 1};
        paint_shape(dc, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, rect_call(r.left, r.top, r.right, r.bottom),
                    point_colour(s, i), s.body, border(s));
      }
      break;
    }
    default: break;
  }
}

void painter::draw_marks(int index) {
  const CChartSeries& s = *c.series_[size_t(index)];
  if (!s.active || !s.marks_visible || without_axes(s.cls)) return;
  const marks_format& m = s.marks;
  const int v = vaxis(s);
  // Summed over the whole series and not just the page, so a point's percentage is the same
  // however the chart is paged.
  double total = 0;
  for (const chart_point& p : s.points)
    if (!is_missing(p.y)) total += p.y;
  // The marks' own font, when it differs from the chart's.
  HFONT font{};
  HGDIOBJ old_font{};
  // These values are those of the font layout_and_draw() has already selected, so the common case
  // creates no font. If the chart's font changes there, this test must change with it.
  if (m.font_face != u"Arial" || m.font_height != 11 || m.font_bold || m.font_italic) {
    LOGFONTW lf{};
    // A negative height asks Windows for the height of the characters, without the spacing inside
    // the line.
    lf.lfHeight = -std::clamp(m.font_height, 4, 200);
    lf.lfWeight = m.font_bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = m.font_italic;
    // lfFaceName holds 32 units including the terminator, so a longer name is cut to 31. The copy
    // below takes the terminator as well.
    const std::u16string face = m.font_face.substr(0, 31);
    std::memcpy(lf.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(char16_t));
    font = CreateFontIndirectW(&lf);
    old_font = SelectObject(dc, font);
  }
  const int every = std::max(m.draw_every, 1);
  for (int i = std::max(first, 0); i < std::min(last, s.count()); ++i) {
    // Counted from the page's first point, so each page starts with a mark if that point has a
    // value. `every` is at least 1, which keeps the remainder defined.
    if ((i - std::max(first, 0)) % every != 0) continue;
    double top, bottom;
    if (!shown_y(index, i, top, bottom)) continue;
    const chart_point& p = s.points[size_t(i)];
    const std::u16string value = format_value(s.value_format, p.y);
    // Passed as a fraction: 25 out of 100 is given to the format as 0.25. A total of zero gives 0
    // instead of a division by zero.
    const std::u16string percent = format_value(s.percent_format, total ? p.y / total : 0);
    std::u16string text;
    switch (s.marks_style) {
      case 1: text = percent; break;
      case 2: text = p.label.empty() ? value : p.label; break;
      case 3: text = p.label + u" " + percent; break;
      case 4: text = p.label + u" " + value; break;
      default: text = value;
    }
    SIZE sz = extent(dc, text);
    // The symbol, a square in the point's colour, stands before the text.
    const int symbol = m.symbol.visible ? std::max(4, int(sz.cy) - 4) : 0;
    const int symbol_room = symbol ? symbol + 3 : 0;
    // Widening the measured text makes the box, the centring and any margins in percent of the
    // width take the symbol into account.
    sz.cx += symbol_room;
    // The box stands the arrow's length away from its point.
    const int gap = std::max(m.arrow_length, 0) + 6;
    const bool horiz = s.cls == class_horiz_bar;
    const int point_x = horiz ? int(std::lround(px(top))) : int(std::lround(px(p.x)));
    const int point_y = horiz ? int(std::lround(py(p.x, axis_left))) : int(std::lround(py(top, v)));
    // For horizontal bars the mark stands to the right of the bar's end: with an arrow length of
    // 20 the gap is 26, and the text area starts 16 pixels from the point. For the others it is
    // centred above, and the gap is counted to the text's middle.
    const int x = horiz ? point_x + gap - 10 + sz.cx / 2 : point_x;
    const int y = horiz ? point_y : point_y - gap;
    // The margins around the text, in pixels.
    const auto margin = [&](int32_t value, bool across) {
      value = std::clamp(value, 0, 1000);
      if (m.margin_units == 2) return int(value);
      const int base = m.margin_units == 1 ? int(across ? sz.cx : sz.cy) : std::clamp(m.font_height, 4, 200);
      return int(std::lround(base * value / 100.0));
    };
    const RECT box{x - sz.cx / 2 - margin(m.margin_left, true), y - sz.cy / 2 - margin(m.margin_top, false),
                   x + sz.cx / 2 + margin(m.margin_right, true) + 1, y + sz.cy / 2 + margin(m.margin_bottom, false) + 1};
    if (m.arrow_pen.visible && m.arrow_length > 0) {
      const COLORREF ac = m.arrow_pen.colour == default_colour ? s.shown_colour : m.arrow_pen.colour;
      gdi_pen pen(dc, m.arrow_pen.style, std::max(m.arrow_pen.width, 1), ac);
      // The arrow starts at the side of the box that faces the point: the left for horizontal
      // bars, the bottom for the others. The box must therefore be worked out first.
      const POINT tip{point_x, point_y}, tail = horiz ? POINT{box.left, y} : POINT{x, box.bottom - 1};
      MoveToEx(dc, tail.x, tail.y, nullptr);
      LineTo(dc, tip.x, tip.y);
      if (m.arrow_head > 0) {
        // A head of 4 pixels at the point, open (lines) or filled.
        const double ang = std::atan2(double(tip.y - tail.y), double(tip.x - tail.x));
        // The head's two sides go back 5 pixels from the tip, half a radian (about 29 degrees) to
        // either side of the arrow's direction.
        const POINT a{tip.x - int(std::lround(5 * std::cos(ang - 0.5))), tip.y - int(std::lround(5 * std::sin(ang - 0.5)))};
        const POINT b{tip.x - int(std::lround(5 * std::cos(ang + 0.5))), tip.y - int(std::lround(5 * std::sin(ang + 0.5)))};
        if (m.arrow_head == 2) {
          gdi_brush fill(dc, ac);
          POINT head[3] = {tip, a, b};
          Polygon(dc, head, 3);
        } else {
          MoveToEx(dc, a.x, a.y, nullptr), LineTo(dc, tip.x, tip.y), LineTo(dc, b.x, b.y);
        }
      }
    }
    if (!m.box_transparent) {
      shape_format look;
      look.shadow = m.shadow;
      look.transparency = m.box_transparency;
      paint_shape(dc, RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1},
                  [&](HDC d, int dx, int dy) { Rectangle(d, box.left + dx, box.top + dy, box.right + dx, box.bottom + dy); },
                  m.box_colour, look, outline{PS_SOLID, 1, m.frame_colour, m.frame_visible});
    }
    if (symbol) {
      // The symbol takes the left end of the widened text area; the text starts after it, past
      // symbol_room.
      const int sx = x - sz.cx / 2, sy = y - symbol / 2;
      shape_format look;
      look.fill = m.symbol.fill;
      if (m.symbol.transparent) look.fill.style = fill_clear;
      look.transparency = m.symbol.transparency;
      const COLORREF frame = m.symbol.frame.colour == default_colour ? s.shown_colour : m.symbol.frame.colour;
      paint_shape(dc, RECT{sx - 1, sy - 1, sx + symbol + 1, sy + symbol + 1},
                  [&](HDC d, int dx, int dy) { Rectangle(d, sx + dx, sy + dy, sx + symbol + dx, sy + symbol + dy); },
                  point_colour(s, i), look,
                  outline{m.symbol.frame.style, m.symbol.frame.width, frame, m.symbol.frame.visible});
    }
    text_at(dc, x - sz.cx / 2 + symbol_room, y - sz.cy / 2, text, m.font_series_colour ? s.shown_colour : m.font_colour);
  }
  if (font) {
    // The chart's font must be back in the DC before this one is deleted, and later series measure
    // with it.
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
}

// The order matters throughout: the font before any measuring, titles taking their share of the
// room, then the axes' ranges, the legend from what their labels leave, and the plot from the
// rest. Only then can axes, series, markers and marks be drawn, in that order from back to front.
void painter::layout_and_draw() {
  // The matching RestoreDC() at the end undoes the clipping, the text colour and the background
  // mode, so the caller gets its DC back as it was.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  {
    gdi_pen none(dc, PS_NULL, 1, 0);
    gdi_brush white(dc, RGB(255, 255, 255));
    // With a null pen Rectangle() fills one pixel less on the right and bottom, hence the extra 1.
    Rectangle(dc, area.left, area.top, area.right + 1, area.bottom + 1);
  }
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  // Six units: the five letters and the terminator.
  std::memcpy(lf.lfFaceName, u"Arial", 6 * sizeof(char16_t));
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  th = std::max(int(tm.tmHeight), 8);
  c.assign_colours();
  const int pages = c.PageCount();
  // The corrected page is stored in the control, so an out-of-range number does not survive
  // drawing. With 10 points a page, page 3 covers the indexes 20 up to but not including 30.
  c.current_page = std::clamp(c.current_page, 1, pages);
  first = c.points_per_page > 0 ? (c.current_page - 1) * c.points_per_page : 0;
  last = c.points_per_page > 0 ? first + c.points_per_page : 1 << 30;

  RECT room{area.left + margin, area.top + margin, area.right - margin, area.bottom - margin};
  const auto centred = [&](const std::u16string& t, int y) { text_at(dc, (area.left + area.right - extent(dc, t).cx) / 2, y, t); };
  // Titles are drawn as soon as they are placed, and each line lowers the top of the room for what
  // follows. They are centred on the whole chart, not on the plot.
  for (int id : {title_header, title_sub_header})
    if (c.titles_[id]->visible)
      for (const std::u16string& line : c.titles_[id]->lines) centred(line, room.top), room.top += th + 2;
  // Built from the bottom upwards: lines are taken in reverse so that they read in order, and the
  // sub-footer ends up above the footer.
  for (int id : {title_footer, title_sub_footer})
    if (c.titles_[id]->visible)
      for (auto it = c.titles_[id]->lines.rbegin(); it != c.titles_[id]->lines.rend(); ++it)
        room.bottom -= th + 2, centred(*it, room.bottom);

  // The axes' ranges and the widths of their labels come first: the plot
  // keeps at least half the chart's width, and the legend takes only what
  // is left beside it (its texts shortened to fit).
  for (auto& a : c.axes_) a->in_use = false;
  // Needs the page's limits and the cleared in_use flags from above. What follows measures labels
  // and so needs the ranges this sets.
  ranges();
  bool any_axes = false;
  for (const auto& s : c.series_)
    if (!without_axes(s->cls) && drawn(*s)) any_axes = true;
  const int width = area.right - area.left;
  const auto label_width = [&](const CChartAxis& a) {
    int w = 0;
    if (!a.labels.empty()) {
      for (const custom_label& l : a.labels) w = std::max<int>(w, extent(dc, l.text).cx);
      // Texts wider than a sixth of the chart are cut when drawn.
      return std::min(w, std::max(width / 6, 16));
    }
    // A number shows whole: cut, "1000..." would read as another number.
    for (double v : {a.shown_min, a.shown_max, (a.shown_min + a.shown_max) / 2, a.shown_min + a.shown_step})
      w = std::max<int>(w, extent(dc, format_value(a.label_format, v)).cx);
    return w;
  };
  const CChartAxis &left = *c.axes_[axis_left], &right = *c.axes_[axis_right], &bottom = *c.axes_[axis_bottom];
  // draw_axes() sets the labels 6 pixels from the plot's edge; the 8 here keeps a little more than
  // that.
  const int left_labels = any_axes && left.in_use ? label_width(left) + 8 : 0;
  const int right_labels = any_axes && right.in_use ? label_width(right) + 8 : 0;
  // The same limit as in label_width, so custom texts are cut to the room kept for them. It must
  // be set before axis_labels() is called for the bottom axis just below.
  label_limit = std::max(width / 6, 16);
  // The last bottom label stands half out past the plot's right end, into
  // the labels beside the plot and the margin: what they leave of it is
  // the plot's too.
  int bottom_overhang = 0;
  if (any_axes && bottom.in_use && bottom.visible)
    if (const auto labels = axis_labels(bottom); !labels.empty())
      bottom_overhang = std::max(0, int(extent(dc, labels.back().second).cx + 1) / 2 - right_labels - label_reach);

  // A hidden legend empties the control's list, so no entries or boxes from an earlier drawing
  // remain.
  c.legend_ = c.legend_visible ? legend_items() : std::vector<legend_entry>{};
  if (!c.legend_.empty()) {
    bool vertical = c.legend_position == legend_left || c.legend_position == legend_right;
    int widest = 0, row = 0;
    for (const std::u16string& l : c.titles_[title_legend]->lines) widest = std::max<int>(widest, extent(dc, l).cx);
    for (const legend_entry& e : c.legend_) {
      widest = std::max<int>(widest, 16 + extent(dc, e.text).cx);
      // An entry takes 16 pixels for the square and its gap, then its text, then 10 up to the next
      // entry.
      row += 16 + extent(dc, e.text).cx + 10;
    }
    const int lines = int(c.titles_[title_legend]->lines.size());
    const int room_width = room.right - room.left;
    RECT box{};
    // What the plot and the labels beside it leave over beside the plot;
    // a legend that needs more goes under the plot, in rows.
    const int spare =
        room_width - (any_axes ? width / 2 + left_labels + right_labels + bottom_overhang : width / 2) - margin;
    // Rows of entries under the plot, as wide as the chart allows, an entry
    // wider than a row cut; they take at most a third of the height.
    const int row_width = std::min(std::max(row - 6, widest) + 8, room_width);
    // Takes off 8 for the box's padding and 26 for the square and the gap after the entry: a room
    // of 300 leaves 266 for text.
    const int row_text = std::max(room_width - 8 - 26, 8);
    // A trial run of the wrapping in draw_legend(), with the same widths and the same limit. The
    // first entry of a row is accepted however wide, so no row stays empty.
    const auto rows_of = [&](size_t entries) {
      int rows = 1, x = 0;
      for (size_t i = 0; i < entries; ++i) {
        const int wide = 16 + extent(dc, fitted(c.legend_[i].text, row_text)).cx;
        if (x > 0 && x + wide > row_width - 6) ++rows, x = 0;
        x += wide + 10;
      }
      return rows;
    };
    // A third of the height divided into lines, less the legend's title. With a room of 306, a
    // text height of 14 and one title line: (102 - 6) / 16 = 6, less 1, leaves 5 rows. At least
    // one row is granted.
    const int most_rows = std::max(((room.bottom - room.top) / 3 - 6) / (th + 2) - lines, 1);
    if (vertical && widest + 10 > spare) {
      if (rows_of(c.legend_.size()) <= most_rows) {
        vertical = false;
      } else {
        // Too many for rows: beside the plot, cut to what is left there.
        legend_text_width = std::max(spare - 10 - 16, 12);
      }
    }
    if (vertical) {
      // The floor of 38 is the smallest text width of 12 used above plus 26 for the square and
      // padding.
      const int w = std::min(widest + 10, std::max(spare, 38));
      const int h = (int(c.legend_.size()) + lines) * (th + 2) + 6;
      const int top = (room.top + room.bottom - h) / 2;
      box = c.legend_position == legend_right ? RECT{room.right - w, top, room.right, top + h}
                                              : RECT{room.left, top, room.left + w, top + h};
      if (c.legend_position == legend_right) room.right -= w + margin;
      else room.left += w + margin;
    } else {
      // Must be set before drawing, as draw_legend() cuts with it what rows_of has measured with
      // row_text.
      legend_text_width = row_text;
      // Entries past the rows there is room for are left out.
      while (c.legend_.size() > 1 && rows_of(c.legend_.size()) > most_rows) c.legend_.pop_back();
      const int h = (rows_of(c.legend_.size()) + lines) * (th + 2) + 6;
      const int left_edge = (room.left + room.right - row_width) / 2;
      const bool top = c.legend_position == legend_top;
      box = top ? RECT{left_edge, room.top, left_edge + row_width, room.top + h}
                : RECT{left_edge, room.bottom - h, left_edge + row_width, room.bottom};
      // The legend's height and a margin are taken from the room, so the plot placed below this
      // cannot overlap it.
      if (top) room.top += h + margin;
      else room.bottom -= h + margin;
    }
    draw_legend(box, vertical);
  }

  plot = room;
  if (any_axes) {
    plot.left += left_labels;
    plot.right -= right_labels;
    // Room for the tick marks and one line of labels, and for a second line when the axis has a
    // title.
    if (bottom.in_use) plot.bottom -= th + 6 + (bottom.title.empty() ? 0 : th + 2);
    if ((left.in_use && !left.title.empty()) || (right.in_use && !right.title.empty())) plot.top += th + 6;
    // Half a line is kept free because a label at the very top of a side axis is centred on its
    // tick and rises above the plot.
    plot.top += th / 2;
    // Comes after the side labels have taken their room, since it starts from those sides and only
    // narrows the plot. The room is widened by label_reach, as labels may stand in the margin.
    fit_bottom_labels(RECT{room.left - label_reach, room.top, room.right + label_reach, room.bottom});
    // In a very small chart the space taken above can exceed what there is; the plot then keeps 4
    // pixels, so its sides do not cross and positions do not run backwards.
    if (plot.right <= plot.left + 4) plot.right = plot.left + 4;
    if (plot.bottom <= plot.top + 4) plot.bottom = plot.top + 4;
  }
  // Kept in the control for use after drawing. For the side axes the start is the top, although
  // the values there are the largest; the top axis shares the bottom one's pixels.
  c.axes_[axis_left]->start_pixel = c.axes_[axis_right]->start_pixel = plot.top;
  c.axes_[axis_left]->end_pixel = c.axes_[axis_right]->end_pixel = plot.bottom;
  c.axes_[axis_bottom]->start_pixel = c.axes_[axis_top]->start_pixel = plot.left;
  c.axes_[axis_bottom]->end_pixel = c.axes_[axis_top]->end_pixel = plot.right;

  if (any_axes) draw_axes();
  {
    const int inner = SaveDC(dc);
    // Keeps lines and bars that exceed a fixed axis range inside the frame. A chart of pies or
    // radars alone has no frame and is not clipped to the plot.
    if (any_axes) IntersectClipRect(dc, plot.left + 1, plot.top + 1, plot.right, plot.bottom);
    for (int k = 0; k < c.SeriesCount(); ++k) draw_series(k);
    for (int k = 0; k < c.SeriesCount(); ++k) draw_markers(k);
    RestoreDC(dc, inner);
  }
  // Drawn after the inner clipping is lifted, so a mark near the plot's edge may extend past the
  // frame; it is still held to the chart's area.
  for (int k = 0; k < c.SeriesCount(); ++k) draw_marks(k);
  SelectObject(dc, old_font);
  DeleteObject(font);
  RestoreDC(dc, saved);
}

void CChartCtrl::Draw(HDC dc, const RECT& area) {
  painter p{*this, dc, area};
  p.layout_and_draw();
}

// Runs a full drawing into a bitmap that is then thrown away. What counts is what drawing leaves
// in the control: the axes' limits and pixels, the legend's boxes and the corrected page.
void CChartCtrl::PrepareAxes() {
  HDC dc = CreateCompatibleDC(HDC{});
  // The sizes are at least 1, as a bitmap without width or height would not serve as a drawing
  // surface. A new memory DC holds a single pixel until a bitmap is selected into it.
  HBITMAP bm = CreateBitmap(std::max(width_, 1), std::max(height_, 1), 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  Draw(dc, RECT{0, 0, width_, height_});
  // The bitmap has to leave the DC before it is deleted, and the DC goes last.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

}  // namespace chart
