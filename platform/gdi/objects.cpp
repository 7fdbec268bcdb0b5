/*
 * Makes bitmaps and the cairo surfaces that hold their pixels. make_bitmap checks the size and
 * either builds a black surface at once or, for a lazy bitmap, leaves it to the first
 * bitmap_pixels call. The bitmap owns its surface from then on and releases it when destroyed.
 */
#include "platform/gdi/objects.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/pixels.h"

namespace gdi {

bitmap::~bitmap() {
  if (surface) cairo_surface_destroy(surface);
}

namespace {

// A black surface of the size; null when it cannot be made.
cairo_surface_t* black_surface(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through the status of the surface it returns, not by a null pointer, and
  // even a failed surface is released.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px[size_t(y) * size_t(stride) + size_t(x)] = black_pixel;
  // Cairo has to be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

std::unique_ptr<bitmap> make_bitmap(int width, int height, int bpp, bool lazy) {
  if (width <= 0 || height <= 0 || width > max_bitmap_side || height > max_bitmap_side ||
      int64_t(width) * height > max_bitmap_pixels)
    return nullptr;
  auto b = std::make_unique<bitmap>();
  if (!lazy && !(b->surface = black_surface(width, height))) return nullptr;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  return b;
}

cairo_surface_t* bitmap_pixels(bitmap& b) {
  // After a failure the surface stays null, so the next call tries again.
  if (!b.surface) b.surface = black_surface(b.width, b.height);
  return b.surface;
}

}  // namespace gdi
