// Invalidation, WM_PAINT, the shared surface of a top-level window,
// scrolling and PNG output.
#include <gtest/gtest.h>

#include "platform/tests/window_pixels.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/paint_when_seen.h"
#include "platform/window/surface.h"
#include "tests/support/temp_dir.h"

using namespace window_test;

namespace {

using WindowPaint = fixture;

// Each case queues its invalidations with no pump between them, so one WM_PAINT has to answer them
// all. The erase request is kept until that paint: {TRUE, FALSE} still logs WM_ERASEBKGND, after
// the WM_PAINT whose handling sends it.
TEST_F(WindowPaint, EraseFlagIsKeptPerWindow) {
  struct erase_case {
    const char* what;
    std::vector<BOOL> invalidations;
    bool erased;
  };
  const erase_case cases[] = {
      {"invalidate without erasing", {FALSE}, false},
      {"invalidate with erasing", {TRUE}, true},
      {"an erasing invalidation is not undone by a later one without", {TRUE, FALSE}, true},
      {"a later erasing invalidation adds the erase", {FALSE, TRUE}, true},
  };
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  // Lets a paint owed from creation run first; an erase still pending from it would carry over
  // into the first case, which expects none.
  pump_until_idle();
  for (const erase_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    for (BOOL erase : c.invalidations) InvalidateRect(h, nullptr, erase);
    pump_until_idle();
    auto t = trace({WM_PAINT, WM_ERASEBKGND});
    std::vector<std::string> expected{"h:WM_PAINT"};
    if (c.erased) expected.push_back("h:WM_ERASEBKGND");
    EXPECT_EQ(t, expected);
  }
}

// WM_PAINT yields to posted messages: the invalidation comes before both posts, yet both WM_USER
// entries are logged first. Among paints the parent goes before the child, whose pixels the
// parent's paint may have covered.
TEST_F(WindowPaint, PaintComesWhenTheQueueIsOtherwiseEmptyParentsFirst) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 40});
  HWND c = make("c", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, p, 1);
  pump_until_idle();
  clear();
  InvalidateRect(p, nullptr, TRUE);  // covers the child (no WS_CLIPCHILDREN)
  PostMessageW(c, WM_USER, 1, -1);
  PostMessageW(p, WM_USER, 1, -1);
  pump_until_idle();
  EXPECT_EQ(trace({WM_USER, WM_PAINT}),
            (std::vector<std::string>{"c:WM_USER", "p:WM_USER", "p:WM_PAINT", "c:WM_PAINT"}));
  // With WS_CLIPCHILDREN the parent's paint is still not cut around the
  // child, so the child is painted again after it.
  SetWindowLongW(p, GWL_STYLE, GetWindowLongW(p, GWL_STYLE) | LONG(WS_CLIPCHILDREN));
  clear();
  InvalidateRect(p, nullptr, TRUE);
  pump_until_idle();
  EXPECT_EQ(trace({WM_PAINT}), (std::vector<std::string>{"p:WM_PAINT", "c:WM_PAINT"}));
  // A part of the parent away from the child leaves it alone.
  clear();
  RECT away{20, 20, 40, 40};
  InvalidateRect(p, &away, TRUE);
  pump_until_idle();
  EXPECT_EQ(trace({WM_PAINT}), (std::vector<std::string>{"p:WM_PAINT"}));
}

TEST_F(WindowPaint, APaintHandlerThatNeverValidatesDoesNotLoop) {
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  // Answering 0 keeps WM_PAINT from DefWindowProcW, whose BeginPaint would validate the window.
  // The update region therefore stays, and the pump must still hand it out once and come to rest.
  hook() = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT) return 0;  // no BeginPaint
    return std::nullopt;
  };
  clear();
  InvalidateRect(h, nullptr, TRUE);
  EXPECT_TRUE(pump_until_idle());
  EXPECT_EQ(trace({WM_PAINT}).size(), 1u);
}

TEST_F(WindowPaint, RedrawWindowUpdatesAtOnceAndValidateCancels) {
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  pump_until_idle();
  clear();
  RedrawWindow(h, nullptr, nullptr, 0x105);  // RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW
  EXPECT_EQ(trace({WM_PAINT, WM_ERASEBKGND}), (std::vector<std::string>{"h:WM_PAINT", "h:WM_ERASEBKGND"}));
  clear();
  RECT part{0, 0, 20, 5};
  InvalidateRect(h, &part, TRUE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.bottom, 5);
  ValidateRect(h, nullptr);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  // An invalidation made while redrawing is off is lost, not put off: switching it on again brings
  // no paint by itself.
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  pump_until_idle();
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  pump_until_idle();
  EXPECT_TRUE(trace({WM_PAINT}).empty());
}

// A window painted only when seen: without a display nothing paints it,
// activation and the pump included, until something looks at it; the
// picture then holds the paint that waited, frame, background and children,
// and from then on it paints as any window.
TEST_F(WindowPaint, AWindowPaintedWhenSeenWaitsForTheFirstLook) {
  // A class background may be a system colour index plus one in place of a brush handle; the one
  // keeps index 0 apart from a null brush.
  register_class(u"SeenWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  HWND p = make("p", WS_POPUP | WS_DLGFRAME, RECT{0, 0, 40, 30}, nullptr, 0, 0, u"SeenWnd");
  make("c", WS_CHILD | WS_VISIBLE, RECT{10, 10, 20, 20}, p, 1);
  // Set before ShowWindow, so that all that follows is done to a window nobody has looked at,
  // including UpdateWindow, which otherwise sends a due WM_PAINT at once.
  plat_paint_when_seen(p);
  ShowWindow(p, SW_SHOW);
  SetFocus(p);
  InvalidateRect(p, nullptr, TRUE);
  UpdateWindow(p);
  pump_until_idle();
  EXPECT_TRUE(trace({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT}).empty());

  clear();
  // Taking the picture is the first look. The waiting paint runs inside this call, so the log
  // holds both paints with no pump.
  cairo_surface_t* image = plat_window_image(p);
  ASSERT_TRUE(image);
  EXPECT_EQ(trace({WM_PAINT}), (std::vector<std::string>{"p:WM_PAINT", "c:WM_PAINT"}));
  const std::vector<uint32_t> rgb = surface_rgb(image);
  const int width = cairo_image_surface_get_width(image);
  auto at = [&](int x, int y) { return rgb[size_t(y) * size_t(width) + size_t(x)]; };
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_3DLIGHT);
  EXPECT_EQ(at(0, 0), uint32_t(GetRValue(light)) << 16 | uint32_t(GetGValue(light)) << 8 | GetBValue(light))
      << "the frame that waited";
  EXPECT_EQ(at(5, 5), uint32_t(GetRValue(face)) << 16 | uint32_t(GetGValue(face)) << 8 | GetBValue(face))
      << "the background that waited";
  plat_window_image_free(image);

  clear();
  InvalidateRect(p, nullptr, TRUE);
  pump_until_idle();
  EXPECT_EQ(trace({WM_PAINT}), (std::vector<std::string>{"p:WM_PAINT", "c:WM_PAINT"}));
}

TEST_F(WindowPaint, EraseFillsWithTheClassBackground) {
  register_class(u"FaceWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20}, nullptr, 0, 0, u"FaceWnd");
  pump_until_idle();
  EXPECT_EQ(client_pixel(h, 5, 5), GetSysColor(COLOR_BTNFACE));
}

TEST_F(WindowPaint, AChildReadsWhatItsParentPainted) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE | WS_BORDER, RECT{0, 0, 60, 60});
  HWND c = make("c", WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, p, 1);
  pump_until_idle();
  // The 60-pixel window loses one border pixel on each side, which leaves a client area of 58.
  // Without WS_CLIPCHILDREN the fill also goes over the child's area.
  fill_client(p, RECT{0, 0, 58, 58}, RGB(200, 0, 0));
  fill_client(p, RECT{11, 11, 12, 12}, RGB(0, 0, 255));  // the pixel under the child's (1, 1)
  // Copy the parent's pixels behind the child into a memory bitmap, as
  // transparent controls do.
  HDC parent_dc = GetDC(p);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 20, 20);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT cr;
  // Goes through screen coordinates: the child is at screen (11, 11), past the parent's border,
  // and ScreenToClient turns that into (10, 10).
  GetWindowRect(c, &cr);
  POINT at{cr.left, cr.top};
  ScreenToClient(p, &at);
  EXPECT_TRUE(BitBlt(mem, 0, 0, 20, 20, parent_dc, at.x, at.y, SRCCOPY));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  ReleaseDC(p, parent_dc);
  // The child's own context sees the same pixels (one surface).
  EXPECT_EQ(client_pixel(c, 1, 1), RGB(0, 0, 255));
}

TEST_F(WindowPaint, ScrollWindowMovesPixelsAndInvalidatesTheStrip) {
  struct scroll_case {
    const char* what;
    int dx, dy;
    POINT from, to;
    RECT strip;
  };
  // The strip is the part the scroll uncovers, so it lies on the side the pixels move away from.
  // For "up", dy is -4: the pixel at (5, 10) lands at (5, 6) and rows 16 to 19 are uncovered.
  const scroll_case cases[] = {
      {"down", 0, 3, {5, 5}, {5, 8}, {0, 0, 20, 3}},
      {"up", 0, -4, {5, 10}, {5, 6}, {0, 16, 20, 20}},
      {"right", 2, 0, {5, 5}, {7, 5}, {0, 0, 2, 20}},
      {"left", -6, 0, {10, 5}, {4, 5}, {14, 0, 20, 20}},
  };
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  for (const scroll_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Paints the strip of the case before. Left pending, it would join the new one: {0, 0, 20, 3}
    // and {0, 16, 20, 20} together have the update rectangle {0, 0, 20, 20}.
    pump_until_idle();
    fill_client(h, RECT{0, 0, 20, 20}, RGB(255, 255, 255));
    fill_client(h, RECT{c.from.x, c.from.y, c.from.x + 1, c.from.y + 1}, RGB(0, 128, 0));
    ASSERT_TRUE(ScrollWindow(h, c.dx, c.dy, nullptr, nullptr));
    EXPECT_EQ(client_pixel(h, c.to.x, c.to.y), RGB(0, 128, 0));
    RECT u;
    EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
    EXPECT_EQ(u.left, c.strip.left);
    EXPECT_EQ(u.top, c.strip.top);
    EXPECT_EQ(u.right, c.strip.right);
    EXPECT_EQ(u.bottom, c.strip.bottom);
  }
}

TEST_F(WindowPaint, ScrollWindowMovesTheChildren) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  HWND c = make("c", WS_CHILD | WS_VISIBLE, RECT{10, 10, 20, 20}, p, 1);
  // Null rectangles scroll the whole client area, which takes child windows along: the top goes
  // from 10 to 5. The popup sits at (0, 0) without a border, so screen and client coordinates
  // agree.
  ScrollWindow(p, 0, -5, nullptr, nullptr);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.top, 5);
}

TEST_F(WindowPaint, AnyWindowSavesAsPng) {
  delvo_test::temp_dir dir;
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 30, 20});
  HWND c = make("c", WS_CHILD | WS_VISIBLE, RECT{5, 5, 15, 12}, p, 1);
  pump_until_idle();
  fill_client(c, RECT{0, 0, 10, 7}, RGB(0, 0, 255));
  ASSERT_TRUE(plat_save_window_png(c, dir.file("child.png")));
  // cairo returns a surface object even when reading fails, with the error in its status, so the
  // status is tested and not the pointer.
  cairo_surface_t* s = cairo_image_surface_create_from_png(dir.file("child.png").c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 10);
  EXPECT_EQ(cairo_image_surface_get_height(s), 7);
  uint32_t argb = *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  EXPECT_EQ(argb, 0xFF0000FFu);  // opaque blue
  cairo_surface_destroy(s);
  EXPECT_FALSE(plat_save_window_png(p, dir.file("no/such/folder.png")));
}

TEST_F(WindowPaint, AWindowRegionClipsDrawing) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 60});
  HWND round = make("round", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 50, 50}, p, 1);
  pump_until_idle();
  fill_client(p, RECT{0, 0, 60, 60}, RGB(255, 255, 255));
  // The system owns the region after this call, so the test does not delete it. FALSE asks for no
  // redraw, which leaves the white pixels as they are.
  SetWindowRgn(round, CreateEllipticRgn(0, 0, 40, 40), FALSE);
  fill_client(round, RECT{-5, -5, 50, 50}, RGB(255, 0, 0));
  EXPECT_EQ(client_pixel(p, 30, 30), RGB(255, 0, 0));    // the middle of the ellipse
  // (12, 12) is (2, 2) in the child's window, already past its one-pixel border. Its distance from
  // the centre (20, 20) is about 25, more than the radius of 20, so the region keeps the red out.
  EXPECT_EQ(client_pixel(p, 12, 12), RGB(255, 255, 255));  // its corner stays as it was
}

TEST_F(WindowPaint, AHugeWindowKeepsWorking) {
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  // At 4 bytes a pixel this area would take about 4 terabytes, so no surface can be expected to
  // cover it. The window must still report its full size, scroll, and draw near its origin.
  ASSERT_TRUE(MoveWindow(h, 0, 0, 1000000, 1000000, TRUE));
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 1000000);
  EXPECT_TRUE(ScrollWindow(h, 0, 5, nullptr, nullptr));
  fill_client(h, RECT{0, 0, 10, 10}, RGB(1, 2, 3));
  EXPECT_EQ(client_pixel(h, 5, 5), RGB(1, 2, 3));
  EXPECT_TRUE(pump_until_idle());
}

}  // namespace

namespace {

// The default frame painting, pixel by pixel at the frame's corners: black
// borders, raised dialog frames, sunken client edges, the caption in the
// active or inactive colour.
TEST_F(WindowPaint, FramesAreDrawnFromTheirStyles) {
  const COLORREF face = GetSysColor(COLOR_3DFACE), light = GetSysColor(COLOR_3DLIGHT),
                 white = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW),
                 dark = GetSysColor(COLOR_3DDKSHADOW);
  struct frame_case {
    const char* name;
    DWORD style, ex;
    POINT at;
    COLORREF expected;
  } cases[] = {
      {"border", WS_POPUP | WS_BORDER, 0, {0, 0}, RGB(0, 0, 0)},
      {"client edge outer", WS_POPUP, WS_EX_CLIENTEDGE, {0, 0}, shadow},
      {"client edge inner", WS_POPUP, WS_EX_CLIENTEDGE, {1, 1}, dark},
      {"client edge lower right", WS_POPUP, WS_EX_CLIENTEDGE, {39, 29}, white},
      {"static edge", WS_POPUP, WS_EX_STATICEDGE, {0, 0}, shadow},
      {"dialog frame outer", WS_POPUP | WS_DLGFRAME, 0, {0, 0}, light},
      {"dialog frame inner", WS_POPUP | WS_DLGFRAME, 0, {1, 1}, white},
      {"dialog frame face", WS_POPUP | WS_DLGFRAME, 0, {2, 2}, face},
      {"dialog frame lower right", WS_POPUP | WS_DLGFRAME, 0, {39, 29}, dark},
      {"border inside client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {1, 1}, shadow},
  };
  // The last case reads the client edge's outer colour at (1, 1), where the plain client edge has
  // its inner one: with WS_BORDER the edge starts one pixel further in.
  for (const auto& c : cases) {
    HWND h = make(c.name, c.style, RECT{0, 0, 40, 30}, nullptr, 0, c.ex);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    pump_until_idle();
    EXPECT_EQ(frame_pixel(h, c.at.x, c.at.y), c.expected) << c.name;
    DestroyWindow(h);
  }

  // Both are shown on creation and the later one takes the activation, so "other" starts out
  // active despite the names.
  HWND active = make("active", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 120, 60});
  HWND other = make("other", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{200, 0, 320, 60});
  pump_until_idle();
  // WS_CAPTION includes the dialog frame, so the caption starts below it. The windows have no
  // title, so the middle of the bar, x 60 of 120, shows its plain colour.
  const int caption_y = GetSystemMetrics(SM_CYDLGFRAME) + 4;
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(frame_pixel(other, 60, caption_y), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(frame_pixel(active, 60, caption_y), GetSysColor(COLOR_INACTIVECAPTION));
  // Nothing is pumped before the next two checks, so both captions must be redrawn within this
  // call.
  SetActiveWindow(active);
  EXPECT_EQ(frame_pixel(active, 60, caption_y), GetSysColor(COLOR_ACTIVECAPTION)) << "redrawn on activation";
  EXPECT_EQ(frame_pixel(other, 60, caption_y), GetSysColor(COLOR_INACTIVECAPTION));
}

}  // namespace
