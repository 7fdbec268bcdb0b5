#include "host/window_picture.h"

#include <cairo.h>

#include "platform/gdi/png.h"
#include "platform/win32/window.h"
#include "platform/window/surface.h"

bool write_window_png(HWND frame, HWND part, const std::string& path) {
  cairo_surface_t* image = plat_window_image(frame);
  if (!image) return false;
  if (part) {
    RECT outer{}, client{};
    GetWindowRect(frame, &outer);
    GetClientRect(part, &client);
    POINT origin{0, 0};
    ClientToScreen(part, &origin);
    cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
    cairo_t* cr = cairo_create(cut);
    cairo_set_source_surface(cr, image, -(origin.x - outer.left), -(origin.y - outer.top));
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    image = cut;
  }
  const bool ok = save_png(image, path);
  cairo_surface_destroy(image);
  return ok;
}
