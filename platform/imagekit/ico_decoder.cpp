// Icon files: the largest image of the directory (then the deepest), a DIB
// with its AND mask or a PNG. Cursors read the same way. The kit always
// gives a bitmap for an icon, as for every other picture.
#include <cstring>

#include "platform/imagekit/image_support.h"

namespace imagekit {

bool looks_like_ico(const uint8_t* data, size_t size) {
  const bytes b{data, size};
  if (size < 22 || b.le16(0) != 0 || (b.le16(2) != 1 && b.le16(2) != 2) || b.le16(4) == 0) return false;
  // The first entry's reserved byte is 0 and its image lies within the bytes.
  return b.u8(9) == 0 && b.le32(18) >= 6 + 16 * b.le16(4) && b.has(b.le32(18), b.le32(14)) && b.le32(14) >= 40;
}

bool decode_ico(const uint8_t* data, size_t size, image& out) {
  const bytes b{data, size};
  if (size < 6 || b.le16(0) != 0 || (b.le16(2) != 1 && b.le16(2) != 2)) return fail("not an icon file");
  const size_t count = b.le16(4);
  if (count == 0 || !b.has(6, count * 16)) return fail("truncated icon directory");
  size_t best = count;
  uint64_t best_area = 0;
  uint32_t best_bpp = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 6 + i * 16;
    const uint64_t w = b.u8(e) ? b.u8(e) : 256, h = b.u8(e + 1) ? b.u8(e + 1) : 256;
    const uint32_t bpp = b.le16(e + 6);
    if (!b.has(b.le32(e + 12), b.le32(e + 8))) continue;
    if (best == count || w * h > best_area || (w * h == best_area && bpp > best_bpp))
      best = i, best_area = w * h, best_bpp = bpp;
  }
  if (best == count) return fail("no icon image within the file");
  const size_t e = 6 + best * 16;
  const uint8_t* at = data + b.le32(e + 12);
  const size_t length = b.le32(e + 8);
  if (length >= 8 && std::memcmp(at, "\x89PNG\r\n\x1a\n", 8) == 0) return decode_png(at, length, out);
  return decode_packed_dib(at, length, true, out);
}

}  // namespace imagekit
