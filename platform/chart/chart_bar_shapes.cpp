// Bar shapes beside the rectangle: pyramids, cones, cylinders, arrows,
// diamonds, ellipses, slanted and rounded boxes; and the 3-D edge drawn
// behind a shape.
#include <algorithm>
#include <vector>

#include "platform/chart/chart_series.h"
#include "platform/chart/chart_shapes.h"

namespace chart {

namespace {

// Places of a bar given along it (0 the base, length the end) and across
// it (0 to the width), whichever way the bar points.
struct bar_frame {
  RECT r;
  // Where the bar's end lies: 0 top, 1 bottom, 2 right, anything else left.
  int end_side;
  int length() const { return end_side < 2 ? r.bottom - r.top : r.right - r.left; }
  int width() const { return end_side < 2 ? r.right - r.left : r.bottom - r.top; }
  // Maps bar places to the rectangle's coordinates. With r = {10, 20, 30, 100} and end_side 0,
  // at(0, 0) is (10, 100) at the base and at(80, 10) is (20, 20), the middle of the end.
  POINT at(int along, int across) const {
    switch (end_side) {
      case 0: return POINT{r.left + across, r.bottom - along};
      case 1: return POINT{r.left + across, r.top + along};
      case 2: return POINT{r.left + along, r.top + across};
      default: return POINT{r.right - along, r.top + across};
    }
  }
  // The box spanning `from` to `to` along the bar, the whole width across.
  RECT span(int from, int to) const {
    // For bars pointing up or left, `to` has the smaller coordinate, so the corners are sorted to
    // keep left <= right and top <= bottom.
    const POINT a = at(from, 0), b = at(to, width());
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
};

// Takes the points by value, so shifting them leaves the caller's list as it was for the next
// offset.
void polygon_at(HDC dc, std::vector<POINT> pts, int dx, int dy) {
  for (POINT& p : pts) p.x += dx, p.y += dy;
  Polygon(dc, pts.data(), int(pts.size()));
}

void ellipse_at(HDC dc, const RECT& r, int dx, int dy) {
  Ellipse(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

}  // namespace

// Style numbers outside the known range count as boxes too, which matches the rectangle that
// bar_shape_call draws for them.
bool bar_style_is_box(int style) {
  return style == bar_rectangle || style == bar_rect_gradient || style == bar_bevel || style == bar_custom ||
         style == bar_round_rectangle || style < 0 || style > bar_round_rectangle;
}

// Returns a function that draws the shape shifted by (dx, dy). It holds copies of its geometry, so
// it may outlive `r`, and it uses whatever pen and brush the DC has at that time. paint_depth
// relies on both to repeat a shape.
shape_call bar_shape_call(int style, const RECT& r, int end_side) {
  const bar_frame f{r, end_side};
  const int L = f.length(), W = f.width();
  const auto polygon = [f](std::initializer_list<std::pair<int, int>> places) {
    std::vector<POINT> pts;
    for (const auto& [along, across] : places) pts.push_back(f.at(along, across));
    return shape_call([pts](HDC dc, int dx, int dy) { polygon_at(dc, pts, dx, dy); });
  };
  const int cap = std::max(2, W / 4);  // the depth of a round end seen from the side
  // The arrow head is half the width long but no longer than the bar: L = 100 and W = 20 give 10,
  // while L = 6 gives 6 and leaves a shaft of no length.
  const int head = std::min(L, std::max(1, W / 2));
  switch (style) {
    case bar_pyramid: return polygon({{0, 0}, {0, W}, {L, W / 2}});
    case bar_inv_pyramid: return polygon({{0, W / 2}, {L, 0}, {L, W}});
    case bar_diamond: return polygon({{0, W / 2}, {L / 2, W}, {L, W / 2}, {L / 2, 0}});
    case bar_slant_cube: {
      const int k = W / 4;
      return polygon({{0, 0}, {0, W - k}, {L, W}, {L, k}});
    }
    case bar_arrow:
      return polygon({{0, W / 4}, {L - head, W / 4}, {L - head, 0}, {L, W / 2}, {L - head, W}, {L - head, 3 * W / 4},
                      {0, 3 * W / 4}});
    case bar_inv_arrow:
      return polygon({{0, W / 2}, {head, 0}, {head, W / 4}, {L, W / 4}, {L, 3 * W / 4}, {head, 3 * W / 4}, {head, W}});
    case bar_ellipse: return [r](HDC dc, int dx, int dy) { ellipse_at(dc, r, dx, dy); };
    case bar_cone:
    case bar_inv_cone: {
      // A point at one end, a round base at the other.
      const bool inverted = style == bar_inv_cone;
      const shape_call body = inverted ? polygon({{0, W / 2}, {L, 0}, {L, W}}) : polygon({{0, 0}, {0, W}, {L, W / 2}});
      // The ellipse is centred on the base line, so half of it lies outside the bar: W = 32 gives
      // cap 8 and a span from -4 to 4.
      const RECT base = inverted ? f.span(L - cap / 2, L + cap / 2) : f.span(-cap / 2, cap / 2);
      return [body, base](HDC dc, int dx, int dy) {
        body(dc, dx, dy);
        ellipse_at(dc, base, dx, dy);
      };
    }
    case bar_cylinder: {
      // Too short for two separate ends, so one ellipse stands for the whole bar.
      if (L <= cap) return [r](HDC dc, int dx, int dy) { ellipse_at(dc, r, dx, dy); };
      // With L = 100 and W = 40, cap is 10: the body runs from 5 to 95, the base from 0 to 10 and
      // the end from 90 to 100.
      const RECT body = f.span(cap / 2, L - cap / 2), base = f.span(0, cap), end = f.span(L - cap, L);
      return [body, base, end](HDC dc, int dx, int dy) {
        ellipse_at(dc, base, dx, dy);
        // Rectangle leaves out its right and bottom edges, hence the + 1. The order matters: the
        // body hides the inner half of the base, and the end ellipse then covers the body's edge.
        Rectangle(dc, body.left + dx, body.top + dy, body.right + dx + 1, body.bottom + dy + 1);
        ellipse_at(dc, end, dx, dy);
      };
    }
    case bar_round_rectangle: {
      const int k = std::max(2, std::min(L, W) / 2);
      return [r, k](HDC dc, int dx, int dy) { RoundRect(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, k, k); };
    }
    default: return [r](HDC dc, int dx, int dy) { Rectangle(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); };
  }
}

COLORREF darker(COLORREF c, int percent) {
  percent = std::clamp(percent, 0, 100);
  // Multiplies before dividing, as percent / 100 alone would be 0 in integers; 255 at 50 percent
  // gives 127.
  return RGB(GetRValue(c) * percent / 100, GetGValue(c) * percent / 100, GetBValue(c) * percent / 100);
}

// Fills the depth with shifted copies, the farthest first. Depth 3 with steps 1 and -1 draws at
// (3, -3), (2, -2) and (1, -1); offset 0, the shape's own place, is left to the caller.
void paint_depth(HDC dc, const shape_call& draw, int depth, int step_x, int step_y, COLORREF colour) {
  if (depth <= 0) return;
  // Without a pen the copies have no outlines, which would show as stripes across the edge.
  HPEN pen = CreatePen(PS_NULL, 1, 0);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
  for (int k = depth; k >= 1; --k) draw(dc, k * step_x, k * step_y);
  // The old objects go back first, since a pen or brush should not be deleted while a DC has it
  // selected.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace chart
