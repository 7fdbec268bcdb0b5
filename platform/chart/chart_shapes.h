#pragma once
// Filled shapes with their looks: a drop shadow, a fill pattern or a
// gradient, transparency over what is drawn already, then the outline.
// A shape is given as a drawing call (Rectangle, Polygon, Ellipse, Pie ...)
// that draws it with the context's pen and brush, moved by (dx, dy), and
// the box it stays within.
#include <functional>

#include "platform/chart/chart_format.h"
#include "platform/win32/gdi.h"

namespace chart {

using shape_call = std::function<void(HDC dc, int dx, int dy)>;

struct outline {
  int style = PS_SOLID, width = 1;
  COLORREF colour = 0;
  bool visible = true;
};

// `colour` fills the shape where its format leaves the colour to the series.
void paint_shape(HDC dc, const RECT& box, const shape_call& draw, COLORREF colour, const shape_format& look,
                 const outline& line);

// A solid 8 x 8 pattern brush of a fill style 2-19 (null for solid and clear).
HBRUSH pattern_brush(int style, COLORREF fore, COLORREF back);

// The colour of a gradient at `t` (0 the start, 1 the end).
COLORREF gradient_colour(const gradient_colours& g, double t);

// The outline of a bar of style `style` (bar_shape_style) filling `r`, its
// end (where its value is) on `end_side`: 0 top, 1 bottom, 2 right, 3 left.
// Rectangle, gradient, bevel, custom and round-rectangle bars have corners
// where a rectangle has them; the others narrow, round or point.
shape_call bar_shape_call(int style, const RECT& r, int end_side);
// Whether bars of `style` are boxes (drawn in 3-D with a top and a side).
bool bar_style_is_box(int style);
// Paints a 3-D edge behind a shape: the shape moved by (k * step_x, k *
// step_y) for k = depth .. 1, in `colour`.
void paint_depth(HDC dc, const shape_call& draw, int depth, int step_x, int step_y, COLORREF colour);
// `c` darkened to `percent` of its brightness.
COLORREF darker(COLORREF c, int percent);

}  // namespace chart
