// Language-file bitmap records as bitmaps: two colours monochrome, others of
// the screen's kind (with bit-field masks), and records whose sizes pass
// their length refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/windows/lang_bitmaps.h"
#include "platform/tests/window_test_log.h"

namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// A 40-byte header, then `extra` (masks and colours) and `pixels`.
std::vector<uint8_t> packed_bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                   uint32_t colours_used, const std::vector<uint8_t>& extra,
                                   const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> b;
  put32(b, 40);
  put32(b, uint32_t(width));
  put32(b, uint32_t(height));
  put16(b, 1);
  put16(b, bits);
  put32(b, compression);
  put32(b, uint32_t(pixels.size()));
  put32(b, 0);
  put32(b, 0);
  put32(b, colours_used);
  put32(b, 0);
  b.insert(b.end(), extra.begin(), extra.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A record as the language file's reader hands it out (mem_calloc, freed by
// the taker); `length` may claim more or less than the payload.
void* record_of(const std::vector<uint8_t>& payload, uint32_t length) {
  auto* block = static_cast<uint8_t*>(mem_calloc(sizeof(lang_resource_head) + payload.size()));
  auto* head = reinterpret_cast<lang_resource_head*>(block);
  head->kind = LANG_RES_BITMAP;
  head->length = length;
  head->check = 0xBF4C37A1u;
  std::memcpy(block + sizeof(lang_resource_head), payload.data(), payload.size());
  return block;
}

class lang_bitmap_records : public window_test::fixture {
 protected:
  COLORREF pixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
};

TEST_F(lang_bitmap_records, TwoColoursGiveAMonochromeBitmap) {
  // 2 x 2, bottom-up rows: the bottom row 10, the top row 01.
  std::vector<uint8_t> colours = {0, 0, 0, 0, 255, 255, 255, 0};
  std::vector<uint8_t> pixels = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  std::vector<uint8_t> payload = packed_bitmap(2, 2, 1, 0, 0, colours, pixels);
  HBITMAP bitmap = lang_bitmap_from_record(record_of(payload, uint32_t(payload.size())), 0);
  ASSERT_TRUE(bitmap);
  BITMAP info{};
  ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(pixel(bitmap, 0, 1), RGB(255, 255, 255));
  EXPECT_EQ(pixel(bitmap, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(pixel(bitmap, 1, 0), RGB(255, 255, 255));
  DeleteObject(bitmap);
}

TEST_F(lang_bitmap_records, ColourAndBitFieldBitmapsKeepTheirColours) {
  struct colour_case {
    const char* name;
    uint16_t bits;
    uint32_t compression;
    std::vector<uint8_t> extra, pixels;
    COLORREF left, right;
  };
  std::vector<uint8_t> masks_565;
  put32(masks_565, 0xF800);
  put32(masks_565, 0x07E0);
  put32(masks_565, 0x001F);
  const colour_case cases[] = {
      {"4 bits through the colour table", 4, 0,
       std::vector<uint8_t>(16 * 4, 0), {0x12, 0, 0, 0}, RGB(0, 0, 0), RGB(0, 0, 0)},
      {"24 bits", 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0}, RGB(255, 0, 0), RGB(0, 255, 0)},
      {"16 bits, 5-6-5 masks", 16, 3, masks_565, {0x00, 0xF8, 0x1F, 0x00}, RGB(255, 0, 0), RGB(0, 0, 255)},
  };
  for (colour_case c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bits == 4) {
      // Entry 1 red, entry 2 blue (blue, green, red, 0).
      c.extra[4 + 2] = 255;
      c.extra[8 + 0] = 255;
      c.left = RGB(255, 0, 0);
      c.right = RGB(0, 0, 255);
    }
    std::vector<uint8_t> payload = packed_bitmap(2, 1, c.bits, c.compression, 0, c.extra, c.pixels);
    HBITMAP bitmap = lang_bitmap_from_record(record_of(payload, uint32_t(payload.size())), 0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixel(bitmap, 0, 0), c.left);
    EXPECT_EQ(pixel(bitmap, 1, 0), c.right);
    DeleteObject(bitmap);
  }
}

TEST_F(lang_bitmap_records, SizesPastTheRecordAreRefused) {
  std::vector<uint8_t> colours = {0, 0, 0, 0, 255, 255, 255, 0};
  std::vector<uint8_t> pixels = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  std::vector<uint8_t> payload = packed_bitmap(2, 2, 1, 0, 0, colours, pixels);
  // The record claims one byte less than its pixels need.
  EXPECT_FALSE(lang_bitmap_from_record(record_of(payload, uint32_t(payload.size() - 1)), 0));
  // A height far beyond the pixels.
  std::vector<uint8_t> tall = packed_bitmap(2, 100000, 1, 0, 0, colours, pixels);
  EXPECT_FALSE(lang_bitmap_from_record(record_of(tall, uint32_t(tall.size())), 0));
  // More colours than the bit count holds.
  std::vector<uint8_t> many = packed_bitmap(2, 2, 1, 0, 3, colours, pixels);
  EXPECT_FALSE(lang_bitmap_from_record(record_of(many, uint32_t(many.size())), 0));
}

}  // namespace

TEST_F(lang_bitmap_records, FontSetUpKeepsItsFourBitmapsUntilTheClassesGo) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
  free_font_bitmaps();
  // Font set-up also resets the font records: they are put back after.
  font_desc fonts[SETTINGS_FONT_COUNT];
  std::memcpy(fonts, engine_settings.fonts, sizeof fonts);
  const int32_t polarity = engine_settings.polarity_offset[0];
  const int32_t arrowhead[2] = {engine_settings.arrowhead_size[0], engine_settings.arrowhead_size[1]};
  set_default_fonts();
  for (int number : {9, 10, 25, 27}) {
    HBITMAP kept = font_bitmap(number);
    ASSERT_TRUE(kept) << number;
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(kept, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 8) << number;
    EXPECT_EQ(info.bmHeight, 8) << number;
    EXPECT_EQ(info.bmBitsPixel, 1) << number;
  }
  // The check mark's tip (top right) is drawn, its inside corner is not.
  EXPECT_EQ(pixel(font_bitmap(9), 7, 1), RGB(0, 0, 0));
  EXPECT_EQ(pixel(font_bitmap(9), 0, 0), RGB(255, 255, 255));
  // A second set-up keeps the same bitmaps; other numbers are not kept.
  HBITMAP arrow = font_bitmap(10);
  set_default_fonts();
  EXPECT_EQ(font_bitmap(10), arrow);
  EXPECT_EQ(font_bitmap(12), nullptr);
  free_font_bitmaps();
  EXPECT_EQ(font_bitmap(10), nullptr);
  std::memcpy(engine_settings.fonts, fonts, sizeof fonts);
  engine_settings.polarity_offset[0] = polarity;
  engine_settings.arrowhead_size[0] = arrowhead[0];
  engine_settings.arrowhead_size[1] = arrowhead[1];
  lang_file_load(1, nullptr);
}
