#pragma once
// Reads one pixel (window coordinates) of a top-level window's surface.
#include <cairo.h>

#include "platform/win32/gdi.h"
#include "platform/window/surface.h"

inline COLORREF pixel(HWND h, int x, int y) {
  cairo_surface_t* s = plat_window_surface(h, nullptr);
  cairo_surface_flush(s);
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  uint32_t v = reinterpret_cast<uint32_t*>(row)[x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
