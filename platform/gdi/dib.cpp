/*
 * Checks bitmap headers and converts pixel rows between packed DIB formats and 32-bit ARGB. A
 * dib_format comes from read_dib_format for a caller's header or from section_format for an
 * existing section; decode_row and encode_row rely on its width, stride, masks and colours without
 * checking them again. For DIB sections, dib_to_surface and surface_to_dib carry the whole image
 * between the section's bits and its cairo surface. Both maintain `synced`, a copy of the bits
 * last known to agree with the surface, which lets unchanged bits skip decoding.
 */
#include "platform/gdi/dib.h"

#include <cstring>

#include "platform/gdi/pixels.h"

namespace gdi {
namespace {

// Position of the lowest set bit: 0x03E0 gives 5. Zero returns early because the loop would never
// end on it.
int mask_shift(DWORD m) {
  if (!m) return 0;
  int s = 0;
  while (!(m & 1)) {
    m >>= 1;
    ++s;
  }
  return s;
}
// Length of the run of ones that starts at the lowest set bit: 0x03E0 becomes 0x1F and gives 5.
// Counting stops at the first gap.
int mask_bits(DWORD m) {
  m >>= mask_shift(m);
  int n = 0;
  while (m & 1) {
    m >>= 1;
    ++n;
  }
  return n;
}
// A channel value scaled to 8 bits.
uint32_t channel(uint32_t v, DWORD m) {
  if (!m) return 0;
  const int bits = mask_bits(m);
  uint32_t c = (v & m) >> mask_shift(m);
  if (bits >= 8) return c >> (bits - 8);
  const uint32_t max = (1u << bits) - 1;
  // Rounds to nearest so that the largest value reaches 255. For 5 bits, 31 gives 255 and 16 gives
  // (4080 + 15) / 31 = 132.
  return (c * 255 + max / 2) / max;
}
uint32_t unchannel(uint32_t c8, DWORD m) {
  if (!m) return 0;
  const int bits = mask_bits(m);
  // Reverse of channel, keeping the high bits without rounding: 132 in 5 bits is 132 >> 3 = 16,
  // the value it came from.
  uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
  return (v << mask_shift(m)) & m;
}

uint32_t quad_pixel(const RGBQUAD& q) { return 0xFF000000 | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue; }

// Index of the exact colour, else of the nearest by squared distance.
int nearest_index(const std::vector<RGBQUAD>& table, uint32_t px) {
  const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075. Equal distances
  // keep the lower index, and an empty table gives 0.
  int best = 0, best_d = 1 << 30;
  for (size_t i = 0; i < table.size(); ++i) {
    const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace

// The caller must provide readable memory behind the header for the masks and, when asked for, the
// colours. On false, f may be partly filled.
bool read_dib_format(const BITMAPINFO* info, bool with_colours, dib_format& f) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return false;
  // INT32_MIN has no positive counterpart, so it is refused before the height is negated below.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  f.width = h.biWidth;
  f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.top_down = h.biHeight < 0;
  // Sides within their limit can still make too many pixels: 32767 by 32767 is over a thousand
  // million, against a limit of 134217728.
  if (f.width > max_bitmap_side || f.height > max_bitmap_side || int64_t(f.width) * f.height > max_bitmap_pixels)
    return false;
  f.bpp = h.biBitCount;
  f.compression = h.biCompression;
  switch (f.bpp) {
    case 1: case 4: case 8: case 24:
      if (f.compression != BI_RGB) return false;
      break;
    case 16: case 32:
      if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) return false;
      break;
    default:
      return false;
  }
  // Rounds the row up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, so (120 + 31) / 32
  // = 4 units or 16 bytes.
  f.stride = ((size_t(f.width) * size_t(f.bpp) + 31) / 32) * 4;
  // Uses the header's own size, so that longer headers are stepped over as well.
  const uint8_t* after = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  if (f.compression == BI_BITFIELDS) {
    std::memcpy(f.masks, after, sizeof f.masks);
    if (!f.masks[0] || !f.masks[1] || !f.masks[2]) return false;
    after += sizeof f.masks;
  }
  f.colours.clear();
  if (f.bpp <= 8) {
    const DWORD full = 1u << f.bpp;
    // A count of zero stands for a full table, such as 16 entries at 4 bits.
    DWORD n = h.biClrUsed ? h.biClrUsed : full;
    if (n > full) return false;
    if (with_colours) {
      f.colours.resize(n);
      std::memcpy(f.colours.data(), after, n * sizeof(RGBQUAD));
      // Fills up with black so that each index a row can hold has an entry: 10 colours at 4 bits
      // leave 10 to 15 black.
      f.colours.resize(full, RGBQUAD{0, 0, 0, 0});
    }
  }
  return true;
}

void effective_masks(const dib_format& f, DWORD out[3]) {
  if (f.compression == BI_BITFIELDS) {
    std::memcpy(out, f.masks, sizeof f.masks);
  } else if (f.bpp == 16) {
    out[0] = 0x7C00, out[1] = 0x03E0, out[2] = 0x001F;
  } else {
    out[0] = 0xFF0000, out[1] = 0x00FF00, out[2] = 0x0000FF;
  }
}

void decode_row(const dib_format& f, const uint8_t* row, uint32_t* out) {
  switch (f.bpp) {
    case 1: case 4: case 8: {
      const int per_byte = 8 / f.bpp;
      const uint32_t m = (1u << f.bpp) - 1;
      for (int x = 0; x < f.width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - f.bpp * (x % per_byte + 1);
        const uint32_t idx = (row[x / per_byte] >> shift) & m;
        // A format read without its colours has an empty table, and its pixels come out black.
        out[x] = idx < f.colours.size() ? quad_pixel(f.colours[idx]) : black_pixel;
      }
      break;
    }
    case 24:
      for (int x = 0; x < f.width; ++x)
        out[x] = 0xFF000000 | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
      break;
    case 16: case 32: {
      DWORD m[3];
      effective_masks(f, m);
      for (int x = 0; x < f.width; ++x) {
        uint32_t v;
        if (f.bpp == 16) v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        else std::memcpy(&v, row + 4 * x, 4);
        out[x] = 0xFF000000 | channel(v, m[0]) << 16 | channel(v, m[1]) << 8 | channel(v, m[2]);
      }
      break;
    }
  }
}

void encode_row(const dib_format& f, const uint32_t* in, uint8_t* row) {
  // The indexed depths OR their pixels into the row, so old bits must go first. It also leaves the
  // padding bytes zero.
  std::memset(row, 0, f.stride);
  switch (f.bpp) {
    case 1: case 4: case 8: {
      const int per_byte = 8 / f.bpp;
      for (int x = 0; x < f.width; ++x) {
        const int shift = 8 - f.bpp * (x % per_byte + 1);
        row[x / per_byte] |= uint8_t(nearest_index(f.colours, in[x]) << shift);
      }
      break;
    }
    case 24:
      for (int x = 0; x < f.width; ++x) {
        row[3 * x] = uint8_t(in[x]);
        row[3 * x + 1] = uint8_t(in[x] >> 8);
        row[3 * x + 2] = uint8_t(in[x] >> 16);
      }
      break;
    case 16: case 32: {
      DWORD m[3];
      effective_masks(f, m);
      for (int x = 0; x < f.width; ++x) {
        const uint32_t v = unchannel((in[x] >> 16) & 0xFF, m[0]) | unchannel((in[x] >> 8) & 0xFF, m[1]) |
                           unchannel(in[x] & 0xFF, m[2]);
        if (f.bpp == 16) {
          row[2 * x] = uint8_t(v);
          row[2 * x + 1] = uint8_t(v >> 8);
        } else {
          std::memcpy(row + 4 * x, &v, 4);
        }
      }
      break;
    }
  }
}

dib_format section_format(const bitmap& b) {
  dib_format f;
  f.width = b.width;
  f.height = b.height;
  f.top_down = b.top_down;
  f.bpp = b.header.biBitCount;
  f.compression = b.header.biCompression;
  std::memcpy(f.masks, b.masks, sizeof f.masks);
  f.colours = b.colours;
  // Must be the same formula as in read_dib_format, because row_offset uses the stride to find
  // rows in the section's bits.
  f.stride = ((size_t(f.width) * size_t(f.bpp) + 31) / 32) * 4;
  return f;
}

void dib_to_surface(bitmap& b) {
  if (!b.dib_section || !b.surface) return;
  // Unchanged bits need no decoding (a compare is far cheaper).
  if (b.synced.size() == b.bits.size() && b.bits == b.synced) return;
  const dib_format f = section_format(b);
  // Cairo needs a flush before its pixels are touched directly and a mark_dirty after they are
  // changed.
  cairo_surface_flush(b.surface);
  uint8_t* data = cairo_image_surface_get_data(b.surface);
  const int stride = cairo_image_surface_get_stride(b.surface);
  for (int y = 0; y < f.height; ++y)
    decode_row(f, b.bits.data() + f.row_offset(y), reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)));
  cairo_surface_mark_dirty(b.surface);
  b.synced = b.bits;
}

// Overwrites the section's bits from the surface, so changes made to the bits must have gone
// through dib_to_surface first or they are lost.
void surface_to_dib(bitmap& b) {
  if (!b.dib_section || !b.surface) return;
  const dib_format f = section_format(b);
  cairo_surface_flush(b.surface);
  const uint8_t* data = cairo_image_surface_get_data(b.surface);
  const int stride = cairo_image_surface_get_stride(b.surface);
  for (int y = 0; y < f.height; ++y)
    encode_row(f, reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)), b.bits.data() + f.row_offset(y));
  // At 24 and 32 bits the bits hold every surface colour exactly; at the
  // other depths they may not, so decode again next time and both agree.
  if (f.bpp >= 24) b.synced = b.bits;
  else b.synced.clear();
}

}  // namespace gdi
