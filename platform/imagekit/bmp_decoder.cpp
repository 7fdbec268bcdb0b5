// BMP pictures of every header size (12-byte core headers to 124-byte
// fifth-version ones) at 1, 4, 8, 16, 24 and 32 bits, with BI_RGB,
// BI_RLE8, BI_RLE4 and BI_BITFIELDS. Every offset, table and row is checked
// against the bytes before it is read.
#include "platform/imagekit/image_support.h"

namespace imagekit {

namespace {

// Decodes Windows bitmaps, whole files as well as the headerless DIBs inside icons, into ARGB
// pixels. Both entry points lead to decode_dib, which runs read_header, allocates the image, loads
// any palette and passes the pixel data to read_rle or read_rows. Pictures of up to 8 bits are
// first stored as indices and turned into pixels by expand_indices. The header has to come first,
// because the later steps rely on its non-negative height, limited colour count and masks.
constexpr uint32_t rgb = 0, rle8 = 1, rle4 = 2, bitfields = 3, alphabitfields = 6;

// Sizes are 64-bit so that negating the lowest 32-bit height cannot overflow.
struct bmp_header {
  int64_t width = 0, height = 0;
  bool top_down = false;
  uint32_t bpp = 0, compression = rgb;
  // Red, green, blue, alpha. A zero alpha mask means the pixels are opaque.
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t colours = 0, colour_at = 0, entry_size = 4;
  size_t header_end = 0;  // after the header and any masks that follow it
};

// Position of the lowest set bit. The test of m itself ends the loop for an empty mask, which
// gives 0.
int shift_of(uint32_t m) {
  int s = 0;
  while (m && !(m & 1)) m >>= 1, ++s;
  return s;
}
// Counts the unbroken run of ones from the lowest set bit and stops at the first gap.
int bits_of(uint32_t m) {
  m >>= shift_of(m);
  int n = 0;
  while (m & 1) m >>= 1, ++n;
  return n;
}
// Extracts one channel and scales it to 0..255. Wide channels lose their low bits; narrow ones are
// scaled with rounding, so a 5-bit 31 becomes 255 and 16 becomes (16 * 255 + 15) / 31 = 132. An
// empty mask gives 0, which also avoids dividing by zero.
uint32_t channel(uint32_t v, uint32_t m) {
  if (!m) return 0;
  const int n = bits_of(m);
  const uint32_t c = (v & m) >> shift_of(m);
  if (n >= 8) return c >> (n - 8);
  const uint32_t max = (1u << n) - 1;
  return (c * 255 + max / 2) / max;
}

bool read_header(const bytes& b, size_t at, bmp_header& h) {
  if (!b.has(at, 4)) return fail("truncated header");
  const uint32_t size = b.le32(at);
  if (size == 12) {
    if (!b.has(at, 12)) return fail("truncated header");
    h.width = b.le16(at + 4);
    h.height = int16_t(b.le16(at + 6));
    if (b.le16(at + 8) != 1) return fail("bad plane count");
    h.bpp = b.le16(at + 10);
    // Core headers use three-byte colour entries without the fourth, reserved byte.
    h.entry_size = 3;
    h.header_end = at + 12;
  } else {
    if (size < 40 || size > 124 || !b.has(at, size)) return fail("bad header size");
    h.width = int32_t(b.le32(at + 4));
    h.height = int32_t(b.le32(at + 8));
    if (b.le16(at + 12) != 1) return fail("bad plane count");
    h.bpp = b.le16(at + 14);
    h.compression = b.le32(at + 16);
    h.colours = b.le32(at + 32);
    h.header_end = at + size;
    if (h.compression == bitfields || h.compression == alphabitfields) {
      // Later headers hold the masks themselves; a 40-byte one is followed by them.
      const size_t n = h.compression == alphabitfields ? 4 : 3;
      const size_t masks_at = size >= 52 ? at + 40 : h.header_end;
      if (!b.has(masks_at, n * 4)) return fail("truncated masks");
      for (size_t i = 0; i < n; ++i) h.masks[i] = b.le32(masks_at + 4 * i);
      // The colour table or pixels start after the separate masks, so the end of the header moves
      // past them.
      if (size < 52) h.header_end += n * 4;
    }
  }
  if (h.height < 0) {
    h.top_down = true;
    h.height = -h.height;
  }
  switch (h.bpp) {
    case 1: case 4: case 8: case 24: break;
    case 16: case 32: break;
    default: return fail("bad bit count");
  }
  if (h.compression == rle8 && h.bpp != 8) return fail("RLE8 needs 8 bits");
  if (h.compression == rle4 && h.bpp != 4) return fail("RLE4 needs 4 bits");
  if ((h.compression == bitfields || h.compression == alphabitfields) && h.bpp != 16 && h.bpp != 32)
    return fail("bit fields need 16 or 32 bits");
  if (h.compression > alphabitfields || h.compression == 4 || h.compression == 5) return fail("unknown compression");
  if ((h.compression == rle8 || h.compression == rle4) && h.top_down) return fail("top-down RLE");
  if (h.bpp <= 8) {
    const size_t full = size_t(1) << h.bpp;
    // Zero means a full table. The upper limit keeps the table within what an index can address:
    // 300 colours at 8 bits become 256.
    if (h.colours == 0 || h.colours > full) h.colours = full;
  } else {
    h.colours = 0;
  }
  h.colour_at = h.header_end;
  // Plain 16-bit pixels are 5-5-5 with the top bit unused. Filling in the masks here lets
  // read_rows treat plain and bit-field pixels alike.
  if (h.compression == rgb && h.bpp == 16) h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  if (h.compression == rgb && h.bpp == 32) h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  return true;
}

bool read_palette(const bytes& b, const bmp_header& h, image& img) {
  if (!b.has(h.colour_at, h.colours * h.entry_size)) return fail("truncated colour table");
  for (size_t i = 0; i < h.colours; ++i) {
    const size_t at = h.colour_at + i * h.entry_size;
    // Entries are stored as blue, green, red, hence the reversed offsets.
    img.palette[i] = argb(0xFF, b.u8(at + 2), b.u8(at + 1), b.u8(at));
  }
  return true;
}

// Uncompressed rows, each padded to four bytes.
bool read_rows(const bytes& b, size_t bits_at, const bmp_header& h, image& img) {
  // Rounds the row's bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so (120 +
  // 31) / 32 = 4 words or 16 bytes.
  const size_t stride = ((size_t(h.width) * h.bpp + 31) / 32) * 4;
  if (!b.has(bits_at, stride * size_t(h.height))) return fail("truncated pixels");
  for (int64_t y = 0; y < h.height; ++y) {
    // Rows are normally stored bottom first, while the image keeps its top row first.
    const size_t row = bits_at + stride * size_t(h.top_down ? y : h.height - 1 - y);
    const size_t out = size_t(y) * size_t(h.width);
    for (int64_t x = 0; x < h.width; ++x) {
      const size_t i = out + size_t(x);
      switch (h.bpp) {
        // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7 and x = 7 by 0.
        case 1: img.indices[i] = (b.u8(row + size_t(x) / 8) >> (7 - x % 8)) & 1; break;
        case 4: img.indices[i] = (b.u8(row + size_t(x) / 2) >> (x % 2 ? 0 : 4)) & 15; break;
        case 8: img.indices[i] = uint8_t(b.u8(row + size_t(x))); break;
        case 24: {
          const size_t at = row + size_t(x) * 3;
          img.pixels[i] = argb(0xFF, b.u8(at + 2), b.u8(at + 1), b.u8(at));
          break;
        }
        default: {
          const uint32_t v = h.bpp == 16 ? b.le16(row + size_t(x) * 2) : b.le32(row + size_t(x) * 4);
          const uint32_t a = h.masks[3] ? channel(v, h.masks[3]) : 0xFF;
          img.pixels[i] = argb(a, channel(v, h.masks[0]), channel(v, h.masks[1]), channel(v, h.masks[2]));
        }
      }
    }
  }
  return true;
}

// RLE8 and RLE4: runs, absolute runs (padded to a word), row ends, deltas.
// Pixels the stream never reaches keep index 0; pixels beyond the width are
// dropped.
bool read_rle(const bytes& b, size_t at, const bmp_header& h, image& img) {
  const bool four = h.compression == rle4;
  int64_t x = 0, y = 0;  // y counts from the bottom row
  const auto put = [&](uint32_t index) {
    // The column advances even when the pixel is dropped, so an overlong run cannot write into the
    // next row.
    if (x < h.width && y < h.height) img.indices[size_t(h.height - 1 - y) * size_t(h.width) + size_t(x)] = uint8_t(index);
    ++x;
  };
  while (y < h.height) {
    if (!b.has(at, 2)) return fail("truncated RLE data");
    const uint32_t count = b.u8(at), value = b.u8(at + 1);
    at += 2;
    if (count > 0) {
      // In RLE4 the two nibbles alternate, high one first: count 3 with value 0x12 writes 1, 2, 1.
      for (uint32_t i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (!b.has(at, 2)) return fail("truncated RLE delta");
      // A delta may move past either edge; put then drops pixels to the right, and the loop ends
      // once y reaches the height.
      x += b.u8(at), y += b.u8(at + 1);
      at += 2;
    } else {
      const size_t len = four ? (value + 1) / 2 : value;
      if (!b.has(at, len)) return fail("truncated RLE run");
      for (uint32_t i = 0; i < value; ++i) {
        const uint32_t byte = b.u8(at + (four ? i / 2 : i));
        put(four ? (i % 2 ? byte & 15 : byte >> 4) : byte);
      }
      // Skips the padding too: 5 RLE4 pixels take 3 bytes, and the next code starts after 4.
      at += (len + 1) & ~size_t(1);
    }
  }
  return true;
}

// The header at `at`, the colour table after it, the pixels at `bits_at`
// (0: right after the colour table).
bool decode_dib(const bytes& b, size_t at, size_t bits_at, bool icon_image, image& out) {
  bmp_header h;
  if (!read_header(b, at, h)) return false;
  if (icon_image) {
    // An icon's header counts the colour rows and the mask rows together, so a 32-pixel icon
    // states 64.
    if (h.height % 2) return fail("odd icon height");
    h.height /= 2;
  }
  const bool indexed = h.bpp <= 8;
  if (bits_at == 0) bits_at = h.colour_at + h.colours * h.entry_size;
  // Plain rows must all be there before anything is allocated for them.
  const bool rle = h.compression == rle8 || h.compression == rle4;
  // Empty or oversized pictures skip this check and are refused by allocate, which gives the
  // fitting message. The side limits come before the product, keeping it in range.
  if (!rle && h.width > 0 && h.height > 0 && h.width <= max_side && h.height <= max_side &&
      !b.has(bits_at, ((size_t(h.width) * h.bpp + 31) / 32) * 4 * size_t(h.height)))
    return fail("truncated pixels");
  if (!allocate(out, h.width, h.height, indexed, h.colours)) return false;
  if (indexed && !read_palette(b, h, out)) return false;
  const bool ok = (h.compression == rle8 || h.compression == rle4) ? read_rle(b, bits_at, h, out)
                                                                   : read_rows(b, bits_at, h, out);
  if (!ok) return false;
  if (indexed) expand_indices(out);
  if (icon_image) {
    // The AND mask after the colour bits makes its set pixels transparent,
    // unless a 32-bit image carries alpha of its own.
    const size_t stride = ((size_t(h.width) * h.bpp + 31) / 32) * 4;
    const size_t mask_at = bits_at + stride * size_t(h.height);
    const size_t mask_stride = ((size_t(h.width) + 31) / 32) * 4;
    // read_rows made plain 32-bit pixels opaque, as they have no alpha mask. The fourth byte
    // counts as alpha only if at least one pixel has it non-zero; otherwise the AND mask decides.
    bool own_alpha = false;
    if (h.bpp == 32) {
      for (int64_t y = 0; y < h.height && !own_alpha; ++y)
        for (int64_t x = 0; x < h.width; ++x)
          if (b.u8(bits_at + stride * size_t(y) + size_t(x) * 4 + 3)) own_alpha = true;
      if (own_alpha)
        for (int64_t y = 0; y < h.height; ++y)
          for (int64_t x = 0; x < h.width; ++x) {
            const uint32_t a = b.u8(bits_at + stride * size_t(h.height - 1 - y) + size_t(x) * 4 + 3);
            uint32_t& p = out.pixels[size_t(y) * size_t(h.width) + size_t(x)];
            p = (p & 0xFFFFFF) | a << 24;
          }
    }
    // A mask that does not fit in the data is skipped without an error, and the pixels keep the
    // alpha they have.
    if (!own_alpha && b.has(mask_at, mask_stride * size_t(h.height))) {
      for (int64_t y = 0; y < h.height; ++y)
        for (int64_t x = 0; x < h.width; ++x)
          if ((b.u8(mask_at + mask_stride * size_t(h.height - 1 - y) + size_t(x) / 8) >> (7 - x % 8)) & 1)
            out.pixels[size_t(y) * size_t(h.width) + size_t(x)] &= 0x00FFFFFF;
    }
    // Must follow the changes above, since an earlier has_alpha from expand_indices predates the
    // mask.
    note_alpha(out);
  } else if (h.masks[3]) {
    note_alpha(out);
  }
  return true;
}

}  // namespace

// Offset 0 for the pixels makes decode_dib look for them right after the colour table.
bool decode_packed_dib(const uint8_t* data, size_t size, bool icon_image, image& out) {
  return decode_dib(bytes{data, size}, 0, 0, icon_image, out);
}

bool decode_bmp(const uint8_t* data, size_t size, image& out) {
  const bytes b{data, size};
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return fail("not a BMP file");
  const uint32_t bits_at = b.le32(10);
  // The pixels cannot start before the 14-byte file header and the smallest, 12-byte, picture
  // header.
  if (bits_at < 14 + 12 || bits_at > size) return fail("bad pixel offset");
  return decode_dib(b, 14, bits_at, false, out);
}

}  // namespace imagekit
