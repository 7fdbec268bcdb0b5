#pragma once
// The bridge between windows and drawing: a device context that draws into
// an image surface (ARGB32, alpha kept at 0xFF) through an origin offset and
// a clip rectangle, both in surface pixels. A top-level window owns one
// surface; its children paint into it through offset, clipped contexts, so a
// child reading its parent's context sees what the parent painted.
#include <cairo.h>

#include "platform/win32/visual_types.h"

// A new context on `surface` whose logical (0, 0) is surface point `origin`
// and whose drawing is clipped to `clip` (surface pixels). 0 on failure.
HDC create_surface_dc(cairo_surface_t* surface, POINT origin, RECT clip);
// Narrows the clip of a surface context further (the update region of a
// paint); `clip` in surface pixels.
void set_surface_dc_clip(HDC dc, RECT clip);
// Leaves `area` (surface pixels) out of what a surface context can reach:
// a window above, or a child that clips out of its parent's drawing.
void cut_surface_dc(HDC dc, RECT area);
// Frees a context made by create_surface_dc.
void release_surface_dc(HDC dc);
