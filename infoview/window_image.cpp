/*
 * Repaints a window, copies its surface into an image of its own and, on request, writes that
 * image as PNG and destroys it.
 */
#include "infoview/window_image.h"

#include "platform/gdi/png.h"
#include "platform/window/surface.h"

cairo_surface_t* trvinfo_window_image(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  // Whatever is still waiting to be painted, children included, first.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  cairo_surface_t* surface = plat_window_surface(hwnd, nullptr);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  // Sized by the window rectangle rather than the client area, so that frame and caption fit. The
  // copy belongs to the caller; the window's surface is not destroyed here.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wr.right - wr.left, wr.bottom - wr.top);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return image;
}

bool trvinfo_save_window_png(HWND hwnd, const std::string& path) {
  cairo_surface_t* image = trvinfo_window_image(hwnd);
  if (!image) return false;
  const bool saved = save_png(image, path);
  cairo_surface_destroy(image);
  return saved;
}
