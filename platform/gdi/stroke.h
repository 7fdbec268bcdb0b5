#pragma once
// Lines drawn with the context's pen, in device pixels.
#include <vector>

#include "platform/gdi/raster.h"

namespace gdi {

// Dash lengths in pixels of the cosmetic dash styles (on, off, on, ...);
// empty for solid. These pin the look of dotted lines: change them only
// together with the pixel tests.
const std::vector<int>& dash_table(UINT style);

// The clip box of the target in device coordinates, grown by `grow`.
RECT device_limit(target& t, int grow);

// The pen width in device pixels (1 for cosmetic pens).
int pen_width(target& t);

// Strokes the polyline (closed: back to the first point). Thin pens leave
// the last point out, as LineTo does; wide pens draw round ends and joins
// and draw solid whatever their dash style.
void stroke(target& t, const std::vector<POINT>& pts, bool closed);
// Fills `m` with the pen as a solid outline.
void stroke_mask(target& t, const mask& m);

}  // namespace gdi
