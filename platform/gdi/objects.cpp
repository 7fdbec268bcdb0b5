#include "platform/gdi/objects.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/pixels.h"

namespace gdi {

bitmap::~bitmap() {
  if (surface) cairo_surface_destroy(surface);
}

std::unique_ptr<bitmap> make_bitmap(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || width > max_bitmap_side || height > max_bitmap_side ||
      int64_t(width) * height > max_bitmap_pixels)
    return nullptr;
  auto b = std::make_unique<bitmap>();
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b->surface));
  const int stride = cairo_image_surface_get_stride(b->surface) / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px[size_t(y) * size_t(stride) + size_t(x)] = black_pixel;
  cairo_surface_mark_dirty(b->surface);
  return b;
}

}  // namespace gdi
