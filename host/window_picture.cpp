/*
 * Fetches a cairo image of the frame or of one part, saves it, and frees it even when saving
 * fails.
 */
#include "host/window_picture.h"

#include <cairo.h>

#include "platform/gdi/png.h"
#include "platform/window/surface.h"

bool write_window_png(HWND frame, HWND part, const std::string& path) {
  cairo_surface_t* image = part ? plat_window_part_image(frame, part) : plat_window_image(frame);
  if (!image) return false;
  const bool ok = save_png(image, path);
  cairo_surface_destroy(image);
  return ok;
}
