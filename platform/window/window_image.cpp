// A window's picture for saving or comparing: the programs that show
// windows headless save what the user would have seen.
#include "platform/window/surface.h"

cairo_surface_t* plat_window_image(HWND hwnd, HWND over) {
  if (!IsWindow(hwnd)) return nullptr;
  // Whatever is still waiting to be painted, children included, first.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  cairo_surface_t* surface = plat_window_surface(hwnd, nullptr);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wr.right - wr.left, wr.bottom - wr.top);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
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

void plat_window_image_free(cairo_surface_t* image) {
  if (image) cairo_surface_destroy(image);
}
