// A window's picture for saving or comparing: the programs that show
// windows headless save what the user would have seen.
#include "platform/window/surface.h"

#include "platform/window/paint_check.h"

cairo_surface_t* plat_window_image(HWND hwnd, HWND over) {
  if (!IsWindow(hwnd)) return nullptr;
  // What is waiting to be painted is painted, as a display's idle does;
  // nothing else is: the picture is what the display has, not a repaint.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  cairo_surface_t* image = nullptr;
  if (cairo_surface_t* shown = plat_paint_check_shown(hwnd)) {
    // The paint check keeps exactly what a display copied.
    if (cairo_image_surface_get_width(shown) == wr.right - wr.left &&
        cairo_image_surface_get_height(shown) == wr.bottom - wr.top)
      image = shown;
    else
      cairo_surface_destroy(shown);
  }
  if (!image) {
    cairo_surface_t* surface = plat_window_surface(hwnd, nullptr);
    if (!surface) return nullptr;
    cairo_surface_flush(surface);
    image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wr.right - wr.left, wr.bottom - wr.top);
    cairo_t* paint = cairo_create(image);
    cairo_set_source_surface(paint, surface, 0, 0);
    cairo_paint(paint);
    cairo_destroy(paint);
  }
  cairo_t* cr = cairo_create(image);
  if (over && IsWindowVisible(over)) {
    if (cairo_surface_t* over_surface = plat_window_surface(over, nullptr)) {
      RECT r;
      GetWindowRect(over, &r);
      cairo_surface_flush(over_surface);
      cairo_set_source_surface(cr, over_surface, r.left - wr.left, r.top - wr.top);
      cairo_rectangle(cr, r.left - wr.left, r.top - wr.top, r.right - r.left, r.bottom - r.top);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  return image;
}
