// A window's own scroll bars: showing and hiding them changes the client
// rectangle (the frame is computed again), and so does a range that leaves
// nothing to scroll; the bars are drawn in the window's frame.
#include <gtest/gtest.h>

#include "platform/tests/window_pixels.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

using namespace window_test;

namespace {

using window_bars = fixture;

// Drives a window's own scroll bars and stand-alone ScrollBar controls through the Win32 calls,
// then checks client sizes, style bits, logged messages and pixels. Each test builds its windows
// with the fixture's make or CreateWindowExW, acts on them, and calls pump_until_idle before it
// reads the surface, so that pending paints have run. Most windows are frameless popups, so client
// and window coordinates agree and a bar's 16 pixels come straight off the width or height. Two
// golden and pixel tests also pin down thumb positions, and the last ones cover resizing by the
// size box and the parent's brush.
SIZE client_size(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return SIZE{r.right, r.bottom};
}

TEST_F(window_bars, showing_and_hiding_changes_the_client_rectangle) {
  // Without a border the client area starts at the full 200 x 100; a vertical bar leaves 200 - 16
  // = 184 across, a horizontal one 100 - 16 = 84 down.
  HWND w = make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
  struct step {
    const char* name;
    void (*act)(HWND);
    SIZE want;
    DWORD want_bars;
  };
  // The steps share one window and run in order, each starting from the state the one before left,
  // so moving or removing a step changes what the later ones test.
  const step steps[] = {
      {"vertical shown", [](HWND h) { ShowScrollBar(h, SB_VERT, TRUE); }, {184, 100}, WS_VSCROLL},
      {"both shown", [](HWND h) { ShowScrollBar(h, SB_BOTH, TRUE); }, {184, 84}, WS_VSCROLL | WS_HSCROLL},
      {"horizontal hidden", [](HWND h) { ShowScrollBar(h, SB_HORZ, FALSE); }, {184, 100}, WS_VSCROLL},
      {"empty range hides the bar", [](HWND h) { SetScrollRange(h, SB_VERT, 0, 0, TRUE); }, {200, 100}, 0},
      {"a range to scroll shows it",
       [](HWND h) {
         // Positions 0..500 with a page of 100 leave something to scroll, which brings back the
         // bar that the empty range hid.
         SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 500, 100, 0, 0};
         SetScrollInfo(h, SB_VERT, &si, TRUE);
       },
       {184, 100},
       WS_VSCROLL},
      {"a page covering the range hides it",
       [](HWND h) {
         // SIF_PAGE alone keeps the range of the step before, and 501 is exactly its count of
         // positions (500 - 0 + 1), the smallest page that hides the bar.
         SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 501, 0, 0};
         SetScrollInfo(h, SB_VERT, &si, TRUE);
       },
       {200, 100},
       0},
      {"SIF_DISABLENOSCROLL keeps it, disabled",
       [](HWND h) {
         // The page still covers the range, but with this flag the bar stays and keeps its 16
         // pixels.
         SCROLLINFO si{sizeof si, SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 501, 0, 0};
         SetScrollInfo(h, SB_VERT, &si, TRUE);
       },
       {184, 100},
       WS_VSCROLL},
  };
  for (const step& s : steps) {
    // Drops earlier messages, so that the WM_SIZE looked for below can only come from this step.
    clear();
    s.act(w);
    SIZE c = client_size(w);
    EXPECT_EQ(c.cx, s.want.cx) << s.name;
    EXPECT_EQ(c.cy, s.want.cy) << s.name;
    EXPECT_EQ(DWORD(GetWindowLongW(w, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL), s.want_bars) << s.name;
    // The window hears of its new client size.
    EXPECT_FALSE(trace({WM_SIZE}).empty()) << s.name;
  }
}

TEST_F(window_bars, showing_what_is_shown_changes_nothing) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 200, 100});
  clear();
  // The call succeeds even though the bar is already there; success does not mean that the frame
  // changed.
  EXPECT_TRUE(ShowScrollBar(w, SB_VERT, TRUE));
  EXPECT_TRUE(trace({WM_NCCALCSIZE, WM_SIZE}).empty());
}

TEST_F(window_bars, bars_draw_in_the_frame_and_follow_the_position) {
  register_class(u"WhiteWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1)));
  // The bar covers x 84..99, with its up arrow at y 0..15, so both pixels read next lie inside
  // that arrow.
  HWND w = make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 100, 100}, nullptr, 0, 0, u"WhiteWnd");
  pump_until_idle();
  // Drawn with the frame: the up arrow's face, and its black glyph.
  EXPECT_EQ(surface_pixel(w, 86, 12), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(surface_pixel(w, 92, 7), RGB(0, 0, 0));
  // The 100-pixel bar less two 16-pixel arrows leaves a 68-pixel shaft for the 100 positions
  // 0..99.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 34, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  pump_until_idle();
  // Thumb: 68 * 34 / 100 = 23 pixels at the top of the shaft (16..39); its
  // face is the button face.
  EXPECT_EQ(surface_pixel(w, 92, 30), GetSysColor(COLOR_BTNFACE));
  // 66 is the last position a page of 34 allows (99 - 34 + 1); the thumb's top is then 16 + 68 -
  // 23 = 61.
  SetScrollPos(w, SB_VERT, 66, TRUE);  // the bottom: thumb at 61..84
  EXPECT_NE(surface_pixel(w, 92, 30), GetSysColor(COLOR_BTNFACE)) << "shaft where the thumb was";
  EXPECT_EQ(surface_pixel(w, 92, 70), GetSysColor(COLOR_BTNFACE));
}

TEST_F(window_bars, golden_bars_and_controls) {
  register_class(u"WhiteWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1)));
  HWND w = make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{0, 0, 240, 180}, nullptr, 0, 0, u"WhiteWnd");
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 25, 40, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  // The same range and page are used again, but 75 = 99 - 25 + 1 puts the horizontal thumb at its
  // far end.
  si.nPos = 75;
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  auto control = [&](DWORD style, int x, int y, int cx, int cy) {
    HWND c = CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, w, nullptr, nullptr,
                             nullptr);
    names()[c] = "c";
    return c;
  };
  HWND h = control(SBS_HORZ, 10, 10, 150, 16);
  SCROLLINFO hs{sizeof hs, SIF_ALL, 0, 9, 0, 3, 0};  // no page: the standard thumb
  SetScrollInfo(h, SB_CTL, &hs, TRUE);
  HWND v = control(SBS_VERT, 170, 10, 16, 120);
  // These values do not fit in 16 bits, and the position lies past the last one this page allows
  // (100000 - 50000 + 1 = 50001).
  SCROLLINFO vs{sizeof vs, SIF_ALL, 0, 100000, 50000, 100000, 0};
  SetScrollInfo(v, SB_CTL, &vs, TRUE);
  HWND off = control(SBS_HORZ, 10, 40, 150, 16);
  SetScrollRange(off, SB_CTL, 0, 10, TRUE);
  EnableWindow(off, FALSE);
  HWND arrows = control(SBS_HORZ, 10, 70, 100, 20);
  SetScrollRange(arrows, SB_CTL, 0, 10, TRUE);
  EnableScrollBar(arrows, SB_CTL, ESB_DISABLE_LEFT);
  control(SBS_HORZ, 10, 100, 24, 16);  // too short for a thumb: arrows only
  // A size box asked for in a larger rectangle takes the bottom-right corner.
  HWND grip = control(SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN, 100, 100, 90, 60);
  RECT gr{};
  GetWindowRect(grip, &gr);
  // The 16-pixel box ends where the requested rectangle ends: 100 + 90 - 16 = 174 across and 100 +
  // 60 - 16 = 144 down. The parent sits at the screen's origin without a frame, so these screen
  // coordinates equal client ones.
  EXPECT_EQ(gr.left, 174);
  EXPECT_EQ(gr.top, 144);
  EXPECT_EQ(gr.right - gr.left, 16);
  pump_until_idle();
  EXPECT_TRUE(delvo_test::matches_golden(plat_window_surface(w, nullptr), "scrollbar_bars"));
}

}  // namespace

namespace {

TEST_F(window_bars, dragging_the_size_box_resizes_the_window) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, RECT{100, 100, 300, 250});
  RECT client{};
  GetClientRect(w, &client);
  HWND grip =
      CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN, 0, 0,
                      client.right, client.bottom, w, reinterpret_cast<HMENU>(intptr_t(467)), nullptr, nullptr);
  names()[grip] = "grip";
  pump_until_idle();
  RECT g{};
  GetWindowRect(grip, &g);
  EXPECT_EQ(g.right, 300 - 4) << "in the bottom-right corner of the client area";
  EXPECT_EQ(g.bottom, 250 - 4);
  // A point inside the grip, in screen coordinates; both moves below are measured from it.
  POINT p{g.left + 8, g.top + 8};
  struct step {
    POINT to;
    SIZE want;
  };
  // The window starts at 200 x 150, so a move by (30, 10) gives 230 x 160. The second move would
  // make both sizes negative and has to stop at the minimum tracking size.
  const step steps[] = {{{p.x + 30, p.y + 10}, {230, 160}},
                        {{p.x - 500, p.y - 500}, {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)}}};
  // The button stays down through both steps, making them one drag.
  plat_inject_mouse_button(plat_mouse_button::left, true, p);
  pump_until_idle();
  for (const step& s : steps) {
    plat_inject_mouse_move(s.to);
    pump_until_idle();
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, s.want.cx);
    EXPECT_EQ(r.bottom - r.top, s.want.cy);
  }
  plat_inject_mouse_button(plat_mouse_button::left, false, steps[1].to);
  pump_until_idle();
  // The release has to end the mouse capture, or later input would still go to the dragged window.
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

TEST_F(window_bars, control_shaft_takes_the_parents_brush) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HWND w = make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  // The lambda captures the local window and brush by reference, so it has to be removed before
  // this test returns.
  hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == w && m == WM_CTLCOLORSCROLLBAR) return LRESULT(red);
    return std::nullopt;
  };
  HWND c = CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 100, 16, w, nullptr,
                           nullptr, nullptr);
  names()[c] = "c";
  SetScrollRange(c, SB_CTL, 0, 10, TRUE);
  pump_until_idle();
  // The position is still 0, so the thumb is at the left; x = 70 lies in the shaft, which ends at
  // 84 where the right arrow begins.
  EXPECT_EQ(surface_pixel(w, 70, 8), RGB(255, 0, 0)) << "the shaft right of the thumb";
  hook() = nullptr;
  // The control goes before the brush it paints with is deleted.
  DestroyWindow(c);
  DeleteObject(red);
}

}  // namespace
