// Device-independent bitmaps: every depth decoded, bottom-up and top-down,
// bit fields, odd widths; DIB sections kept in step with drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/tests/gdi_canvas.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"

using gdi_test::canvas;

namespace {

// A BITMAPINFO with room for masks and a 256-entry colour table.
struct dib_info {
  BITMAPINFOHEADER header{};
  // Must directly follow the header, because get() passes the whole object off as a BITMAPINFO.
  // The 259 words are three masks and 256 colours.
  uint32_t extra[259] = {};
  dib_info(int w, int h, int bpp, DWORD compression = BI_RGB) {
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = WORD(bpp);
    header.biCompression = compression;
  }
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
  // With BI_BITFIELDS the three masks come first, so the colour table begins 12 bytes later.
  RGBQUAD* colours() { return reinterpret_cast<RGBQUAD*>(extra + (header.biCompression == BI_BITFIELDS ? 3 : 0)); }
};

struct decode_case {
  const char* what;
  // A negative height means the rows are stored top-down, a positive one bottom-up.
  int bpp, width, height;
  DWORD compression;
  std::vector<uint8_t> bits;  // rows in storage order, 4-byte aligned
  std::vector<COLORREF> table;
  // Red, green, blue, in the order they follow the header; used for BI_BITFIELDS only.
  DWORD masks[3];
  std::vector<COLORREF> want;  // top row first
};

}  // namespace

TEST(GdiDib, DecodeTable) {
  const COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255), K = RGB(0, 0, 0), W = RGB(255, 255, 255);
  // In the 1 bpp case 0xA0 starts with bits 101, which pick B, R, B for the bottom row, and 0x40
  // starts with 010, which gives R, B, R on top. 16-bit pixels are little-endian: 00 7C is 0x7C00,
  // the five red bits. The 0x77 in the plain 32-bit case is the unused fourth byte and must not
  // affect the colour.
  const decode_case cases[] = {
      // 1 bpp, 3 wide, bottom-up: the first stored row is the bottom one.
      {"1bpp", 1, 3, 2, BI_RGB, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, {R, B}, {}, {R, B, R, B, R, B}},
      {"4bpp odd width", 4, 3, 1, BI_RGB, {0x12, 0x00, 0, 0}, {K, R, G}, {}, {R, G, K}},
      {"8bpp top-down", 8, 2, -2, BI_RGB, {0, 1, 0, 0, 2, 2, 0, 0}, {W, G, B}, {}, {W, G, B, B}},
      {"24bpp odd width", 24, 1, 2, BI_RGB, {0, 0, 255, 0, 255, 0, 0, 0}, {}, {}, {B, R}},
      {"16bpp 5-5-5", 16, 2, 1, BI_RGB, {0x00, 0x7C, 0x1F, 0x00}, {}, {}, {R, B}},
      {"16bpp 5-6-5 fields", 16, 2, 1, BI_BITFIELDS, {0xE0, 0x07, 0x00, 0xF8}, {}, {0xF800, 0x07E0, 0x001F}, {G, R}},
      {"32bpp", 32, 2, 1, BI_RGB, {0x30, 0x20, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0x77}, {}, {}, {RGB(0x10, 0x20, 0x30), W}},
      {"32bpp fields", 32, 1, 1, BI_BITFIELDS, {0x00, 0x00, 0xFF, 0x00}, {}, {0x000000FF, 0x0000FF00, 0x00FF0000},
       {B}},
  };
  for (const decode_case& k : cases) {
    dib_info info(k.width, k.height, k.bpp, k.compression);
    if (k.compression == BI_BITFIELDS) std::memcpy(info.extra, k.masks, sizeof k.masks);
    // Colours are rebuilt channel by channel because an RGBQUAD stores blue first while a COLORREF
    // keeps red in its lowest byte.
    for (size_t i = 0; i < k.table.size(); ++i)
      info.colours()[i] = RGBQUAD{GetBValue(k.table[i]), GetGValue(k.table[i]), GetRValue(k.table[i]), 0};
    // A zero count would mean a full table for the depth, 16 entries at 4 bpp, so the shorter
    // tables state their size.
    if (!k.table.empty()) info.header.biClrUsed = DWORD(k.table.size());
    // The row count and the canvas need a positive height; the sign stays in the header to give
    // the row order.
    const int h = std::abs(k.height);
    canvas c(k.width, h);
    ASSERT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, UINT(h), k.bits.data(), info.get(), DIB_RGB_COLORS), h) << k.what;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < k.width; ++x)
        EXPECT_EQ(c.at(x, y), k.want[size_t(y * k.width + x)]) << k.what << " at " << x << "," << y;
  }
}

TEST(GdiDib, BadHeadersAreRefused) {
  canvas c(2, 2);
  uint8_t bits[64] = {};
  struct bad {
    const char* what;
    int w, h, bpp;
    DWORD compression, used;
  };
  // Each row breaks one rule of the header. For example, 1 bpp can index two colours, so a table
  // of three is refused.
  const bad cases[] = {
      {"zero width", 0, 2, 32, BI_RGB, 0},      {"zero height", 2, 0, 32, BI_RGB, 0},
      {"odd depth", 2, 2, 12, BI_RGB, 0},       {"fields at 24", 2, 2, 24, BI_BITFIELDS, 0},
      {"too many colours", 2, 2, 1, BI_RGB, 3}, {"huge", 40000, 2, 32, BI_RGB, 0},
      {"run-length", 2, 2, 8, 1, 0},
  };
  for (const bad& k : cases) {
    dib_info info(k.w, k.h, k.bpp, k.compression);
    info.header.biClrUsed = k.used;
    EXPECT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, 2, bits, info.get(), DIB_RGB_COLORS), 0) << k.what;
    // Every bad header is also tried as a section, which must return no bitmap and hand out no
    // pointer to bits.
    void* p = nullptr;
    EXPECT_FALSE(CreateDIBSection(c.dc(), info.get(), DIB_RGB_COLORS, &p, nullptr, 0)) << k.what;
    EXPECT_EQ(p, nullptr);
  }
  // Masks of zero are refused too.
  dib_info fields(2, 2, 32, BI_BITFIELDS);
  // The masks are still the zeros that dib_info starts with, so no channel has any bits.
  EXPECT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, 2, bits, fields.get(), DIB_RGB_COLORS), 0);
}

TEST(GdiDib, GetDIBitsTo32BitsBottomUp) {
  canvas c(3, 2);
  SetPixel(c.dc(), 0, 0, RGB(1, 2, 3));
  SetPixel(c.dc(), 2, 1, RGB(4, 5, 6));
  dib_info info(0, 0, 0);
  // Asking with no depth describes the bitmap.
  ASSERT_NE(GetDIBits(c.dc(), c.bitmap(), 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.header.biWidth, 3);
  EXPECT_EQ(info.header.biHeight, 2);
  EXPECT_EQ(info.header.biBitCount, 32);
  info.header.biBitCount = 32;
  uint32_t px[6] = {};
  // The height filled in by the query is positive, so rows come bottom first: (2,1) lands in px[2]
  // and (0,0) in px[3]. Each word is 0x00RRGGBB, the reverse of a COLORREF, so RGB(1, 2, 3) reads
  // as 0x00010203.
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, px, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(px[0], 0x00FFFFFFu);  // bottom row first
  EXPECT_EQ(px[2], 0x00040506u);
  EXPECT_EQ(px[3], 0x00010203u);
}

TEST(GdiDib, SectionBitsFollowDrawingAndDrawingFollowsBits) {
  for (int bpp : {1, 8, 24, 32}) {
    // The negative height puts the top row at the start of the bits, so row 0 needs no offset
    // below.
    dib_info info(4, -2, bpp);
    if (bpp <= 8) {
      info.colours()[0] = RGBQUAD{0, 0, 0, 0};
      info.colours()[1] = RGBQUAD{255, 255, 255, 0};
      info.header.biClrUsed = 2;
    }
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(HDC{}, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bm) << bpp;
    ASSERT_TRUE(bits);
    HDC dc = CreateCompatibleDC(HDC{});
    HGDIOBJ old = SelectObject(dc, bm);
    // Drawing reaches the bits...
    SetPixel(dc, 1, 0, RGB(255, 255, 255));
    const uint8_t* row = static_cast<const uint8_t*>(bits);
    // Pixel 1 is the second-highest bit at 1 bpp, byte 1 at 8 bpp, and starts at byte 3 or 4 at 24
    // or 32 bpp. Indexed depths store the entry number of white, 1, and not a colour.
    switch (bpp) {
      case 1: EXPECT_EQ(row[0], 0x40); break;
      case 8: EXPECT_EQ(row[1], 1); break;
      case 24: EXPECT_EQ(row[3], 0xFF); break;
      case 32: EXPECT_EQ(row[4], 0xFF); break;
    }
    // ...and bits written by hand reach drawing (second row, first pixel).
    const size_t stride = ((size_t(4) * size_t(bpp) + 31) / 32) * 4;
    // Rows are padded to whole 32-bit words, so four pixels take 4, 4, 12 and 16 bytes at the four
    // depths.
    uint8_t* second = static_cast<uint8_t*>(bits) + stride;
    if (bpp == 1) second[0] = 0x80;
    else if (bpp == 8) second[0] = 1;
    else std::memset(second, 0xFF, size_t(bpp / 8));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 255, 255)) << bpp;
    // The neighbour was never written and stays black, which shows that only one pixel was
    // changed.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0)) << bpp;
    if (bpp <= 8) {
      RGBQUAD table[4] = {};
      // Four entries are asked for. A 1 bpp table has just two, while the 8 bpp one returns all
      // four even though the header named only two colours.
      EXPECT_EQ(GetDIBColorTable(dc, 0, 4, table), bpp == 1 ? 2u : 4u);
      EXPECT_EQ(table[1].rgbRed, 255);
    }
    BITMAP b{};
    GetObjectW(bm, sizeof b, &b);
    EXPECT_EQ(b.bmBits, bits);
    EXPECT_EQ(b.bmBitsPixel, bpp);
    // The bitmap is taken out of the context before either is deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

TEST(GdiDib, StretchDIBitsCountsSourceRowsFromTheBottom) {
  // 1x3 bottom-up: stored rows are bottom (red), middle (green), top (blue).
  dib_info info(1, 3, 24);
  // Each row is one pixel in blue, green, red order plus a padding byte.
  const uint8_t bits[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  canvas c(1, 2);
  // Source rows 0..1 counted from the bottom: red and green, top-down on
  // screen that is green above red.
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 1, 2, 0, 0, 1, 2, bits, info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.at(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.at(0, 1), RGB(255, 0, 0));
}

TEST(GdiDib, PatternBrushFromAMonochromeBitmapTakesTheContextColours) {
  // 8x8, one white pixel at the top-left of each cell (WORD-aligned rows).
  uint8_t rows[16] = {};
  // The highest bit of a row's first byte is its leftmost pixel. Eight rows of two bytes fill the
  // array.
  rows[0] = 0x80;
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH b = CreatePatternBrush(mono);
  // The bitmap goes before the brush is used, so the brush must hold its own copy of the pattern.
  DeleteObject(mono);
  canvas c(8, 2);
  // Clear bits take the text colour and set bits the background colour, so the one set pixel comes
  // out blue and the rest red.
  SetTextColor(c.dc(), RGB(255, 0, 0));
  SetBkColor(c.dc(), RGB(0, 0, 255));
  RECT r{0, 0, 8, 2};
  FillRect(c.dc(), &r, b);
  DeleteObject(b);
  EXPECT_EQ(c.picture()[0], "brrrrrrr");
  EXPECT_EQ(c.picture()[1], "rrrrrrrr");
}

namespace {

// A .bmp file: 2x2 at 24 bits, bottom row blue-red, top row white-green.
std::string bmp_file() {
  std::string f = "BM";
  // Both helpers append a value as it lies in memory, which matches the little-endian file format
  // only on a little-endian machine.
  auto u32 = [&](uint32_t v) { f.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.append(reinterpret_cast<const char*>(&v), 2); };
  // The file is 70 bytes in all: a 14-byte file header, a 40-byte info header and 16 bytes of
  // pixels, which therefore start at offset 54.
  u32(14 + 40 + 16);
  u32(0);
  u32(14 + 40);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  // The six zeros are the compression (none), image size, two resolutions and two colour counts.
  for (int i = 0; i < 6; ++i) u32(0);
  // Two pixels take six bytes, padded to eight per row.
  const uint8_t rows[16] = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0};
  f.append(reinterpret_cast<const char*>(rows), 16);
  return f;
}

}  // namespace

TEST(GdiDib, LoadImageReadsBmpFilesAndRefusesBadOnes) {
  delvo_test::temp_dir dir;
  dir.write("Pic.bmp", bmp_file());
  // The name is matched without regard to case, as Windows paths are.
  const std::u16string name = plat_utf8_to_utf16(dir.file("PIC.BMP"));
  HBITMAP bm = (HBITMAP)LoadImageW(HINSTANCE{}, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_TRUE(bm);
  HDC dc = CreateCompatibleDC(HDC{});
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  struct bad_file {
    const char* what;
    std::string bytes;
  };
  std::string truncated = bmp_file();
  // Only the last padding byte is lost, no pixel, yet the file must still be refused.
  truncated.resize(truncated.size() - 1);
  std::string magic = bmp_file();
  magic[0] = 'X';
  std::string offset = bmp_file();
  // Byte 10 is the low byte of the pixel offset. It goes from 54 to 200, past the end of the
  // 70-byte file.
  offset[10] = char(200);
  std::string colours = bmp_file();
  // Byte 28 is the bit depth. At 8 bits with a colour count of zero, a table of 256 entries is
  // implied, 1024 bytes that the file cannot hold.
  colours[14 + 14] = 8;  // 8 bits: a colour table that is not there
  const bad_file cases[] = {{"empty", ""},          {"truncated", truncated}, {"magic", magic},
                            {"offset", offset},     {"colours", colours}};
  for (const bad_file& k : cases) {
    dir.write("bad.bmp", k.bytes);
    const std::u16string bad = plat_utf8_to_utf16(dir.file("bad.bmp"));
    EXPECT_FALSE(LoadImageW(HINSTANCE{}, bad.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)) << k.what;
  }
  const std::u16string missing = plat_utf8_to_utf16(dir.file("missing.bmp"));
  EXPECT_FALSE(LoadImageW(HINSTANCE{}, missing.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

TEST(GdiDib, CreateDIBitmapIsCompatibleWithItsContext) {
  dib_info info(2, 1, 24);
  const uint8_t bits[] = {0, 0, 255, 255, 255, 255, 0, 0};  // red, white
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC fresh = CreateCompatibleDC(HDC{});
  // The same 24-bit source goes to both calls; the depth of the result follows the context passed
  // in.
  HBITMAP colour = CreateDIBitmap(screen, &info.header, CBM_INIT, bits, info.get(), DIB_RGB_COLORS);
  HBITMAP mono = CreateDIBitmap(fresh, &info.header, CBM_INIT, bits, info.get(), DIB_RGB_COLORS);
  BITMAP b{};
  GetObjectW(colour, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 32);
  GetObjectW(mono, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 1);  // a fresh memory context is monochrome
  HGDIOBJ old = SelectObject(fresh, colour);
  EXPECT_EQ(GetPixel(fresh, 0, 0), RGB(255, 0, 0));
  SelectObject(fresh, mono);
  // Reduced to one bit, red turns black and white stays white.
  EXPECT_EQ(GetPixel(fresh, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(fresh, 1, 0), RGB(255, 255, 255));
  // The bitmap put back is the one from the first selection, because the second call returned the
  // colour bitmap.
  SelectObject(fresh, old);
  DeleteObject(colour);
  DeleteObject(mono);
  DeleteDC(fresh);
  DeleteDC(screen);
}
