// Packed DIBs and .ico/.cur files in resource bytes (see packed_dib.h).
#include "platform/gdi/packed_dib.h"

#include <cstdlib>
#include <cstring>

namespace gdi {

namespace {

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

}  // namespace

// `out` counts only when this returns true: its format is already filled when the last size check
// fails.
bool read_packed_dib(const uint8_t* data, size_t size, bool icon_image, packed_dib& out) {
  if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
  const uint32_t header_size = le32(data);
  if (header_size < sizeof(BITMAPINFOHEADER) || header_size > 124 || header_size > size) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (icon_image) {
    // A stored height of 64 becomes 32 here; zero, negative and odd heights are refused, as they
    // give no two equal halves.
    if (h.biHeight <= 0 || h.biHeight % 2) return false;
    h.biHeight /= 2;
  }
  // The copy drops a longer header's extra fields, so its size must say 40 for the masks and
  // colours to be found at `tail`.
  h.biSize = sizeof(BITMAPINFOHEADER);
  // Our own BITMAPINFO: the 40-byte header, the masks, the colours.
  std::vector<uint32_t> info(sizeof(BITMAPINFOHEADER) / 4 + 3 + 256, 0);
  std::memcpy(info.data(), &h, sizeof h);
  uint8_t* tail = reinterpret_cast<uint8_t*>(info.data()) + sizeof h;
  size_t after = header_size;
  if (h.biCompression == BI_BITFIELDS) {
    // A header of 52 bytes or more holds the masks itself, at offset 40; a shorter one has them
    // behind it, and only then must `after` skip them.
    const size_t masks_at = header_size >= 52 ? sizeof(BITMAPINFOHEADER) : after;
    if (masks_at + 12 > size) return false;
    std::memcpy(tail, data + masks_at, 12);
    tail += 12;
    if (header_size < 52) after += 12;
  }
  // Zero in biClrUsed means a full table: 4 bits a pixel give 16 entries, 64 bytes.
  const size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount)) : 0;
  if (colours > 256 || after + colours * 4 > size) return false;
  std::memcpy(tail, data + after, colours * 4);
  after += colours * 4;
  if (!read_dib_format(reinterpret_cast<const BITMAPINFO*>(info.data()), true, out.format)) return false;
  const dib_format& f = out.format;
  // `after` is at most `size` by the check above, so the subtraction cannot wrap.
  if (f.image_size() > size - after) return false;
  out.pixels.assign(size_t(f.width) * size_t(f.height), 0);
  for (int y = 0; y < f.height; ++y) {
    decode_row(f, data + after + f.row_offset(y), out.pixels.data() + size_t(y) * size_t(f.width));
    for (int x = 0; x < f.width; ++x) out.pixels[size_t(y) * size_t(f.width) + size_t(x)] &= 0xFFFFFF;
  }
  out.end = after + f.image_size();
  return true;
}

}  // namespace gdi
