// Wireless bitmaps: type 0 only, one bit per pixel (set is white), rows
// padded to a byte, width and height as multi-byte integers.
#include "platform/imagekit/image_support.h"

namespace imagekit {

namespace {

// A multi-byte integer of at most four bytes; false when it runs on.
bool read_mbint(const bytes& b, size_t& at, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (!b.has(at, 1)) return false;
    const uint32_t c = b.u8(at++);
    value = value << 7 | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool read_header(const bytes& b, size_t& at, uint32_t& width, uint32_t& height) {
  at = 0;
  if (b.size < 4 || b.u8(0) != 0 || b.u8(1) != 0) return false;
  at = 2;
  return read_mbint(b, at, width) && read_mbint(b, at, height) && width && height;
}

}  // namespace

bool looks_like_wbmp(const uint8_t* data, size_t size) {
  const bytes b{data, size};
  size_t at;
  uint32_t w, h;
  // No signature: only a header whose rows fill the rest exactly counts.
  return read_header(b, at, w, h) && uint64_t(size - at) == (uint64_t(w) + 7) / 8 * h;
}

bool decode_wbmp(const uint8_t* data, size_t size, image& out) {
  const bytes b{data, size};
  size_t at;
  uint32_t width, height;
  if (!read_header(b, at, width, height)) return fail("not a wireless bitmap");
  const size_t stride = (size_t(width) + 7) / 8;
  if (!b.has(at, stride * height)) return fail("truncated pixels");
  if (!allocate(out, width, height, true, 2)) return false;
  out.palette = {0xFF000000, 0xFFFFFFFF};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      out.indices[size_t(y) * width + x] = (b.u8(at + y * stride + x / 8) >> (7 - x % 8)) & 1;
  expand_indices(out);
  return true;
}

}  // namespace imagekit
