#pragma once
// Reading and painting single pixels of windows in the layer's paint tests:
// through the window's own device contexts (what a paint left in the
// window), or off the top-level surface (what a display would show).
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/window/surface.h"

// A pixel of the client area, through the window's device context.
inline COLORREF client_pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

// A pixel of the whole window, frame included.
inline COLORREF frame_pixel(HWND h, int x, int y) {
  HDC dc = GetWindowDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

inline void fill_client(HWND h, RECT r, COLORREF colour) {
  HDC dc = GetDC(h);
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(h, dc);
}

namespace window_pixels_detail {
inline COLORREF surface_at(HWND h, POINT* origin, int x, int y) {
  POINT o{};
  cairo_surface_t* s = plat_window_surface(h, origin ? &o : nullptr);
  cairo_surface_flush(s);
  auto* row = cairo_image_surface_get_data(s) + (o.y + y) * cairo_image_surface_get_stride(s);
  uint32_t v = reinterpret_cast<uint32_t*>(row)[o.x + x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
}  // namespace window_pixels_detail

// A pixel of a top-level window's surface, in window coordinates.
inline COLORREF surface_pixel(HWND top, int x, int y) { return window_pixels_detail::surface_at(top, nullptr, x, y); }

// A pixel of a window's client area as its top-level surface holds it.
inline COLORREF client_surface_pixel(HWND h, int x, int y) {
  POINT origin{};
  return window_pixels_detail::surface_at(h, &origin, x, y);
}

// Every pixel of a surface as 0xRRGGBB, row by row.
inline std::vector<uint32_t> surface_rgb(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out[size_t(y) * size_t(w) + size_t(x)] =
          reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] & 0xFFFFFF;
  return out;
}

// How many pixels of a top-level window's surface (what a display shows)
// differ from a fresh full paint of everything in it, which it then holds.
inline int unlike_a_full_paint(HWND top) {
  const std::vector<uint32_t> shown = surface_rgb(plat_window_surface(top, nullptr));
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::vector<uint32_t> fresh = surface_rgb(plat_window_surface(top, nullptr));
  int n = 0;
  for (size_t i = 0; i < shown.size(); ++i) n += shown[i] != fresh[i];
  return n;
}
