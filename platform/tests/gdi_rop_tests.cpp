// Raster operations: the truth tables of ROP2 and ROP3 on real pixels, the
// monochrome conversions of blits, and the transparent-copy recipes.
#include <gtest/gtest.h>

#include <random>

#include "platform/tests/gdi_canvas.h"

using gdi_test::canvas;

namespace {

// Drives blits and filled shapes over tiny canvases and compares the resulting pixels with values
// worked out in plain C++. For the truth tables, one grey pixel stands for each operand, so a
// single channel carries eight independent one-bit cases, and the result is checked against a
// written formula or a bit-by-bit evaluation of the operation's index. The later tests use several
// pixels or a monochrome bitmap, where placement, colour conversion and the order of blits decide
// the outcome.
constexpr BYTE levels[] = {0x00, 0xFF, 0xAA, 0x55};

// Equal channels mean that a bitwise operation gives the same byte in red, green and blue, which
// lets blit_one return red for all three.
COLORREF grey(BYTE v) { return RGB(v, v, v); }

// The reference: bit k of the index is the result for (P, S, D) = k's bits,
// evaluated one bit at a time.
BYTE rop3_reference(BYTE index, BYTE p, BYTE s, BYTE d) {
  BYTE r = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // P is the high bit of the table position, S the middle one and D the low one. With P = 0, S =
    // 1, D = 1, k is 3; index 0x88 has bits 3 and 7 set, so the result is 1, as S & D requires.
    const int k = ((p >> bit & 1) << 2) | ((s >> bit & 1) << 1) | (d >> bit & 1);
    r |= BYTE((index >> k & 1) << bit);
  }
  return r;
}

// One blit of a 1x1 source onto a 1x1 destination with a solid pattern;
// the result's red channel (all channels are equal).
BYTE blit_one(DWORD rop, BYTE p, BYTE s, BYTE d) {
  canvas src(1, 1, grey(s)), dst(1, 1, grey(d));
  HBRUSH b = CreateSolidBrush(grey(p));
  HGDIOBJ old = SelectObject(dst.dc(), b);
  BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, rop);
  // The brush has to leave the context before it is deleted, since GDI does not delete an object
  // that is still selected.
  SelectObject(dst.dc(), old);
  DeleteObject(b);
  const COLORREF c = dst.at(0, 0);
  EXPECT_EQ(GetRValue(c), GetGValue(c));
  EXPECT_EQ(GetRValue(c), GetBValue(c));
  return GetRValue(c);
}

struct named_rop {
  const char* name;
  DWORD code;
  BYTE index;
};

}  // namespace

TEST(GdiRop, NamedRop3TruthTables) {
  // The index is written out next to each code so that the formula can be chosen without trusting
  // the code's own bits. The last row gives its code as a number.
  const named_rop rops[] = {
      {"SRCCOPY", SRCCOPY, 0xCC},       {"SRCPAINT", SRCPAINT, 0xEE},     {"SRCAND", SRCAND, 0x88},
      {"SRCINVERT", SRCINVERT, 0x66},   {"SRCERASE", SRCERASE, 0x44},     {"NOTSRCCOPY", NOTSRCCOPY, 0x33},
      {"NOTSRCERASE", NOTSRCERASE, 0x11}, {"MERGECOPY", MERGECOPY, 0xC0}, {"MERGEPAINT", MERGEPAINT, 0xBB},
      {"PATCOPY", PATCOPY, 0xF0},       {"PATPAINT", PATPAINT, 0xFB},     {"PATINVERT", PATINVERT, 0x5A},
      {"DSTINVERT", DSTINVERT, 0x55},   {"BLACKNESS", BLACKNESS, 0x00},   {"WHITENESS", WHITENESS, 0xFF},
      {"DSna", 0x00220326, 0x22},
  };
  // The formulas as documented, over whole bytes.
  auto formula = [](BYTE index, BYTE p, BYTE s, BYTE d) -> BYTE {
    switch (index) {
      case 0xCC: return s;
      case 0xEE: return s | d;
      case 0x88: return s & d;
      case 0x66: return s ^ d;
      case 0x44: return s & BYTE(~d);
      case 0x33: return BYTE(~s);
      case 0x11: return BYTE(~(s | d));
      case 0xC0: return p & s;
      case 0xBB: return BYTE(~s) | d;
      case 0xF0: return p;
      case 0xFB: return p | BYTE(~s) | d;
      case 0x5A: return p ^ d;
      case 0x55: return BYTE(~d);
      case 0x00: return 0;
      case 0xFF: return 0xFF;
      case 0x22: return d & BYTE(~s);
    }
    return 0;
  };
  for (const named_rop& r : rops) {
    // The index sits in bits 16 to 23 of the code. A mismatch ends the test here, because the
    // formula below would then be the wrong one to compare with.
    ASSERT_EQ(BYTE(r.code >> 16), r.index) << r.name;
    // Each bit position is 0 in two of the levels and 1 in the other two, so the 64 combinations
    // reach all eight entries of the truth table at every position. 0xAA and 0x55 also make
    // neighbouring bits differ.
    for (BYTE p : levels)
      for (BYTE s : levels)
        for (BYTE d : levels)
          EXPECT_EQ(blit_one(r.code, p, s, d), formula(r.index, p, s, d))
              << r.name << " P=" << int(p) << " S=" << int(s) << " D=" << int(d);
  }
}

TEST(GdiRop, AnyRop3CodeFollowsItsIndex) {
  // The fixed seed yields the same sequence of indexes on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int i = 0; i < 24; ++i) {
    const BYTE index = BYTE(rng());
    const DWORD code = DWORD(index) << 16;  // the low word plays no part
    for (BYTE p : levels)
      for (BYTE s : levels)
        for (BYTE d : levels)
          EXPECT_EQ(blit_one(code, p, s, d), rop3_reference(index, p, s, d)) << std::hex << int(index);
  }
}

TEST(GdiRop, EveryRop2) {
  // R2 code - 1 is the table: bit (P << 1 | D).
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode)
    for (BYTE p : levels)
      for (BYTE d : levels) {
        canvas c(1, 1, grey(d));
        SetROP2(c.dc(), mode);
        // Without a pen the outline takes no part, and the brush alone is the P operand.
        HGDIOBJ old = SelectObject(c.dc(), GetStockObject(NULL_PEN));
        HBRUSH b = CreateSolidBrush(grey(p));
        HGDIOBJ oldb = SelectObject(c.dc(), b);
        // A null-pen rectangle one pixel larger fills exactly (0, 0).
        Rectangle(c.dc(), 0, 0, 2, 2);
        SelectObject(c.dc(), oldb);
        SelectObject(c.dc(), old);
        DeleteObject(b);
        BYTE want = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int k = ((p >> bit & 1) << 1) | (d >> bit & 1);
          // R2_COPYPEN is 13, so its table is 12, binary 1100: bits 2 and 3 are set, the two
          // positions where P is 1, and the result equals P whatever D is.
          want |= BYTE(((mode - 1) >> k & 1) << bit);
        }
        EXPECT_EQ(GetRValue(c.at(0, 0)), want) << "R2 " << mode << " P=" << int(p) << " D=" << int(d);
      }
}

TEST(GdiRop, PatBltRefusesRopsThatNeedASource) {
  canvas c(2, 2);
  // PatBlt has a brush and a destination but no source context, so a code whose result depends on
  // S is refused. BLACKNESS depends on no operand and passes.
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 2, 2, BLACKNESS));
  EXPECT_EQ(c.at(1, 1), RGB(0, 0, 0));
}

// Serves both directions: the rows that go to monochrome leave the destination colours at 0, and
// the rows that go to colour leave src_bk at 0.
struct mono_case {
  const char* what;
  COLORREF pixel, src_bk;
  COLORREF dst_text, dst_bk;
  COLORREF want;
};

TEST(GdiRop, MonochromeConversionsOfBlits) {
  // Colour to mono: the source's background colour becomes white (1),
  // everything else black. Mono to colour: white takes the destination's
  // background colour, black its text colour.
  const mono_case to_mono[] = {
      {"bk colour", RGB(10, 20, 30), RGB(10, 20, 30), 0, 0, RGB(255, 255, 255)},
      {"other colour", RGB(255, 255, 255), RGB(10, 20, 30), 0, 0, RGB(0, 0, 0)},
  };
  for (const mono_case& k : to_mono) {
    canvas src(1, 1, k.pixel);
    // The match is by equality with the source context's background colour, not by brightness: the
    // dark (10, 20, 30) turns white, while a white pixel turns black.
    SetBkColor(src.dc(), k.src_bk);
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP mono = CreateBitmap(1, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    BitBlt(dc, 0, 0, 1, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), k.want) << k.what;
    SelectObject(dc, old);
    DeleteObject(mono);
    DeleteDC(dc);
  }
  const mono_case to_colour[] = {
      {"white", RGB(255, 255, 255), 0, RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 0, 200)},
      {"black", RGB(0, 0, 0), 0, RGB(200, 0, 0), RGB(0, 0, 200), RGB(200, 0, 0)},
  };
  for (const mono_case& k : to_colour) {
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP mono = CreateBitmap(1, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    SetPixel(dc, 0, 0, k.pixel);
    canvas dst(1, 1);
    // In this direction the destination context supplies both colours, so they are set on dst and
    // not on the monochrome context.
    SetTextColor(dst.dc(), k.dst_text);
    SetBkColor(dst.dc(), k.dst_bk);
    BitBlt(dst.dc(), 0, 0, 1, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), k.want) << k.what;
    SelectObject(dc, old);
    DeleteObject(mono);
    DeleteDC(dc);
  }
}

TEST(GdiRop, TransparentCopyLeavesTransparentPixelsUntouched) {
  // The usual recipe: a mask from the transparent colour, then
  // SRCINVERT, SRCAND with the mask, SRCINVERT.
  const COLORREF key = RGB(255, 0, 255);
  canvas image(4, 1, key);
  SetPixel(image.dc(), 1, 0, RGB(10, 200, 30));
  SetPixel(image.dc(), 2, 0, RGB(0, 0, 0));
  canvas dst(4, 1, RGB(90, 90, 90));
  SetPixel(dst.dc(), 3, 0, RGB(1, 2, 3));

  HDC mdc = CreateCompatibleDC(HDC{});
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mdc, mask);
  SetBkColor(image.dc(), key);
  BitBlt(mdc, 0, 0, 4, 1, image.dc(), 0, 0, SRCCOPY);  // key -> white
  // Black text and white background expand the mask to 0x00 and 0xFF bytes, which SRCAND needs to
  // either clear a pixel or keep it whole.
  SetTextColor(dst.dc(), RGB(0, 0, 0));
  SetBkColor(dst.dc(), RGB(255, 255, 255));
  // For pixel 0 the red byte goes 0x5A ^ 0xFF = 0xA5, the white mask keeps it, and the second
  // inversion restores 0x5A. For pixel 1 the black mask clears the mixture to 0, so the second
  // inversion leaves the image's own colour. Pixel 2 shows that opaque black is copied, not taken
  // for transparent.
  BitBlt(dst.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCINVERT);
  BitBlt(dst.dc(), 0, 0, 4, 1, mdc, 0, 0, SRCAND);
  BitBlt(dst.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCINVERT);
  EXPECT_EQ(dst.at(0, 0), RGB(90, 90, 90));
  EXPECT_EQ(dst.at(1, 0), RGB(10, 200, 30));
  EXPECT_EQ(dst.at(2, 0), RGB(0, 0, 0));
  EXPECT_EQ(dst.at(3, 0), RGB(1, 2, 3));
  SelectObject(mdc, old);
  DeleteObject(mask);
  DeleteDC(mdc);
}

TEST(GdiRop, StretchBltPicksTheNearestPixelAndMirrors) {
  canvas src(2, 1);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(0, 0, 255));
  canvas dst(6, 1);
  StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.picture()[0], "rrbb..");
  // A width of -4 from x = 4 covers columns 3 down to 0, so the first source pixel lands on the
  // right and rrbb is overwritten by bbrr.
  StretchBlt(dst.dc(), 4, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.picture()[0], "bbrr..");
}

TEST(GdiRop, BlitWithinOneBitmapReadsTheOldPixels) {
  canvas c(5, 1);
  SetPixel(c.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(c.dc(), 1, 0, RGB(0, 0, 255));
  // Source columns 0 to 3 land on 1 to 4. Copying in place from left to right would reread the red
  // just written and give rrrrr instead of rrb..
  BitBlt(c.dc(), 1, 0, 4, 1, c.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(c.picture()[0], "rrb..");
}

TEST(GdiRop, PlgBltTurnsByQuarterTurnsOnly) {
  canvas src(2, 1);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(0, 0, 255));
  canvas dst(1, 2);
  // The source's top edge runs down the destination's only column.
  const POINT turned[] = {{1, 0}, {1, 2}, {0, 0}};
  ASSERT_TRUE(PlgBlt(dst.dc(), turned, src.dc(), 0, 0, 2, 1, HBITMAP{}, 0, 0));
  EXPECT_EQ(dst.picture()[0], "r");
  EXPECT_EQ(dst.picture()[1], "b");
  // Here the top edge runs from (0, 0) to (2, 1), parallel to neither axis, so the call is
  // refused.
  const POINT slanted[] = {{0, 0}, {2, 1}, {0, 1}};
  EXPECT_FALSE(PlgBlt(dst.dc(), slanted, src.dc(), 0, 0, 2, 1, HBITMAP{}, 0, 0));
}
