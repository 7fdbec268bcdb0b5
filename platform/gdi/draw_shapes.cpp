// Rectangle, RoundRect, Ellipse, Arc, Pie and Chord.
#include <cmath>
#include <vector>

#include "platform/gdi/recording.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/stroke.h"

using namespace gdi;

namespace {

bool null_pen(const dc& d) {
  const pen* p = get<pen>(d.st.pen);
  return !p || p->style == PS_NULL;
}

// The interior and the outline of a rounded rectangle in device pixels.
void draw_round(dc& d, const RECT& logical, int ew, int eh, bool ellipse) {
  target t(d);
  if (!t.ok()) return;
  RECT box = rect_to_device(d.st, logical);
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return;
  const POINT e = to_device(d.st, ew, eh), z = to_device(d.st, 0, 0);
  ew = ellipse ? box.right - box.left : std::abs(e.x - z.x);
  eh = ellipse ? box.bottom - box.top : std::abs(e.y - z.y);
  const RECT limit = device_limit(t, 0);
  if (null_pen(d)) {
    // Without a pen the shape is one pixel smaller on the right and bottom.
    box.right -= 1;
    box.bottom -= 1;
    t.fill_mask(round_rect_fill(box, ew, eh, limit), t.brush_paint(d.st.brush), d.st.rop2);
    return;
  }
  const int w = pen_width(t);
  mask outline = round_rect_outline(box, ew, eh, w, limit);
  mask inside = round_rect_fill(box, ew, eh, limit);
  inside.subtract(outline);
  t.fill_mask(inside, t.brush_paint(d.st.brush), d.st.rop2);
  stroke_mask(t, outline);
}

enum class arc_kind { arc, pie, chord };

// A box holding every outline pixel of the sweep: its ends and the axis
// points it passes, on the ellipse and on one well inside the pen's band,
// with a margin. A short arc of a huge ellipse then costs its own length.
RECT sweep_box(const RECT& box, const sweep& sw, int w) {
  constexpr double quarter = 1.5707963267948966;
  const int in = w + 3;
  const RECT inner{box.left + in, box.top + in, box.right - in, box.bottom - in};
  std::vector<double> angles{sw.a0, sw.end_angle()};
  for (int k = 0; k < 8; ++k) {
    const double a = k * quarter;
    if (a >= sw.a0 && a <= sw.end_angle()) angles.push_back(a);
  }
  std::vector<POINT> pts;
  for (double a : angles) {
    pts.push_back(sweep::on_ellipse(box, a));
    if (inner.right - inner.left > 2 && inner.bottom - inner.top > 2) pts.push_back(sweep::on_ellipse(inner, a));
    else pts.push_back(POINT{LONG(std::floor(sw.cx)), LONG(std::floor(sw.cy))});
  }
  return bounds_of(pts, w + 3);
}

void draw_arc(HDC h, int l, int tp, int r, int b, int x1, int y1, int x2, int y2, arc_kind kind, BOOL& ok) {
  dc* d = get_dc(h);
  ok = FALSE;
  if (!d) return;
  target t(*d);
  if (!t.ok()) return;
  ok = TRUE;
  const RECT box = rect_to_device(d->st, RECT{l, tp, r, b});
  if (box.right - box.left < 2 || box.bottom - box.top < 2) return;
  const POINT s = to_device(d->st, x1, y1), e = to_device(d->st, x2, y2);
  // The compatible graphics mode (the only one here) counts the direction
  // on the device: a mapping with y growing upward does not turn it round,
  // so a clockwise pie grows clockwise on the screen.
  const bool clockwise = d->st.arc_direction == AD_CLOCKWISE;
  const sweep sw(box, s, e, clockwise);
  RECT limit = device_limit(t, 0);
  const int ew = box.right - box.left, eh = box.bottom - box.top;
  if (kind == arc_kind::arc) limit = intersect(limit, sweep_box(box, sw, pen_width(t)));
  mask ring = round_rect_outline(box, ew, eh, pen_width(t), limit);
  mask outline(ring.bounds);
  // Whole runs of the swept pixels at once.
  for (int y = ring.bounds.top; y < ring.bounds.bottom; ++y)
    for (const mask::run& k : ring.runs(y)) {
      int from = k.x0;
      for (int x = k.x0; x < k.x1; ++x) {
        if (sw.contains(x + 0.5, y + 0.5)) continue;
        if (x > from) outline.span(y, from, x);
        from = x + 1;
      }
      if (k.x1 > from) outline.span(y, from, k.x1);
    }
  if (kind == arc_kind::arc) {
    stroke_mask(t, outline);
    return;
  }
  const POINT p0 = sweep::on_ellipse(box, sw.a0), p1 = sweep::on_ellipse(box, sw.end_angle());
  const POINT c{LONG(std::floor(sw.cx)), LONG(std::floor(sw.cy))};
  mask lines(outline.bounds);
  auto plot = [&](int x, int y) { lines.set(x, y); };
  if (kind == arc_kind::pie) {
    line_pixels_within(c, p0, limit, plot);
    line_pixels_within(c, p1, limit, plot);
  } else {
    line_pixels_within(p0, p1, limit, plot);
  }
  lines.set(p0.x, p0.y);
  lines.set(p1.x, p1.y);
  mask fill = round_rect_fill(box, ew, eh, limit);
  mask inside(fill.bounds);
  // Chord: the side of the chord line that holds the middle of the arc.
  const double mid = sw.a0 + sw.span / 2;
  const double mx = sw.cx + std::cos(mid), my = sw.cy - std::sin(mid);
  auto side = [&](double px, double py) {
    return (p1.x - p0.x) * (py - (p0.y + 0.5)) - (p1.y - p0.y) * (px - (p0.x + 0.5));
  };
  const double mid_side = side(mx, my);
  for (int y = fill.bounds.top; y < fill.bounds.bottom; ++y)
    for (const mask::run& k : fill.runs(y))
      for (int x = k.x0; x < k.x1; ++x) {
        const bool in = kind == arc_kind::pie ? sw.contains(x + 0.5, y + 0.5) : side(x + 0.5, y + 0.5) * mid_side > 0;
        if (in) inside.set(x, y);
      }
  if (!null_pen(*d)) {
    outline.unite(lines);
    inside.subtract(outline);
    inside.subtract(ring);
  }
  t.fill_mask(inside, t.brush_paint(d->st.brush), d->st.rop2);
  stroke_mask(t, outline);
}

}  // namespace

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  RECT box = rect_to_device(d->st, RECT{left, top, right, bottom});
  if (d->rec) record_shape(*d, metafile::dl_op::rectangle, box);
  if (null_pen(*d)) {
    box.right -= 1;
    box.bottom -= 1;
    if (box.right > box.left && box.bottom > box.top) t.fill_rect(box, t.brush_paint(d->st.brush), d->st.rop2);
    return TRUE;
  }
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
  const int w = pen_width(t);
  const RECT inner{box.left + w, box.top + w, box.right - w, box.bottom - w};
  if (inner.right > inner.left && inner.bottom > inner.top) t.fill_rect(inner, t.brush_paint(d->st.brush), d->st.rop2);
  if (w == 1) {
    // A closed thin outline along the inside edge, dashes and all.
    stroke(t, {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}},
           true);
    return TRUE;
  }
  mask band(intersect(box, device_limit(t, 0)));
  for (int y = band.bounds.top; y < band.bounds.bottom; ++y) band.span(y, box.left, box.right);
  mask hole(intersect(inner, band.bounds));
  for (int y = hole.bounds.top; y < hole.bounds.bottom; ++y) hole.span(y, inner.left, inner.right);
  band.subtract(hole);
  stroke_mask(t, band);
  return TRUE;
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int width, int height) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  draw_round(*d, RECT{left, top, right, bottom}, width, height, false);
  if (d->rec) {
    const POINT e = to_device(d->st, width, height), z = to_device(d->st, 0, 0);
    record_shape(*d, metafile::dl_op::round_rect, rect_to_device(d->st, RECT{left, top, right, bottom}),
                 std::abs(e.x - z.x), std::abs(e.y - z.y));
  }
  return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  draw_round(*d, RECT{left, top, right, bottom}, 0, 0, true);
  if (d->rec) record_shape(*d, metafile::dl_op::ellipse, rect_to_device(d->st, RECT{left, top, right, bottom}));
  return TRUE;
}

BOOL Arc(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  BOOL ok;
  draw_arc(h, l, t, r, b, x1, y1, x2, y2, arc_kind::arc, ok);
  return ok;
}

BOOL Pie(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  BOOL ok;
  draw_arc(h, l, t, r, b, x1, y1, x2, y2, arc_kind::pie, ok);
  return ok;
}

BOOL Chord(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  BOOL ok;
  draw_arc(h, l, t, r, b, x1, y1, x2, y2, arc_kind::chord, ok);
  return ok;
}
