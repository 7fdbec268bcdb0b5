// A window's picture for saving or comparing: the programs that show
// windows headless save what the user would have seen.
#include "platform/window/surface.h"

#include "platform/window/paint_check.h"

namespace {

cairo_surface_t* copy_of(cairo_surface_t* surface, int width, int height) {
  cairo_surface_flush(surface);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return image;
}

}  // namespace

cairo_surface_t* plat_window_image(HWND hwnd, HWND over) {
  if (!IsWindow(hwnd)) return nullptr;
  // What waits to be painted is painted, as it is before a display's loop
  // goes idle; nothing else is. The picture is what a display has: a
  // window that drew less than it changed shows so here too.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  cairo_surface_t* image = nullptr;
  // The paint check keeps exactly what a display copied. Without it the
  // window's pixels are the same: everything drawn into them is damage a
  // display copies.
  if (cairo_surface_t* shown = plat_paint_check_shown(hwnd)) {
    if (cairo_image_surface_get_width(shown) == width && cairo_image_surface_get_height(shown) == height)
      image = shown;
    else
      cairo_surface_destroy(shown);
  }
  if (!image) {
    cairo_surface_t* surface = plat_window_surface(hwnd, nullptr);
    if (!surface) return nullptr;
    image = copy_of(surface, width, height);
  }
  if (over && IsWindowVisible(over)) {
    RedrawWindow(over, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (cairo_surface_t* over_surface = plat_window_surface(over, nullptr)) {
      RECT r;
      GetWindowRect(over, &r);
      cairo_surface_flush(over_surface);
      cairo_t* cr = cairo_create(image);
      cairo_set_source_surface(cr, over_surface, r.left - wr.left, r.top - wr.top);
      cairo_rectangle(cr, r.left - wr.left, r.top - wr.top, r.right - r.left, r.bottom - r.top);
      cairo_fill(cr);
      cairo_destroy(cr);
    }
  }
  return image;
}

cairo_surface_t* plat_window_part_image(HWND top, HWND part) {
  cairo_surface_t* whole = plat_window_image(top);
  if (!whole) return nullptr;
  RECT outer{}, client{};
  GetWindowRect(top, &outer);
  GetClientRect(part, &client);
  POINT origin{0, 0};
  ClientToScreen(part, &origin);
  cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
  cairo_t* cr = cairo_create(cut);
  cairo_set_source_surface(cr, whole, -(origin.x - outer.left), -(origin.y - outer.top));
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(whole);
  return cut;
}

void plat_window_image_free(cairo_surface_t* image) {
  if (image) cairo_surface_destroy(image);
}
