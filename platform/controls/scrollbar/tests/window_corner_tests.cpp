// The square where a window's two scroll bars meet: drawn in the button
// face with the bars, and hit-tested as a size box only on a window the user
// can size.
#include <gtest/gtest.h>

#include "platform/tests/window_pixels.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/window/surface.h"

using namespace window_test;

namespace {

using window_corner = fixture;

LRESULT hit(HWND h, int x, int y) { return SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)); }

TEST_F(window_corner, hit_codes_round_the_corner) {
  // Windows of 200 x 150 at the screen's origin; bars 16 wide. With a sizing
  // frame (4) the client area ends at 180 x 130, with a border (1) at 183 x 133.
  const DWORD both = WS_VSCROLL | WS_HSCROLL;
  struct hit_case {
    const char* what;
    DWORD style;
    POINT p;
    LRESULT expected;
  };
  const hit_case cases[] = {
      {"sizable: the corner is a size box", WS_THICKFRAME | both, {188, 138}, HTGROWBOX},
      {"sizable: the corner's first pixel", WS_THICKFRAME | both, {180, 130}, HTGROWBOX},
      {"sizable: the corner's last pixel", WS_THICKFRAME | both, {195, 145}, HTGROWBOX},
      {"sizable: left of the corner", WS_THICKFRAME | both, {179, 138}, HTHSCROLL},
      {"sizable: above the corner", WS_THICKFRAME | both, {188, 129}, HTVSCROLL},
      {"sizable: the frame beyond it", WS_THICKFRAME | both, {197, 147}, HTBOTTOMRIGHT},
      {"fixed: the corner is frame", WS_BORDER | both, {190, 140}, HTBORDER},
      {"no frame: the corner is frame", both, {190, 140}, HTBORDER},
      {"sizable with one bar: no corner", WS_THICKFRAME | WS_VSCROLL, {188, 138}, HTVSCROLL},
  };
  for (const hit_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = make("w", WS_POPUP | WS_VISIBLE | c.style, RECT{0, 0, 200, 150});
    EXPECT_EQ(hit(w, c.p.x, c.p.y), c.expected);
    DestroyWindow(w);
  }
}

TEST_F(window_corner, the_corner_follows_the_bars) {
  register_class(u"WhiteWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1)));
  HWND w = make("w", WS_POPUP | WS_VISIBLE | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, 200, 150}, nullptr,
                0, 0, u"WhiteWnd");
  pump_until_idle();
  // The whole square (180..195, 130..145) is the button face: no arrow edge
  // or shaft dither reaches into it.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (POINT p : {POINT{180, 130}, POINT{195, 130}, POINT{180, 145}, POINT{195, 145}, POINT{188, 138}}) {
    SCOPED_TRACE(p.x * 1000 + p.y);
    EXPECT_EQ(surface_pixel(w, p.x, p.y), face);
  }
  // Without the horizontal bar the vertical one runs down over the square
  // and its down arrow's edge takes the corner's last pixel; there is no
  // corner to hit either.
  ShowScrollBar(w, SB_HORZ, FALSE);
  pump_until_idle();
  EXPECT_NE(surface_pixel(w, 195, 145), face);
  EXPECT_EQ(hit(w, 188, 138), HTVSCROLL);
}

}  // namespace
