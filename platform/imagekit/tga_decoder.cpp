// TGA pictures: colour-mapped, true-colour and grey, plain or run-length
// encoded, at 8, 15, 16, 24 and 32 bits, in either vertical order.
#include "platform/imagekit/image_support.h"

namespace imagekit {

namespace {

// The low three bits fold the run-length types 9, 10 and 11 onto 1, 2 and 3, so both forms share
// the same depth rules.
bool valid_depth(uint32_t type, uint32_t depth) {
  switch (type & 7) {
    case 1: return depth == 8;
    case 2: return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3: return depth == 8;
    default: return false;
  }
}

// Reads one pixel or map entry, stored blue first, at an offset the caller has already checked.
// Alpha is taken only from 32-bit values; the top bit of a 16-bit value is ignored.
uint32_t colour_of(const bytes& b, size_t at, uint32_t depth, bool use_alpha) {
  switch (depth) {
    case 8: return argb(0xFF, b.u8(at), b.u8(at), b.u8(at));
    case 15:
    case 16: {
      const uint32_t v = b.le16(at);
      // Repeats the high bits in the low ones so the full range is reached: 31 becomes 255 and 16
      // becomes 132.
      const auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
      return argb(0xFF, five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
    }
    case 24: return argb(0xFF, b.u8(at + 2), b.u8(at + 1), b.u8(at));
    default: return argb(use_alpha ? b.u8(at + 3) : 0xFF, b.u8(at + 2), b.u8(at + 1), b.u8(at));
  }
}

}  // namespace

// TGA has no signature at its start, so the header fields must all be plausible together before
// the data is accepted.
bool looks_like_tga(const uint8_t* data, size_t size) {
  const bytes b{data, size};
  if (size < 18) return false;
  const uint32_t map_type = b.u8(1), type = b.u8(2), depth = b.u8(16);
  if (map_type > 1 || (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)) return false;
  if (!valid_depth(type, depth) || b.le16(12) == 0 || b.le16(14) == 0) return false;
  if ((type & 7) == 1 && map_type != 1) return false;
  // The entry size is checked even for pictures that don't use their map, since decode_tga needs
  // it to skip the map.
  if (map_type == 1) {
    const uint32_t entry = b.u8(7);
    if (entry != 15 && entry != 16 && entry != 24 && entry != 32) return false;
  }
  return (b.u8(17) & 0xC0) == 0;
}

bool decode_tga(const uint8_t* data, size_t size, image& out) {
  const bytes b{data, size};
  if (!looks_like_tga(data, size)) return fail("not a TGA picture");
  const uint32_t map_type = b.u8(1), type = b.u8(2), depth = b.u8(16), descriptor = b.u8(17);
  const size_t map_first = b.le16(3), map_length = b.le16(5), map_entry = b.u8(7);
  const int64_t width = b.le16(12), height = b.le16(14);
  size_t at = 18 + b.u8(0);
  // Rounds up to whole bytes, so 15-bit entries take two.
  const size_t entry_bytes = (map_entry + 7) / 8;
  const bool mapped = (type & 7) == 1;
  // The low four bits count the alpha bits. When they are zero, the fourth byte of a 32-bit pixel
  // is ignored and the pixel is opaque.
  const bool use_alpha = (descriptor & 15) != 0;
  // Uncompressed pixels must all be there before anything is allocated.
  if (type < 9 && !b.has(at + (map_type == 1 ? map_length * entry_bytes : 0),
                         size_t(width) * size_t(height) * ((depth + 7) / 8)))
    return fail("truncated pixels");
  // A run-length packet (a head byte and at least one pixel) gives at most
  // 128 pixels: a picture larger than the file's packets can fill is
  // damaged, and is refused before its pixels are allocated and cleared.
  if (type >= 9) {
    const size_t pixels_at = at + (map_type == 1 ? map_length * entry_bytes : 0);
    // For 32-bit pixels the smallest packet is 5 bytes, so 50 bytes hold at most 10 packets, or
    // 1280 pixels. The comparison avoids an unsigned wrap when the file ends before the pixels.
    const size_t packets = size > pixels_at ? (size - pixels_at) / (1 + (depth + 7) / 8) : 0;
    if (uint64_t(width) * uint64_t(height) > uint64_t(packets) * 128) return fail("more pixels than the runs hold");
  }
  // A mapped picture asks for 256 palette entries whatever its map length, so any index byte has a
  // slot.
  if (!allocate(out, width, height, mapped, mapped ? 256 : 0)) return false;
  if (map_type == 1) {
    if (!b.has(at, map_length * entry_bytes)) return fail("truncated colour map");
    // Entries are placed from map_first on, and those past 255 are dropped. A map in a true-colour
    // or grey picture is only stepped over.
    if (mapped) {
      for (size_t i = 0; i < map_length; ++i)
        if (map_first + i < 256) out.palette[map_first + i] = colour_of(b, at + i * entry_bytes, map_entry, true);
    }
    at += map_length * entry_bytes;
  }
  const size_t pixel_bytes = (depth + 7) / 8;
  const size_t total = size_t(width) * size_t(height);
  const bool rle = type >= 9;
  if (!rle && !b.has(at, total * pixel_bytes)) return fail("truncated pixels");
  const bool top = descriptor & 0x20, right_to_left = descriptor & 0x10;
  // Turns the nth pixel in file order into its place in a top-down, left-to-right picture. At 4 x
  // 3, n = 1 in a bottom-up file lands at index 9, or at 10 if rows also run right to left.
  const auto store = [&](size_t n, size_t from) {
    const size_t row = n / size_t(width), col = n % size_t(width);
    const size_t y = top ? row : size_t(height) - 1 - row, x = right_to_left ? size_t(width) - 1 - col : col;
    const size_t i = y * size_t(width) + x;
    if (mapped) out.indices[i] = uint8_t(b.u8(from));
    else out.pixels[i] = colour_of(b, from, depth, use_alpha && depth == 32);
  };
  size_t n = 0;
  while (n < total) {
    if (!rle) {
      store(n, at + n * pixel_bytes);
      ++n;
      continue;
    }
    if (!b.has(at, 1)) return fail("truncated run");
    const uint32_t head = b.u8(at++);
    // The count is stored less one, so 0x01 means two literal pixels and 0x81 a run of two.
    const size_t count = (head & 0x7F) + 1;
    if (head & 0x80) {
      if (!b.has(at, pixel_bytes)) return fail("truncated run");
      // The total limits a last packet that is too long. Since n ignores row ends, a packet may
      // continue into the next row.
      for (size_t i = 0; i < count && n < total; ++i) store(n++, at);
      at += pixel_bytes;
    } else {
      // The whole literal packet must be present, even if its last pixels would be cut off.
      if (!b.has(at, count * pixel_bytes)) return fail("truncated run");
      for (size_t i = 0; i < count && n < total; ++i) store(n++, at + i * pixel_bytes);
      at += count * pixel_bytes;
    }
  }
  if (mapped) expand_indices(out);
  else note_alpha(out);
  return true;
}

}  // namespace imagekit
