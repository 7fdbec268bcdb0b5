// Drawing objects and contexts: handles, selection, deletion rules, saved
// states and what GetObject reports.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/gdi_canvas.h"
#include "platform/win32/error.h"

using gdi_test::canvas;

TEST(GdiObjects, StaleAndForeignHandlesFailCleanly) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_TRUE(pen);
  ASSERT_TRUE(DeleteObject(pen));
  // The id is retired: a new object never answers to it.
  HPEN next = CreatePen(PS_SOLID, 1, 0);
  // The ids are compared because an id used again at once would let the old pen handle reach the
  // new object, and the failures below would prove nothing.
  EXPECT_NE(handle_id(next), handle_id(pen));
  EXPECT_FALSE(DeleteObject(pen));
  LOGPEN lp{};
  EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), 0);
  EXPECT_EQ(GetObjectType(pen), 0u);
  canvas c;
  EXPECT_FALSE(SelectObject(c.dc(), pen));
  // Made-up and zero handles, and a context used as an object.
  for (uint32_t id : {0u, 1u, 0x7FFFFFFFu, 12345u}) {
    EXPECT_FALSE(DeleteObject(make_handle<HGDIOBJ>(id)));
    EXPECT_FALSE(Rectangle(make_handle<HDC>(id), 0, 0, 2, 2));
    EXPECT_EQ(GetPixel(make_handle<HDC>(id), 0, 0), CLR_INVALID);
  }
  // The context's id is valid, but DeleteObject must go by the kind of object behind it and
  // refuse.
  EXPECT_FALSE(DeleteObject(make_handle<HGDIOBJ>(handle_id(c.dc()))));
  DeleteObject(next);
}

// More objects than the table's first blocks hold: each keeps its own
// handle and what it was made with, and each handle is retired with it.
TEST(GdiObjects, ThousandsOfObjectsKeepTheirHandles) {
  constexpr int count = 4500;
  std::vector<HPEN> pens;
  for (int i = 0; i < count; ++i) {
    // The colour encodes the index, low byte in red and next byte in green, so a mixed-up handle
    // shows. Index 4499 gives RGB(147, 17, 7), as 17 * 256 + 147 = 4499.
    pens.push_back(CreatePen(PS_SOLID, 1, RGB(i & 0xFF, (i >> 8) & 0xFF, 7)));
    ASSERT_TRUE(pens.back()) << i;
  }
  // Reading back starts after the last pen is made, so growth of the table must have left the
  // early entries intact.
  for (int i = 0; i < count; ++i) {
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(pens[i], sizeof lp, &lp), int(sizeof lp)) << i;
    EXPECT_EQ(lp.lopnColor, RGB(i & 0xFF, (i >> 8) & 0xFF, 7)) << i;
  }
  for (HPEN pen : pens) EXPECT_TRUE(DeleteObject(pen));
  // A second pass after the deletions checks that no retired handle answers once its neighbours
  // are gone too.
  for (HPEN pen : pens) EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(GdiObjects, SelectedAndStockObjectsAreNotDeleted) {
  canvas c;
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(c.dc(), b);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  // A brush in use by a context cannot be deleted. The refusal must leave it intact, since the
  // next line expects it back from the context.
  EXPECT_FALSE(DeleteObject(b));
  // SelectObject returns a generic HGDIOBJ, so the brush handle is rebuilt from its id in that
  // type for the comparison.
  EXPECT_EQ(SelectObject(c.dc(), old), make_handle<HGDIOBJ>(handle_id(b)));
  EXPECT_TRUE(DeleteObject(b));
  for (int stock : {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
    ASSERT_TRUE(GetStockObject(stock)) << stock;
    EXPECT_FALSE(DeleteObject(GetStockObject(stock))) << stock;
  }
  // 9 is a gap in the stock object numbers, between NULL_PEN and the first font.
  EXPECT_FALSE(GetStockObject(9));
  EXPECT_FALSE(GetStockObject(-1));
}

TEST(GdiObjects, ABitmapIsSelectedIntoOneContextOnly) {
  HDC a = CreateCompatibleDC(HDC{}), b = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(a, bm);
  EXPECT_TRUE(old);
  // Two contexts drawing into one bitmap are ruled out, so the second selection fails and context
  // b keeps what it had.
  EXPECT_FALSE(SelectObject(b, bm));
  EXPECT_FALSE(DeleteObject(bm));
  // Putting the old bitmap back releases bm, which lets the other context take it on the next
  // line.
  SelectObject(a, old);
  EXPECT_TRUE(SelectObject(b, bm));
  DeleteDC(b);  // deleting the context frees the bitmap
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(a);
}

TEST(GdiObjects, AFreshMemoryContextHoldsAOnePixelMonochromeBitmap) {
  HDC dc = CreateCompatibleDC(HDC{});
  BITMAP info{};
  ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // The depth is that of the selected bitmap, not of the screen, which is why a new memory context
  // reports one bit.
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
  // So a bitmap "compatible" with it is monochrome, as on Windows.
  HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
  GetObjectW(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(bm);
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  // The same call with the screen context gives 32 bits. To get a colour bitmap, callers must pass
  // the screen and not the new memory context.
  bm = CreateCompatibleBitmap(screen, 8, 8);
  GetObjectW(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  EXPECT_EQ(GetObjectType(screen), OBJ_DC);
  DeleteObject(bm);
  DeleteDC(screen);
  DeleteDC(dc);
}

TEST(GdiObjects, BadBitmapSizesFail) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  // The sizes cover a negative side, a single side that is too long, and sides whose product is
  // too large: 30000 x 30000 is 900 million pixels, or 3.6 billion bytes at 32 bits.
  for (auto [w, h] : {std::pair{-1, 4}, std::pair{4, -1}, std::pair{40000, 1}, std::pair{30000, 30000}}) {
    EXPECT_FALSE(CreateCompatibleBitmap(screen, w, h)) << w << "x" << h;
    EXPECT_FALSE(CreateBitmap(w, h, 1, 32, nullptr)) << w << "x" << h;
  }
  // Bitmaps with more than one plane are refused, and so are depths that are not a standard pixel
  // format, such as 7.
  EXPECT_FALSE(CreateBitmap(4, 4, 2, 1, nullptr));
  EXPECT_FALSE(CreateBitmap(4, 4, 1, 7, nullptr));
  DeleteDC(screen);
  EXPECT_FALSE(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr));
}

TEST(GdiObjects, GetObjectReportsWhatWasMade) {
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, PS_DASH);
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  // A buffer too small for the structure yields 0 and no partial copy, while a null buffer asks
  // for the size needed.
  EXPECT_EQ(GetObjectW(pen, 1, &lp), 0);
  EXPECT_EQ(GetObjectW(pen, 0, nullptr), int(sizeof lp));
  DeleteObject(pen);
  // Pen styles past PS_INSIDEFRAME (stored in files) fall back to solid.
  pen = CreatePen(9, 1, 0);
  GetObjectW(pen, sizeof lp, &lp);
  EXPECT_EQ(lp.lopnStyle, PS_SOLID);
  DeleteObject(pen);
  HBRUSH br = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  LOGBRUSH lb{};
  GetObjectW(br, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_CROSS));
  DeleteObject(br);
  // The hatch styles end at 5, HS_DIAGCROSS. Unlike a pen style out of range, this is a failure
  // and not a fallback.
  EXPECT_FALSE(CreateHatchBrush(6, 0));
}

TEST(GdiObjects, SaveAndRestoreContextStates) {
  canvas c;
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SetTextColor(c.dc(), RGB(1, 1, 1));
  // SaveDC returns the depth of the stack after the push, so the first save is 1. The number can
  // be handed to RestoreDC later to go back to that state.
  const int first = SaveDC(c.dc());
  EXPECT_EQ(first, 1);
  SelectObject(c.dc(), red);
  SetTextColor(c.dc(), RGB(2, 2, 2));
  SetMapMode(c.dc(), MM_LOMETRIC);
  IntersectClipRect(c.dc(), 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(c.dc()), 2);
  SetTextColor(c.dc(), RGB(3, 3, 3));
  // A negative argument counts back from the newest save, so -1 undoes just the second one. The
  // red pen was selected before that save and therefore stays selected.
  EXPECT_TRUE(RestoreDC(c.dc(), -1));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(2, 2, 2));
  EXPECT_FALSE(DeleteObject(red));  // still selected
  // A positive argument names a level, and restoring it brings back text colour, mapping mode, pen
  // and clip region together.
  EXPECT_TRUE(RestoreDC(c.dc(), first));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 1, 1));
  EXPECT_EQ(GetMapMode(c.dc()), MM_TEXT);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  // The one-unit clip is gone and the box spans the canvas's default width of 16 again.
  EXPECT_EQ(box.right, 16);
  EXPECT_TRUE(DeleteObject(red));
  // Restoring a level also removes it from the stack. With both saves used up, neither the
  // absolute nor the relative form has anything to go back to.
  EXPECT_FALSE(RestoreDC(c.dc(), 1));
  EXPECT_FALSE(RestoreDC(c.dc(), -1));
}

TEST(GdiObjects, DeviceCapsAre96DpiTrueColour) {
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  // More than 8 bits per pixel means there is no colour table to count, which is reported as -1.
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT, 0);
  DeleteDC(screen);
}
