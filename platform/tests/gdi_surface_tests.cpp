// Contexts on window surfaces (the bridge to the window core), blits
// between surfaces and bitmaps, PNG output and the golden comparison.
#include <gtest/gtest.h>

#include "platform/gdi/png.h"
#include "platform/gdi/surface_dc.h"
#include "platform/tests/gdi_canvas.h"
#include "tests/support/golden_image.h"
#include "tests/support/temp_dir.h"

namespace {

// Draws through device contexts laid over cairo image surfaces and reads the surface memory back,
// so that a context's origin and clip are checked from outside that context. Several contexts may
// share one surface: what one paints, another can copy. The struct here owns its surface for the
// length of a test, and contexts on it are released explicitly before that. The remaining tests
// write bitmaps to PNG files and compare whole drawings with stored images, first proving the
// comparison helper itself in a temporary folder.
struct surface {
  cairo_surface_t* s;
  surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~surface() { cairo_surface_destroy(s); }
  COLORREF at(int x, int y) {
    // Cairo may hold back drawing; the flush brings the memory up to date before it is read
    // directly.
    cairo_surface_flush(s);
    // The stride counts bytes, so the row offset is added to the byte pointer before the cast, and
    // x then steps in 32-bit pixels.
    const uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                         size_t(y) * size_t(cairo_image_surface_get_stride(s)))[x];
    // ARGB32 keeps red in bits 16 to 23 and blue in the low byte, while a COLORREF has red lowest,
    // so the channels are taken apart and packed again. Alpha is dropped.
    return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
  }
};

}  // namespace

TEST(GdiSurface, OriginAndClipPlaceTheDrawing) {
  surface parent(20, 10);
  HDC whole = create_surface_dc(parent.s, POINT{0, 0}, RECT{0, 0, 20, 10});
  RECT all{0, 0, 20, 10};
  FillRect(whole, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  // A child at (5, 2), 10 x 6.
  HDC child = create_surface_dc(parent.s, POINT{5, 2}, RECT{5, 2, 15, 8});
  ASSERT_TRUE(child);
  // In the child's coordinates this reaches far past all four of its sides, so the clip alone
  // holds the black inside. On the surface (14, 7) is the last pixel within and (15, 7) the first
  // beyond.
  PatBlt(child, -5, -5, 100, 100, BLACKNESS);
  EXPECT_EQ(parent.at(5, 2), RGB(0, 0, 0));
  EXPECT_EQ(parent.at(14, 7), RGB(0, 0, 0));
  EXPECT_EQ(parent.at(4, 2), RGB(255, 255, 255));
  EXPECT_EQ(parent.at(15, 7), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(child, 0, 0), RGB(0, 0, 0));
  RECT box{};
  // The clip was given in surface coordinates but is reported in the child's: 15 - 5 = 10 and 8 -
  // 2 = 6.
  GetClipBox(child, &box);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 6);
  // A paint's update area narrows the clip further.
  set_surface_dc_clip(child, RECT{5, 2, 7, 3});
  // The new clip is again in surface coordinates and leaves columns 5 and 6 of row 2, so (7, 2)
  // keeps its earlier black.
  PatBlt(child, 0, 0, 10, 6, WHITENESS);
  EXPECT_EQ(parent.at(5, 2), RGB(255, 255, 255));
  EXPECT_EQ(parent.at(7, 2), RGB(0, 0, 0));
  release_surface_dc(child);
  EXPECT_FALSE(PatBlt(child, 0, 0, 1, 1, WHITENESS));  // a stale handle
  EXPECT_FALSE(DeleteDC(whole));  // window contexts are released, not deleted
  release_surface_dc(whole);
  EXPECT_FALSE(create_surface_dc(nullptr, POINT{0, 0}, RECT{0, 0, 1, 1}));
}

TEST(GdiSurface, BitBltFromTheParentReadsWhatItPainted) {
  surface top(16, 16);
  HDC parent = create_surface_dc(top.s, POINT{0, 0}, RECT{0, 0, 16, 16});
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{4, 4, 8, 8};
  FillRect(parent, &r, red);
  DeleteObject(red);
  // A child at (4, 4) copies its parent's background into a bitmap.
  HDC child = create_surface_dc(top.s, POINT{4, 4}, RECT{4, 4, 12, 12});
  gdi_test::canvas copy(8, 8);
  POINT at{0, 0};
  // Reading starts at the child's origin, so copy (0, 0) is surface (4, 4). The red square ends
  // before 8, which puts its last pixel at copy (3, 3).
  BitBlt(copy.dc(), 0, 0, 8, 8, parent, 4 + at.x, 4 + at.y, SRCCOPY);
  EXPECT_EQ(copy.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(copy.at(3, 3), RGB(255, 0, 0));
  EXPECT_NE(copy.at(4, 4), RGB(255, 0, 0));
  // And back into the child, shifted.
  BitBlt(child, 4, 4, 4, 4, copy.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(top.at(8, 8), RGB(255, 0, 0));
  release_surface_dc(child);
  release_surface_dc(parent);
}

TEST(GdiSurface, SavesPng) {
  delvo_test::temp_dir dir;
  gdi_test::canvas c(5, 3);
  SetPixel(c.dc(), 4, 2, RGB(0, 0, 255));
  const std::string path = dir.file("shot.png");
  ASSERT_TRUE(save_png(c.bitmap(), path));
  // Cairo reads the file back, so the size is checked by a decoder other than the function under
  // test.
  cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 5);
  EXPECT_EQ(cairo_image_surface_get_height(back), 3);
  cairo_surface_destroy(back);
  EXPECT_TRUE(save_png(c.dc(), dir.file("dc.png")));
  // A handle that no call created and a folder that does not exist are both reported by the return
  // value.
  EXPECT_FALSE(save_png(make_handle<HBITMAP>(5), dir.file("none.png")));
  EXPECT_FALSE(save_png(c.bitmap(), dir.file("no/such/folder/x.png")));
}

TEST(GdiSurface, GoldenHelperWritesAMissingGoldenAndFails) {
  delvo_test::temp_dir dir;
  // Points the helper at the temporary folder, so the golden image it writes does not land among
  // the real ones.
  delvo_test::scoped_env env("DELVO_GOLDEN_DIR", dir.path());
  gdi_test::canvas c(4, 4);
  const auto first = delvo_test::matches_golden(c.bitmap(), "fresh");
  EXPECT_FALSE(first);
  EXPECT_NE(std::string(first.message()).find("was missing"), std::string::npos);
  EXPECT_TRUE(delvo_test::matches_golden(c.bitmap(), "fresh"));
  // White moves by 5 in each channel, which the default tolerance absorbs. This pixel stays
  // changed, yet the message further down still counts one differing pixel.
  SetPixel(c.dc(), 1, 1, RGB(250, 250, 250));  // within the tolerance
  EXPECT_TRUE(delvo_test::matches_golden(c.bitmap(), "fresh"));
  SetPixel(c.dc(), 2, 2, RGB(0, 0, 0));
  const auto changed = delvo_test::matches_golden(c.bitmap(), "fresh");
  EXPECT_FALSE(changed);
  EXPECT_NE(std::string(changed.message()).find("1 pixels differ (first at 2,2)"), std::string::npos);
  // The pixel at (2, 2) is off by 255, far more than 8, so it is the second number that lets one
  // differing pixel through.
  EXPECT_TRUE(delvo_test::matches_golden(c.bitmap(), "fresh", {8, 1}));
}

TEST(GdiSurface, DemonstrationMatchesItsGolden) {
  // A little of everything, for people to look at: platform/tests/golden/
  surface s(160, 100);
  HDC dc = create_surface_dc(s.s, POINT{0, 0}, RECT{0, 0, 160, 100});
  RECT all{0, 0, 160, 100};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge{4, 4, 76, 30};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  LOGFONTW lf{};
  lf.lfHeight = -11;
  // Twelve characters and the terminator make 13 units.
  std::char_traits<char16_t>::copy(lf.lfFaceName, u"MS Shell Dlg", 13);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, u"&Button", -1, &edge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 128));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  HGDIOBJ old_brush = SelectObject(dc, hatch);
  Ellipse(dc, 84, 4, 156, 46);
  // The stock pen and the system brush push out the dotted pen and the hatch, but old_pen and
  // old_brush still hold the context's first objects for the restore at the end.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
  RoundRect(dc, 4, 36, 76, 96, 12, 12);
  const POINT star[] = {{120, 50}, {140, 96}, {96, 66}, {150, 66}, {102, 96}};
  // WINDING also fills the middle of the star, which the default mode would leave open.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  RECT text{10, 40, 72, 92};
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, u"Wrapped words in a box", -1, &text, DT_WORDBREAK);
  // The created font, pen and hatch must not be selected when they are deleted, so the old objects
  // go back first.
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(font);
  DeleteObject(pen);
  DeleteObject(hatch);
  release_surface_dc(dc);
  // Text pixels are antialiased: allow a few to differ between FreeType builds.
  EXPECT_TRUE(delvo_test::matches_golden(s.s, "gdi_demonstration", {16, 40}));
}

TEST(GdiSurface, FrameControlsMatchTheirGolden) {
  gdi_test::canvas c(202, 24, GetSysColor(COLOR_3DFACE));
  const struct {
    UINT type, state;
  } controls[] = {
      {DFC_BUTTON, DFCS_BUTTONPUSH},
      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
      {DFC_BUTTON, DFCS_BUTTONCHECK},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
      {DFC_BUTTON, DFCS_BUTTONRADIO},
      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
      {DFC_CAPTION, DFCS_CAPTIONCLOSE},
      {DFC_CAPTION, DFCS_CAPTIONMIN},
      {DFC_CAPTION, DFCS_CAPTIONMAX},
      {DFC_CAPTION, DFCS_CAPTIONRESTORE | DFCS_PUSHED},
  };
  // Eleven controls of 16 pixels at steps of 18 start at 2 and end at 198, inside the 202 pixel
  // canvas.
  int x = 2;
  for (const auto& k : controls) {
    RECT r{x, 4, x + 16, k.type == DFC_CAPTION ? 18 : 20};
    EXPECT_TRUE(DrawFrameControl(c.dc(), &r, k.type, k.state));
    x += 18;
  }
  RECT r{0, 0, 4, 4};
  // The comparison follows this refused call, so whatever it drew in the corner would be compared
  // too.
  EXPECT_FALSE(DrawFrameControl(c.dc(), &r, 3, 0));
  EXPECT_TRUE(delvo_test::matches_golden(c.bitmap(), "gdi_frame_controls"));
  // The device context's state is as it was.
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
}
