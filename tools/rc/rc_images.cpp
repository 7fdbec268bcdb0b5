// Pixel pictures of the resource sources as DIBs, .ico and .cur files:
// 32-bit colour rows bottom-up, and for icons and cursors the 1-bit AND mask
// (set where the picture is transparent).
#include "tools/rc/rc_source.h"

namespace rc {

namespace {

void u16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void u32(std::vector<uint8_t>& b, uint32_t v) { u16(b, v & 0xFFFF), u16(b, v >> 16); }

void info_header(std::vector<uint8_t>& b, int width, int height) {
  u32(b, 40);
  u32(b, uint32_t(width));
  u32(b, uint32_t(height));
  u16(b, 1);   // planes
  u16(b, 32);  // bits per pixel
  u32(b, 0);   // BI_RGB
  u32(b, 0), u32(b, 2835), u32(b, 2835), u32(b, 0), u32(b, 0);
}

int64_t colour_at(const picture& p, int x, int y) { return p.palette.at(p.rows[size_t(y)][size_t(x)]); }

void colour_rows(std::vector<uint8_t>& b, const picture& p) {
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      int64_t c = colour_at(p, x, y);
      uint32_t rgb = c < 0 ? 0 : uint32_t(c);
      b.push_back(uint8_t(rgb)), b.push_back(uint8_t(rgb >> 8)), b.push_back(uint8_t(rgb >> 16));
      b.push_back(c < 0 ? 0 : 0xFF);
    }
}

}  // namespace

std::vector<uint8_t> picture_dib(const picture& p) {
  std::vector<uint8_t> b;
  info_header(b, p.width, p.height);
  colour_rows(b, p);
  return b;
}

std::vector<uint8_t> picture_icon_file(const picture& p, bool cursor) {
  std::vector<uint8_t> image;
  info_header(image, p.width, p.height * 2);  // colour and mask, as icon images are
  colour_rows(image, p);
  const size_t mask_stride = size_t((p.width + 31) / 32 * 4);
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(mask_stride, 0);
    for (int x = 0; x < p.width; ++x)
      if (colour_at(p, x, y) < 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    image.insert(image.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> b;
  u16(b, 0);
  u16(b, cursor ? 2 : 1);
  u16(b, 1);  // one image
  b.push_back(uint8_t(p.width == 256 ? 0 : p.width));
  b.push_back(uint8_t(p.height == 256 ? 0 : p.height));
  b.push_back(0), b.push_back(0);
  u16(b, cursor ? uint32_t(p.hot_x) : 1);   // planes, or the hotspot's x
  u16(b, cursor ? uint32_t(p.hot_y) : 32);  // bits, or the hotspot's y
  u32(b, uint32_t(image.size()));
  u32(b, 6 + 16);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

}  // namespace rc
