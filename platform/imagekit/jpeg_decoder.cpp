// JPEG through libjpeg; the decoding itself runs in C (jpeg_read.c).
#include <cstdlib>

#include "platform/imagekit/image_support.h"
#include "platform/imagekit/jpeg_read.h"

namespace imagekit {

// The C reader checks the caps and decodes into a malloc block of packed RGB, which is copied here
// into opaque pixels. The block is freed even when allocate fails, since a successful read hands
// over its ownership.
bool decode_jpeg(const uint8_t* data, size_t size, image& out) {
  if (!library_bound(delvo_lazy_jpeg, "JPEG")) return false;
  unsigned char* rgb = nullptr;
  int w = 0, h = 0;
  char message[200] = "";
  if (!delvo_jpeg_read(data, size, max_side, max_pixels, &rgb, &w, &h, message, sizeof message))
    return fail(std::string("JPEG: ") + message);
  const bool ok = allocate(out, w, h);
  if (ok)
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = argb(0xFF, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  std::free(rgb);
  return ok;
}

}  // namespace imagekit
