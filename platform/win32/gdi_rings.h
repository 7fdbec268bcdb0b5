#pragma once
// Several polygons as one shape: filled together, so that rings inside
// others cut holes as the fill mode (ALTERNATE or WINDING) says, and each
// outlined with the pen. Logical coordinates for drawing, device
// coordinates for the region, as the rest of the layer (gdi.h).
#include "platform/win32/gdi.h"

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fill_mode);
