// Raster files (big-endian): 1, 8, 24 and 32 bits, standard, run-length
// encoded or RGB ordered, with or without an RGB colour map. Rows are padded
// to 16 bits.
#include <algorithm>

#include "platform/imagekit/image_support.h"

namespace imagekit {

// Validates header, map and size before allocating, brings the pixel data into one buffer of
// padded rows, unpacking runs if needed, then converts either kind with the same loop.
bool decode_ras(const uint8_t* data, size_t size, image& out) {
  const bytes b{data, size};
  if (size < 32 || b.be32(0) != 0x59A66A95) return fail("not a raster file");
  const int64_t width = b.be32(4), height = b.be32(8);
  const uint32_t depth = b.be32(12), type = b.be32(20), map_type = b.be32(24);
  const size_t map_length = b.be32(28);
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return fail("bad depth");
  if (type > 3 || map_type > 1) return fail("unknown raster type");
  if (!b.has(32, map_length)) return fail("truncated colour map");
  // These limits also keep the size product below in range: the widest 32-bit row is 131068 bytes,
  // and 32767 such rows still fit in 32 bits.
  if (width <= 0 || height <= 0 || width > max_side || height > max_side) return fail("bad size");
  const bool indexed = depth <= 8;
  const size_t colours = map_type == 1 ? map_length / 3 : 0;
  // The table is sized by the depth: a 1-bit picture has room for two colours.
  if (colours > 256 || (indexed && colours > (size_t(1) << depth))) return fail("colour map too long");
  // Rounds up to whole 16-bit units: three 24-bit pixels are 72 bits, so 5 units or 10 bytes.
  const size_t row_bytes = ((size_t(width) * depth + 15) / 16) * 2;
  // The packed length of run-length data is not known in advance, so type 2 is checked byte by
  // byte while unpacking.
  if (type != 2 && !b.has(32 + map_length, row_bytes * size_t(height))) return fail("truncated pixels");
  if (!allocate(out, width, height, indexed, depth == 1 ? 2 : 256)) return false;
  if (indexed) {
    if (colours) {
      // The map is stored by channel, reds, then greens, then blues, so `colours` is the distance
      // between the components of one entry.
      for (size_t i = 0; i < colours; ++i)
        out.palette[i] = argb(0xFF, b.u8(32 + i), b.u8(32 + colours + i), b.u8(32 + 2 * colours + i));
    } else if (depth == 1) {
      out.palette = {0xFFFFFFFF, 0xFF000000};  // a set bit is black
    } else {
      for (uint32_t i = 0; i < 256; ++i) out.palette[i] = argb(0xFF, i, i, i);
    }
  }
  const size_t stride = ((size_t(width) * depth + 15) / 16) * 2;
  const size_t total = stride * size_t(height);
  std::vector<uint8_t> pixels;
  size_t at = 32 + map_length;
  if (type == 2) {
    // Three bytes yield at most 256, so size * 128 is more than the runs can produce, and a small
    // file claiming a large picture reserves little.
    pixels.reserve(std::min(total, size * 128));
    while (pixels.size() < total) {
      if (!b.has(at, 1)) return fail("truncated run");
      const uint32_t v = b.u8(at++);
      // 0x80 is the escape: 80 00 is one literal 0x80, and 80 04 07 is five bytes of 7, the count
      // being one less than the run.
      if (v != 0x80) {
        pixels.push_back(uint8_t(v));
        continue;
      }
      if (!b.has(at, 1)) return fail("truncated run");
      const uint32_t n = b.u8(at++);
      if (n == 0) {
        pixels.push_back(0x80);
        continue;
      }
      if (!b.has(at, 1)) return fail("truncated run");
      const uint8_t fill = uint8_t(b.u8(at++));
      for (uint32_t i = 0; i <= n && pixels.size() < total; ++i) pixels.push_back(fill);
    }
  } else {
    if (!b.has(at, total)) return fail("truncated pixels");
    pixels.assign(data + at, data + at + total);
  }
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels.data() + size_t(y) * stride;
    for (int64_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      if (depth == 1) {
        out.indices[i] = (row[size_t(x) / 8] >> (7 - x % 8)) & 1;
      } else if (depth == 8) {
        out.indices[i] = row[size_t(x)];
      } else {
        // A 32-bit pixel starts with a byte that is skipped. Type 3 stores red first, the other
        // types blue first.
        const uint8_t* p = row + size_t(x) * (depth / 8) + (depth == 32 ? 1 : 0);
        out.pixels[i] = type == 3 ? argb(0xFF, p[0], p[1], p[2]) : argb(0xFF, p[2], p[1], p[0]);
      }
    }
  }
  if (indexed) expand_indices(out);
  return true;
}

}  // namespace imagekit
