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
COLORREF gradient_colour(const chart_gradient& g, double t);

}  // namespace chart
