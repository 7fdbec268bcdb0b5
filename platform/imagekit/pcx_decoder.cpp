// PCX pictures: 1 bit (one plane, or four planes of 16 colours), 4 and 8
// bits with a colour table, and 24 bits in three planes; run-length encoded
// or plain.
#include "platform/imagekit/image_support.h"

namespace imagekit {

// Checks the header, loads the colour table, then unpacks one scan line of all planes at a time
// and turns it into indices or direct pixels. Indexed pictures get their pixels from
// expand_indices at the end.
bool decode_pcx(const uint8_t* data, size_t size, image& out) {
  const bytes b{data, size};
  if (size < 128 || b.u8(0) != 0x0A || b.u8(2) > 1) return fail("not a PCX picture");
  const uint32_t bits = b.u8(3), planes = b.u8(65);
  // The header holds the first and last column, both included: 5 to 14 is 10 pixels. Signed 64-bit
  // arithmetic lets reversed corners come out as zero or less, which is refused below.
  const int64_t width = int64_t(b.le16(8)) - int64_t(b.le16(4)) + 1;
  const int64_t height = int64_t(b.le16(10)) - int64_t(b.le16(6)) + 1;
  const size_t line = b.le16(66);
  const bool mono = bits == 1 && planes == 1, ega = bits == 1 && planes == 4, nibble = bits == 4 && planes == 1;
  const bool vga = bits == 8 && planes == 1, truecolour = bits == 8 && (planes == 3 || planes == 4);
  if (!mono && !ega && !nibble && !vga && !truecolour) return fail("unsupported PCX layout");
  if (width <= 0 || height <= 0) return fail("empty picture");
  // `line` is the bytes per plane and row. Ten 4-bit pixels need 40 bits, so 6 passes, 4 is too
  // short and 5 is odd. The pixel loop relies on this to stay inside `row`.
  if (line == 0 || line * 8 < size_t(width) * bits || line % 2) return fail("bad line length");
  if (!allocate(out, width, height, !truecolour, vga ? 256 : 16)) return false;
  if (mono) {
    out.palette = {0xFF000000, 0xFFFFFFFF};
  } else if (ega || nibble) {
    for (size_t i = 0; i < 16; ++i) out.palette[i] = argb(0xFF, b.u8(16 + 3 * i), b.u8(17 + 3 * i), b.u8(18 + 3 * i));
  } else if (vga) {
    // The 256-colour table is the last 768 bytes, with a 0x0C marker just before it.
    if (size < 128 + 769 || b.u8(size - 769) != 0x0C) return fail("missing colour table");
    for (size_t i = 0; i < 256; ++i) {
      const size_t at = size - 768 + 3 * i;
      out.palette[i] = argb(0xFF, b.u8(at), b.u8(at + 1), b.u8(at + 2));
    }
  }
  const size_t row_bytes = line * planes;
  std::vector<uint8_t> row(row_bytes);
  size_t at = 128;
  const bool rle = b.u8(2) == 1;
  for (int64_t y = 0; y < height; ++y) {
    // Runs may carry on from one line to the next: the decoder keeps going.
    size_t n = 0;
    while (n < row_bytes) {
      if (!b.has(at, 1)) return fail("truncated pixels");
      uint32_t v = b.u8(at++), count = 1;
      if (rle && (v & 0xC0) == 0xC0) {
        // The low six bits are the run length, up to 63: 0xC5 0x07 gives five bytes of 7. A
        // literal of 0xC0 or more must therefore be stored as a run.
        count = v & 0x3F;
        if (!b.has(at, 1)) return fail("truncated run");
        v = b.u8(at++);
      }
      for (uint32_t i = 0; i < count && n < row_bytes; ++i) row[n++] = uint8_t(v);
    }
    const size_t o = size_t(y) * size_t(width);
    for (int64_t x = 0; x < width; ++x) {
      const size_t i = o + size_t(x);
      if (mono) {
        out.indices[i] = (row[size_t(x) / 8] >> (7 - x % 8)) & 1;
      } else if (ega) {
        uint8_t v = 0;
        // Plane p supplies bit p of the index: set bits in planes 0 and 2 give index 5.
        for (uint32_t p = 0; p < 4; ++p) v |= uint8_t(((row[p * line + size_t(x) / 8] >> (7 - x % 8)) & 1) << p);
        out.indices[i] = v;
      } else if (nibble) {
        out.indices[i] = (row[size_t(x) / 2] >> (x % 2 ? 0 : 4)) & 15;
      } else if (vga) {
        out.indices[i] = row[size_t(x)];
      } else {
        const uint32_t a = planes == 4 ? row[3 * line + size_t(x)] : 0xFF;
        out.pixels[i] = argb(a, row[size_t(x)], row[line + size_t(x)], row[2 * line + size_t(x)]);
      }
    }
  }
  if (truecolour) note_alpha(out);
  else expand_indices(out);
  return true;
}

}  // namespace imagekit
