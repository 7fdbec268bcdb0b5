#pragma once
// The pixels of windows. Each top-level window owns one opaque ARGB32 image
// surface the size of its window rectangle; its children draw into it
// through offset, clipped device contexts, so a child reading its parent's
// context sees what the parent painted. Any window saves as PNG.
#include <cairo.h>

#include <string>

#include "platform/win32/window.h"

// The surface that holds `hwnd`'s pixels (its top-level window's) and the
// offset of `hwnd`'s client area in it. Null for a bad handle. The surface
// belongs to the window: do not destroy it.
cairo_surface_t* plat_window_surface(HWND hwnd, POINT* client_origin);
// Writes the window (frame included) as a PNG file. FALSE when the window
// or the file is bad.
BOOL plat_save_window_png(HWND hwnd, const std::string& path);
// Top-level window `hwnd` as a display shows it: what waits to be painted
// is painted first, nothing is repainted that was not asked for, with
// `over` (a pop-up
// shown above it, such as a tooltip; may be null) drawn at its place when
// visible. A new RGB24 image that the caller destroys; null for a bad
// window.
cairo_surface_t* plat_window_image(HWND hwnd, HWND over = nullptr);
// The same picture of top-level window `top` cut to the client area of
// `part`, one of its windows (a view beside panes); null for a bad window.
cairo_surface_t* plat_window_part_image(HWND top, HWND part);
// Destroys an image plat_window_image gave (for programs that do not call
// the drawing library themselves).
void plat_window_image_free(cairo_surface_t* image);
