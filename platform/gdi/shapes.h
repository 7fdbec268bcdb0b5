#pragma once
// Scan conversion in device pixels, with the coverage rules of Windows
// drawing rather than Cairo's: a pixel belongs to a filled shape when its
// centre lies inside (so right and bottom edges are exclusive), lines are
// Bresenham lines that leave out their last pixel, and outlines lie inside
// the bounding rectangle. All shapes are cut to `limit` (the clip box, so a
// huge shape never makes a huge mask).
#include <functional>
#include <vector>

#include "platform/gdi/raster.h"

namespace gdi {

// Gathers pixels plotted one by one into row runs before they go into a
// mask: a line's pixels mostly follow each other along a row. The mask gets
// the same pixels as from setting each one.
class pixel_runs {
 public:
  explicit pixel_runs(mask& m) : m_(m) {}
  ~pixel_runs() { flush(); }
  void add(int x, int y) {
    if (open_ && y == y_) {
      if (x == x1_) { ++x1_; return; }
      if (x == x0_ - 1) { --x0_; return; }
    }
    flush();
    open_ = true, y_ = y, x0_ = x, x1_ = x + 1;
  }
  void flush() {
    if (open_) m_.span(y_, x0_, x1_);
    open_ = false;
  }

 private:
  mask& m_;
  bool open_ = false;
  int y_ = 0, x0_ = 0, x1_ = 0;
};

// Calls `plot` for every pixel of the line from a to b, b left out.
void line_pixels(POINT a, POINT b, const std::function<void(int, int)>& plot);
// The same walk with the plotting inlined (the hot path of every stroke).
template <class Plot>
void walk_line(POINT a, POINT b, Plot&& plot) {
  int x = a.x, y = a.y;
  const int dx = b.x > a.x ? b.x - a.x : a.x - b.x, dy = -(b.y > a.y ? b.y - a.y : a.y - b.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  while (x != b.x || y != b.y) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}
// The same, but a very long line is first cut to `limit` (plus a margin):
// `before` and `after` get the steps left out at either end, so dashes can
// keep their phase. Lines of up to 2^16 steps are walked whole, so the
// pixels never depend on the limit.
void line_pixels_within(POINT a, POINT b, const RECT& limit, const std::function<void(int, int)>& plot,
                        int64_t* before = nullptr, int64_t* after = nullptr);

// The filled rounded rectangle in `box` with corner ellipses ew x eh
// (an ellipse when they are the box's size).
mask round_rect_fill(const RECT& box, int ew, int eh, const RECT& limit);
// Pixels of `m` with a 4-neighbour outside it.
mask boundary(const mask& m);
// The outline of the rounded rectangle, `w` pixels wide, inside `box`.
mask round_rect_outline(const RECT& box, int ew, int eh, int w, const RECT& limit);

// The polygon under ALTERNATE or WINDING, added to `m`.
void polygon_fill(mask& m, const std::vector<POINT>& pts, int fill_mode);
// Several rings at once (`counts` points each, one after the other), so
// that inner rings cut holes as the fill mode says.
void polygon_fill(mask& m, const std::vector<POINT>& pts, const std::vector<int>& counts, int fill_mode);
// A disc of diameter `w` around pixel (x, y), added to `m`.
void disc(mask& m, int x, int y, int w);
// A line `w` pixels wide with round ends, added to `m`.
void wide_line(mask& m, POINT a, POINT b, int w);

// Bounds of points, grown by `grow` on every side.
RECT bounds_of(const std::vector<POINT>& pts, int grow);
RECT intersect(const RECT& a, const RECT& b);

// The elliptic sweep of Arc, Pie and Chord: from the ray towards `start`
// to the ray towards `end`, counter-clockwise on the screen (or clockwise).
struct sweep {
  double cx, cy, a0, span;  // angles in radians, y up
  sweep(const RECT& box, POINT start, POINT end, bool clockwise);
  bool contains(double px, double py) const;
  // The point of the ellipse in `box` on the ray at `angle`.
  static POINT on_ellipse(const RECT& box, double angle);
  double end_angle() const { return a0 + span; }
};

}  // namespace gdi
