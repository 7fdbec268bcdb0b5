// PNG through libpng's simplified reader, whose error exits stay inside
// libpng's own frames. Alpha is kept here; it is flattened onto the window
// colour only when a bitmap is made.
#include <png.h>

#include "platform/imagekit/image_support.h"

namespace imagekit {

bool decode_png(const uint8_t* data, size_t size, image& out) {
  if (!library_bound(delvo_lazy_png, "PNG")) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return fail(std::string("PNG: ") + png.message);
  if (!allocate(out, png.width, png.height)) {
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_BGRA;  // in memory B, G, R, A: 0xAARRGGBB as a little-endian word
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string why = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return fail(why);
  }
  note_alpha(out);
  return true;
}

}  // namespace imagekit
