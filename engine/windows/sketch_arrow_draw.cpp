// Drawing sketch arrows: lines, arcs and pipes, heads, delay marks and
// labels; and the link between two variables that the tree diagram shows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/sketch_arrow.h"
#include "platform/win32/metrics.h"

namespace {

// Draws a laid-out arrow record on a device context, and separately searches a model's views for
// an arrow between two variables. draw_sketch_arrow reads the start, base, tip and arc that the
// layout stored in the record, so the layout has to run first. It maps them through an arrow_view,
// strokes the line, arc or pipe, and then adds the delay marks, the head and the label in that
// order. A selected arrow in colour first draws itself again as a halo, which the normal stroke
// then covers.
struct fpoint {
  double x, y;
};

// Maps sketch units to output units. On a screen the zoom is applied before the scroll is taken
// off; on other devices the scroll comes off first and the rest is scaled by the resolution over
// 96. For x = 200 and a scroll of 50, a screen at zoom 150 gives 300 - 50 = 250, and a 192 dpi
// device gives 150 * 2 = 300.
struct arrow_view {
  const sketch_fields* sk;
  bool device;
  double rx, ry;
  int32_t zoom;
  double x(double v) const { return device ? (v - sk->scroll_x) * rx : v * zoom / 100 - sk->scroll_x; }
  double y(double v) const { return device ? (v - sk->scroll_y) * ry : v * zoom / 100 - sk->scroll_y; }
  POINT at(double px, double py) const {
    return POINT{static_cast<LONG>(std::trunc(x(px))), static_cast<LONG>(std::trunc(y(py)))};
  }
};

// Copied byte by byte, since an offset into the record need not be aligned for a float.
float read_float(const uint8_t* a, uint32_t at) {
  float f;
  std::memcpy(&f, a + at, 4);
  return f;
}

// A stored count of 0 reads as 1, so there is a first point to use and the attributes start after
// it.
int point_count(const uint8_t* a) { return std::max(1, static_cast<int>(a[13])); }
fpoint point(const uint8_t* a, int i) {
  return {static_cast<double>(sk16(a, SA_POINTS + 4 * i)), static_cast<double>(sk16(a, SA_POINTS + 4 * i + 2))};
}
// The attributes follow the last point, at 4 bytes a point: with 3 points they start 12 bytes
// after SA_POINTS.
uint32_t attribute_at(const uint8_t* a) { return SA_POINTS + 4 * static_cast<uint32_t>(point_count(a)); }
uint32_t label_at(const uint8_t* a) {
  return attribute_at(a) + (a[12] == 0 ? 0 : (a[12] & 0x20) ? 44 : 10);
}

// Undefined pen styles (7 to 9) draw solid, as does anything the platform
// does not know.
int pen_style_of(int style) { return style >= 0 && style <= 6 ? style : PS_SOLID; }

// Two lines parallel to the polyline at distance w on both sides, meeting at
// the corners, ending square.
void draw_pipe(HDC dc, const std::vector<fpoint>& pts, double w) {
  if (pts.size() < 2) return;
  for (int side : {1, -1}) {
    std::vector<POINT> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      // The vector of length w at right angles to segment s, turned round for the second side. A
      // segment of no length gives no offset instead of a division by zero.
      auto normal = [&](size_t s) {
        double dx = pts[s + 1].x - pts[s].x, dy = pts[s + 1].y - pts[s].y, d = std::hypot(dx, dy);
        return d == 0 ? fpoint{0, 0} : fpoint{-dy / d * w * side, dx / d * w * side};
      };
      fpoint p;
      if (i == 0) {
        fpoint n = normal(0);
        p = {pts[0].x + n.x, pts[0].y + n.y};
      } else if (i == pts.size() - 1) {
        fpoint n = normal(i - 1);
        p = {pts[i].x + n.x, pts[i].y + n.y};
      } else {
        // The corner where the two offset segments meet.
        fpoint n1 = normal(i - 1), n2 = normal(i);
        double bx = n1.x + n2.x, by = n1.y + n2.y;
        double dot = (bx * n1.x + by * n1.y);
        // The sum b of the two normals lies on the corner's bisector, and w² / (b·n1) stretches it
        // until the corner is w away from both segments. With w = 2, n1 = (0, 2) and n2 = (-2, 0),
        // b is (-2, 2), the dot product 4 and the scale 1. A line that doubles back gives a zero
        // dot product, and the corner stays on the centre line.
        double scale = dot == 0 ? 0 : (w * w) / dot;
        p = {pts[i].x + bx * scale, pts[i].y + by * scale};
      }
      out.push_back(POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
    }
    Polyline(dc, out.data(), static_cast<int>(out.size()));
  }
}

void draw_arc_or_line(HDC dc, int l, int t, int r, int b, POINT from, POINT to) {
  // As unsigned, a negative extent becomes huge, so an inverted box gets the straight line too, as
  // does one of 16383 units or more.
  if (static_cast<unsigned>(r - l) < 16383u && static_cast<unsigned>(b - t) < 16383u) {
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    Arc(dc, l, t, r, b, from.x, from.y, to.x, to.y);
  } else {
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
  }
}

// The place of a mark or label and the direction (length `length`) across
// the arrow there, in sketch units.
void mark_place(const uint8_t* a, double length, bool at_head, fpoint* p, fpoint* e) {
  int n = point_count(a);
  // The mask drops bits 0x20 and 0x40, so an arrow without a head (0x20) has the same kind as one
  // with it: 0x23 reads as 3.
  int kind = a[8] & 0x9F;
  fpoint tip{static_cast<double>(sk16(a, SA_TIP_X)), static_cast<double>(sk16(a, SA_TIP_Y))};
  fpoint base{read_float(a, SA_BASE_X), read_float(a, SA_BASE_Y)};
  fpoint start{static_cast<double>(sk32(a, SA_START_X)), static_cast<double>(sk32(a, SA_START_Y))};
  // The perpendicular of the given direction, `length` long. Points that coincide have no
  // direction and get a vertical one.
  auto across = [&](fpoint from, fpoint to) {
    double dx = to.x - from.x, dy = to.y - from.y, d = std::hypot(dx, dy);
    return d == 0 ? fpoint{0, length} : fpoint{-dy / d * length, dx / d * length};
  };
  if (at_head) {
    *p = tip;
    *e = across(base, tip);
    return;
  }
  *p = point(a, n - 1);
  int32_t arc_w = sk32(a, SA_ARC_WIDTH), arc_h = sk32(a, SA_ARC_HEIGHT);
  if (kind == 3 || kind == 4) {
    fpoint prev = n > 1 ? point(a, n - 2) : start, next = base;
    fpoint u{prev.x - p->x, prev.y - p->y}, v{next.x - p->x, next.y - p->y};
    // Both directions are cut to the shorter length so that their average halves the corner
    // instead of leaning towards the longer segment.
    double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y), m = std::min(lu, lv);
    if (lu > 0) u = {u.x / lu * m, u.y / lu * m};
    if (lv > 0) v = {v.x / lv * m, v.y / lv * m};
    fpoint avg{(u.x + v.x) / 2, (u.y + v.y) / 2};
    // On a straight run the two directions cancel out. An average of one unit or less is too short
    // to give a direction, so the perpendicular of the incoming segment is used instead.
    double la = std::hypot(avg.x, avg.y);
    *e = la <= 1 ? across(prev, *p) : fpoint{avg.x / la * length, avg.y / la * length};
  } else if (arc_w != 0 && arc_h != 0) {
    // The vector points to the circle's centre. The distance to the centre is half the width for a
    // point on the circle, so doubling the quotient gives `length`: at the leftmost point of a
    // circle 100 wide it is 2 * length * 50 / 100.
    double l = sk32(a, SA_ARC_LEFT), t = sk32(a, SA_ARC_TOP);
    *e = {2 * length * ((arc_w / 2.0 + l - p->x) / arc_w), 2 * length * ((arc_h / 2.0 + t - p->y) / arc_h)};
  } else {
    *e = across(start, base);
  }
}

void draw_marks(HDC dc, const arrow_view& v, const uint8_t* a) {
  fpoint p, e;
  double length = engine_settings.polarity_offset[0] > 0 ? engine_settings.polarity_offset[0] : DEFAULT_POLARITY_OFFSET;
  mark_place(a, length, false, &p, &e);
  // The two strokes are parted along the arrow by (ox, oy) to either side. When the stroke
  // direction e is mostly vertical (|x| under 0.4 of |y|) they part by 2 in x only, when it is
  // mostly horizontal by 2 in y only, and otherwise by 1 in both.
  double ox = 1, oy = 1;
  if (std::fabs(e.x) * 5 < std::fabs(e.y) * 2)
    ox = 2, oy = 0;
  else if (std::fabs(e.y) * 5 < std::fabs(e.x) * 2)
    ox = 0, oy = 2;
  // The signs turn a diagonal shift across the strokes: e = (5, 5) gives (-1, 1). With the wrong
  // sign the strokes would slide along themselves and merge.
  if (e.y > 0) ox = -ox;
  if (e.x < 0) oy = -oy;
  for (int s : {1, -1}) {
    POINT from = v.at(p.x + s * ox + e.x, p.y + s * oy + e.y), to = v.at(p.x + s * ox - e.x, p.y + s * oy - e.y);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
  }
}

void draw_label(gfx_context* c, const arrow_view& v, const uint8_t* header, const uint8_t* a) {
  std::string text;
  if (a[10] == 1) {
    // With 1 in byte 10 the label is a string inside the record, and any other value is the
    // label's single character. The search for the terminator is bounded by the record's length,
    // so a string without one cannot run on into the next record.
    uint32_t at = label_at(a), len = static_cast<uint16_t>(sk16(a, 0));
    if (at >= len) return;
    text.assign(reinterpret_cast<const char*>(a + at), strnlen(reinterpret_cast<const char*>(a + at), len - at));
  } else {
    text.assign(1, static_cast<char>(a[10]));
  }
  if (text.empty()) return;
  // An own colour of -1 counts as not set and falls back to the header's arrow colour.
  int32_t colour = (a[12] & 2) && sk32(a, attribute_at(a)) != -1 ? sk32(a, attribute_at(a)) : sk32(header, SV_ARROW_COLOUR);
  font_desc base{}, over{};
  std::memcpy(&base, header + SV_FONT, sizeof base);
  int flags = 0;
  if (a[12]) {
    uint32_t at = attribute_at(a);
    if (a[12] & 0x20) {
      std::memcpy(&over, a + at + 4, sizeof over);
    } else {
      over.size = static_cast<int8_t>(a[at + 4]);
      over.style = a[at + 5];
    }
    // Only the flagged parts of `over` are meant to count; with no font flag set, the base font is
    // passed alone.
    flags = a[12] & (GFX_FONT_SIZE | GFX_FONT_STYLE | GFX_FONT_FACE);
  }
  gfx_set_font(c, &base, flags ? &over : nullptr, flags, colour, v.zoom, v.sk->fixed_font ? v.sk : nullptr);
  double length = engine_settings.polarity_offset[0] > 0 ? engine_settings.polarity_offset[0] : DEFAULT_POLARITY_OFFSET;
  fpoint p, e;
  bool at_head = a[14] & 0x40;
  mark_place(a, length, at_head, &p, &e);
  int32_t arc_w = sk32(a, SA_ARC_WIDTH);
  if (!at_head && arc_w != 0 && (a[8] & 0x9F) != 3 && (a[8] & 0x9F) != 4) {
    // Labels of arcs sit on the side of the circle's centre.
    double cx = sk32(a, SA_ARC_LEFT) + arc_w / 2.0, cy = sk32(a, SA_ARC_TOP) + sk32(a, SA_ARC_HEIGHT) / 2.0;
    // A negative dot product means that e points away from the centre, so it is turned round.
    if ((cx - p.x) * e.x + (cy - p.y) * e.y < 0) e = {-e.x, -e.y};
  }
  // Applied last, so it swaps whichever side was chosen above.
  if (a[14] & 0x80) e = {-e.x, -e.y};
  POINT centre = v.at(p.x + e.x, p.y + e.y);
  int width = gfx_text_width(c, text.c_str());
  // Right and bottom are counted from left and top, so an odd size keeps its full extent: a width
  // of 7 at centre 50 runs from 47 to 54.
  RECT box{centre.x - width / 2, centre.y - c->line_height / 2, centre.x - width / 2 + width,
           centre.y - c->line_height / 2 + c->line_height};
  gfx_text_box(c, &box, 0, text.c_str(), nullptr, HWND{}, centre.x, true);
}

}  // namespace

void draw_sketch_arrow(output_record* record, uint8_t* a, int pass) {
  sketch_fields* sk = sketch_of(record);
  gfx_context* c = record->context;
  // The field at 4 names the start object, and the layout zeroes it when an end is lost, so a 0
  // there stops the drawing.
  if (sk->building || !c || !sk->drawing_allowed || sk16(a, 4) == 0 || !sk->view) return;
  if (a[9] >= 64 || !sketch_level_shows(a[9], sk->hidden_level)) return;
  // An arrow into or out of an object hidden at this level would point at
  // nothing: it hides with its end objects (arrows the view adds for causes
  // carry no level of their own).
  for (uint32_t end : {4u, 6u}) {
    const uint8_t* object = sketch_object(sk->view, static_cast<uint16_t>(sk16(a, end)));
    if (object && object[2] >= SK_VARIABLE && !sketch_level_shows(object[18], sk->hidden_level)) return;
  }
  // This header supplies the default colours and the label font for the rest of the drawing,
  // including those of the halo.
  const uint8_t* header = (a[3] & 2) && sk->master_number != 0 ? sk->master_header : sk->view->header;
  arrow_view v{sk, c->device_kind != GFX_SCREEN, 1, 1, sk->zoom > 0 ? sk->zoom : 100};
  if (v.device) {
    v.rx = gfx_dpi(c, 1) / 96.0;
    v.ry = gfx_dpi(c, 0) / 96.0;
  }
  int style = a[11];
  int32_t colour = 0;
  if (c->colour) {
    if (a[12] & 1)
      colour = sk32(a, attribute_at(a));
    else if (style < 20)
      colour = (a[15] & 1) ? sk32(header, SV_DELAY_COLOUR) : sk32(header, SV_ARROW_COLOUR);
    else
      colour = sk32(header, SV_LINE_COLOUR);
    // The halo has to go down first, because the inverted stroke is drawn over it as a normal
    // pass. On a device without colour this branch is not reached: the pass stays 2 and the arrow
    // is drawn once, with the wide pen chosen below.
    if (pass == 2) {
      draw_sketch_arrow(record, a, 3);
      colour ^= 0xFFFFFF;
      pass = 1;
    }
  }
  if (pass == 3) {
    int32_t bg = sk32(header, SV_BACKGROUND);
    // A background of -1 stands for the system's window colour. The XOR inverts the three colour
    // bytes, so a white background gives a black halo.
    colour = (bg == -1 ? static_cast<int32_t>(GetSysColor(COLOR_WINDOW)) : bg) ^ 0xFFFFFF;
  }
  HDC dc = c->dc;
  int pen_style = PS_SOLID, width = 1;
  double pipe = 0;
  if (pass == 1) {
    // The style number also carries the thickness. Up to 9 it is a pen style, from 10 to 20 a
    // solid line of style - 10, and above 20 a pipe whose walls lie style - 20 from the centre
    // line. Style 14 at zoom 150 is 4 * 150 / 100 = 6 pixels wide on a screen.
    if (style <= 9) {
      pen_style = pen_style_of(style);
      if (v.device && style == 0) width = std::max(1, static_cast<int>(v.rx));
    } else if (style <= 20) {
      width = v.device ? static_cast<int>((style - 10) * v.rx) : (style - 10) * v.zoom / 100;
    } else {
      pipe = style - 20;
      if (v.device) width = std::max(1, static_cast<int>(v.rx));
    }
  } else {
    // The halo of a thick line is 2 wider than the line: style 14 is 4 wide and gets 6 at zoom
    // 100. Thin lines and pipes get 3, and a small zoom does not go below that.
    int w = style < 11 ? 3 : style <= 20 ? style - 8 : 3;
    width = std::max(3, v.zoom * w / 100);
  }
  // Style 10, or a thin line at a small zoom, comes out as 0 here.
  if (width < 1) width = 1;
  HPEN pen = CreatePen(static_cast<int>(pen_style), width, static_cast<COLORREF>(colour));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  fpoint start{static_cast<double>(sk32(a, SA_START_X)), static_cast<double>(sk32(a, SA_START_Y))};
  // The line stops at the base and only the head reaches the tip, so a thick line does not stick
  // out around the point. Without a head the layout puts both in the same place.
  fpoint base{read_float(a, SA_BASE_X), read_float(a, SA_BASE_Y)};
  fpoint tip{static_cast<double>(sk16(a, SA_TIP_X)), static_cast<double>(sk16(a, SA_TIP_Y))};
  int kind = a[8] & 0x9F;
  int n = point_count(a);
  if (kind == 3 || kind == 4) {
    std::vector<fpoint> pts{start};
    for (int i = 0; i < n; ++i) {
      fpoint p = point(a, i);
      // A point equal to the one before it is left out, as it would make a segment without a
      // direction.
      if (p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
    }
    pts.push_back(base);
    if (kind == 4 && pipe > 0) {
      std::vector<fpoint> dev;
      if (pts.size() >= 3) {
        // A last point in line with its neighbours is dropped.
        fpoint p0 = pts[pts.size() - 3], p1 = pts[pts.size() - 2], p2 = pts.back();
        if ((p1.x - p0.x) * (p2.y - p1.y) == (p1.y - p0.y) * (p2.x - p1.x)) pts.erase(pts.end() - 2);
      }
      for (const fpoint& p : pts) dev.push_back({v.x(p.x), v.y(p.y)});
      draw_pipe(dc, dev, v.device ? pipe * v.rx : pipe * v.zoom / 100.0);
    } else {
      std::vector<POINT> dev;
      for (const fpoint& p : pts) dev.push_back(v.at(p.x, p.y));
      Polyline(dc, dev.data(), static_cast<int>(dev.size()));
    }
  } else if (sk32(a, SA_ARC_WIDTH) != 0) {
    int32_t direction = sk32(a, SA_DIRECTION);
    double l = sk32(a, SA_ARC_LEFT), t = sk32(a, SA_ARC_TOP);
    POINT tl = v.at(l, t), br = v.at(l + sk32(a, SA_ARC_WIDTH), t + sk32(a, SA_ARC_HEIGHT));
    POINT s = v.at(start.x, start.y), e = v.at(base.x, base.y);
    // The arc is drawn counter-clockwise either way, so direction 0 swaps its ends. Direction -1,
    // set when the end objects cover the whole arc, matches neither test and leaves only the head.
    if (direction == 1) draw_arc_or_line(dc, tl.x, tl.y, br.x, br.y, s, e);
    if (direction == 0) draw_arc_or_line(dc, tl.x, tl.y, br.x, br.y, e, s);
  } else {
    POINT s = v.at(start.x, start.y), e = v.at(base.x, base.y);
    MoveToEx(dc, s.x, s.y, nullptr);
    LineTo(dc, e.x, e.y);
  }
  if (a[14] & 1) draw_marks(dc, v, a);
  if (style != 0) {
    // The head needs a thin solid outline, not the line's own pen. The old pen goes back first
    // because GDI does not delete a pen that is still selected.
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    pen = CreatePen(PS_SOLID, pass == 1 ? 1 : std::max(3, v.zoom * 3 / 100), static_cast<COLORREF>(colour));
    SelectObject(dc, pen);
  }
  if (!(a[8] & 0x20)) {
    double ratio = sketch_arrow_head(style).ratio;
    // The two rear corners lie at the base, at right angles to the arrow, `ratio` times the head's
    // length to each side. A base at (0, 0), a tip at (10, 0) and a ratio of 0.4 give (0, -4) and
    // (0, 4).
    double bx = v.x(base.x), by = v.y(base.y), tx = v.x(tip.x), ty = v.y(tip.y);
    POINT head[3] = {
        {static_cast<LONG>(std::lround(tx)), static_cast<LONG>(std::lround(ty))},
        {static_cast<LONG>(std::lround(bx + ratio * (ty - by))), static_cast<LONG>(std::lround(by + ratio * (bx - tx)))},
        {static_cast<LONG>(std::lround(bx - ratio * (ty - by))), static_cast<LONG>(std::lround(by + ratio * (tx - bx)))}};
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Polygon(dc, head, 3);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
  }
  if (a[10] != 0) draw_label(c, v, header, a);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// Searches the views in their stored order and stops at the first match. The outputs are written
// only then, so after a 0 they still hold what the caller put there.
int find_sketch_link(model_db model, int32_t cause, int32_t effect, int* style, int32_t* colour, int* label) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts) return 0;
  for (const sketch_view& view : parts->sketch_views) {
    if (!view.items) continue;
    // The smaller of the stored count and the index size keeps index reads inside the array when
    // the two disagree.
    uint32_t count = std::min<uint32_t>(static_cast<uint16_t>(sk16(view.record, SV_COUNT)),
                                        static_cast<uint32_t>(view.index_array.size()));
    store_view items(view.items);
    // Null for index 0, an index past the count, an offset that is not positive, or a record
    // longer than the room left in its store. The callers then need only the null test.
    auto record = [&](uint32_t k) -> const uint8_t* {
      uint32_t room = 0;
      if (k == 0 || k >= count || view.index_array[k] <= 0) return nullptr;
      auto at = static_cast<uint32_t>(view.index_array[k]);
      if (!items.item(at, 16, &room)) return nullptr;
      const uint8_t* r = items.bytes(at);
      return static_cast<uint16_t>(sk16(r, 0)) > room ? nullptr : r;
    };
    auto shows = [&](uint32_t k, int32_t v) {
      const uint8_t* r = record(k);
      // A valve with bit 0x20 stands for the record after it: when an arrow ends at such a valve
      // at index 7, the variable is looked for at index 8.
      if (r && r[2] == SK_VALVE && (r[16] & 0x20)) r = record(k + 1);
      return r && r[2] == SK_VARIABLE && sk32(r, 4) == v;
    };
    for (uint32_t k = 1; k < count; ++k) {
      const uint8_t* a = record(k);
      if (!a || a[2] != SK_ARROW) continue;
      uint32_t len = static_cast<uint16_t>(sk16(a, 0)), n = std::max<uint32_t>(1, a[13]);
      // The record has to hold its 16 leading bytes and all its points before anything behind them
      // is read: 3 points need at least 28 bytes.
      if (16 + 4 * n > len) continue;
      if (!shows(static_cast<uint16_t>(sk16(a, 4)), cause) || !shows(static_cast<uint16_t>(sk16(a, 6)), effect))
        continue;
      *style = a[11];
      uint32_t attr = 16 + 4 * n;
      *colour = (a[12] & 1) && attr + 4 <= len ? sk32(a, attr) : sk32(view.record, SV_ARROW_COLOUR);
      uint32_t text = attr + (a[12] == 0 ? 0 : (a[12] & 0x20) ? 44 : 12);
      *label = a[10] == 1 ? (text < len ? a[text] : 0) : a[10];
      return 1;
    }
  }
  return 0;
}
