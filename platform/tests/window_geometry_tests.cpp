// Frames and client rectangles, positions, z-order and hit testing.
#include <gtest/gtest.h>

#include "platform/tests/window_test_log.h"
#include "platform/win32/gdi.h"

using namespace window_test;

namespace {

using WindowGeometry = fixture;

// One row per mix of styles: the window is always made 200 x 100, so `client` gives the inset on
// each side. {3, 22, 197, 97} means 3 pixels left, right and below, and 22 on top.
struct frame_case {
  const char* what;
  DWORD style;
  DWORD ex_style;
  RECT client;  // expected client rectangle in the 200 x 100 window's own coordinates
};

// Insets add up: a border (1) with a client edge (2) gives 3 on each side. Scroll bars come off
// the right and bottom only, 16 pixels here, so 200 x 100 leaves 184 x 84; with a 1 pixel border
// as well the right edge is 200 - 1 - 16 = 183.
const frame_case frame_cases[] = {
    {"no frame", WS_POPUP, 0, {0, 0, 200, 100}},
    {"border", WS_POPUP | WS_BORDER, 0, {1, 1, 199, 99}},
    {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, {3, 3, 197, 97}},
    {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 197, 97}},
    {"caption", WS_POPUP | WS_CAPTION, 0, {3, 22, 197, 97}},
    {"small caption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 18, 197, 97}},
    {"sizing frame and caption", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, {4, 23, 196, 96}},
    {"overlapped window", WS_OVERLAPPEDWINDOW, 0, {4, 23, 196, 96}},
    {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 198, 98}},
    {"border and client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 197, 97}},
    {"static edge", WS_POPUP, WS_EX_STATICEDGE, {1, 1, 199, 99}},
    {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 184, 84}},
    {"child with border and scroll bar", WS_CHILD | WS_BORDER | WS_VSCROLL, 0, {1, 1, 183, 99}},
};

TEST_F(WindowGeometry, ClientRectangleFollowsTheStyles) {
  HWND parent = make("parent", WS_POPUP, RECT{0, 0, 400, 300});
  for (const frame_case& c : frame_cases) {
    SCOPED_TRACE(c.what);
    bool child = (c.style & WS_CHILD) != 0;  // a top-level window's "id" would be its menu
    HWND h = make("w", c.style, RECT{10, 20, 210, 120}, child ? parent : nullptr, child ? 1 : 0, c.ex_style);
    ASSERT_TRUE(h);
    RECT client, window;
    GetClientRect(h, &client);
    GetWindowRect(h, &window);
    // GetClientRect starts at 0, 0, so right and bottom are a plain width and height: the caption
    // row expects 197 - 3 = 194 by 97 - 22 = 75. Where the client area sits in the window has to
    // come from ClientToScreen below.
    EXPECT_EQ(client.right, c.client.right - c.client.left);
    EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x - window.left, c.client.left);
    EXPECT_EQ(origin.y - window.top, c.client.top);
    EXPECT_EQ(window.right - window.left, 200);
    // AdjustWindowRectEx is the inverse (scroll bars are not part of it).
    if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
      // Growing the client size must give back the outer size. The origin moves to negative
      // coordinates (the caption row goes from {0, 0, 194, 75} to {-3, -22, 197, 78}), so only the
      // differences are compared.
      RECT r{0, 0, client.right, client.bottom};
      DWORD style = c.style & ~WS_CHILD;
      AdjustWindowRectEx(&r, style, FALSE, c.ex_style);
      EXPECT_EQ(r.right - r.left, 200);
      EXPECT_EQ(r.bottom - r.top, 100);
    }
    DestroyWindow(h);
  }
}

TEST_F(WindowGeometry, FrameChangedRecomputesTheClientArea) {
  HWND h = make("h", WS_POPUP, RECT{0, 0, 100, 50});
  SetWindowLongW(h, GWL_STYLE, LONG(WS_POPUP | WS_BORDER));
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 100);  // styles alone change nothing yet
  clear();
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 98);
  EXPECT_EQ(r.bottom, 48);
  // WM_SIZE is expected although SWP_NOSIZE keeps the outer size: the new border takes a pixel
  // from each side, so the client area shrinks from 100 x 50 to 98 x 48.
  auto t = trace({WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE});
  EXPECT_EQ(t, (std::vector<std::string>{"h:WM_NCCALCSIZE", "h:WM_WINDOWPOSCHANGED", "h:WM_SIZE"}));
  // This relies on WM_SIZE being the last message logged; its lparam carries the new client width
  // in the low word and the height in the high word.
  EXPECT_EQ(log().back().lparam, MAKELPARAM(98, 48));
}

TEST_F(WindowGeometry, MoveWindowSendsMoveAndSize) {
  HWND parent = make("p", WS_POPUP, RECT{100, 100, 400, 400});
  HWND c = make("c", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, parent, 1);
  clear();
  MoveWindow(c, 20, 30, 80, 50, TRUE);
  auto t = trace({WM_MOVE, WM_SIZE});
  EXPECT_EQ(t, (std::vector<std::string>{"c:WM_MOVE", "c:WM_SIZE"}));
  POINT p{0, 0};
  ClientToScreen(c, &p);
  // The parent has no frame, so its client origin is its corner at 100, 100, and the child moved
  // to 20, 30 lands at 120, 130 on the screen.
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, 130);
  POINT q{5, 5};
  MapWindowPoints(c, parent, &q, 1);
  EXPECT_EQ(q.x, 25);
  EXPECT_EQ(q.y, 35);
  ScreenToClient(c, &p);
  EXPECT_EQ(p.x, 0);
}

TEST_F(WindowGeometry, ZOrderFollowsSetWindowPos) {
  HWND p = make("p", WS_POPUP, RECT{0, 0, 100, 100});
  HWND a = make("a", WS_CHILD, RECT{0, 0, 10, 10}, p, 1);
  HWND b = make("b", WS_CHILD, RECT{0, 0, 10, 10}, p, 2);
  HWND c = make("c", WS_CHILD, RECT{0, 0, 10, 10}, p, 3);
  // Walks the children from the top of the z-order down and joins their names, so "abc" means a
  // lies above b and b above c. Each step below starts from the order the previous one left.
  auto order = [&] {
    std::string s;
    for (HWND h = GetWindow(p, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) s += name_of(h);
    return s;
  };
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  EXPECT_EQ(order(), "abc");
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "cab");
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "abc");
  // The second argument is the window to be placed behind, so a goes directly beneath b. With
  // SWP_NOZORDER, as in the next call, that argument is ignored and the order stays.
  SetWindowPos(a, b, 0, 0, 0, 0, keep);
  EXPECT_EQ(order(), "bac");
  SetWindowPos(a, c, 0, 0, 0, 0, keep | SWP_NOZORDER);
  EXPECT_EQ(order(), "bac");
  BringWindowToTop(c);
  EXPECT_EQ(order(), "cba");
}

TEST_F(WindowGeometry, WindowFromPointHonoursTransparencyAndChildWindowFromPointDoesNot) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
  HWND label = make("label", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 110}, p, 1);   // top of the z-order
  HWND under = make("under", WS_CHILD | WS_VISIBLE, RECT{50, 50, 150, 150}, p, 2);  // beneath it
  HWND off = make("off", WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{150, 10, 190, 40}, p, 3);
  hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == label && m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  };
  // The point lies in both children. The label is asked first, answers HTTRANSPARENT and passes
  // the search on to the sibling beneath; at 20, 20 no sibling lies beneath, so the parent is
  // found.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), under);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), p);
  // ChildWindowFromPoint goes by rectangles and z-order without asking WM_NCHITTEST, so the label
  // is found here. A point in no child gives the parent itself, and one outside the parent gives
  // null.
  EXPECT_EQ(ChildWindowFromPoint(p, POINT{60, 60}), label);
  EXPECT_EQ(ChildWindowFromPoint(p, POINT{5, 5}), p);
  EXPECT_EQ(ChildWindowFromPoint(p, POINT{500, 5}), nullptr);
  // A disabled child lets its parent have the mouse.
  EXPECT_EQ(WindowFromPoint(POINT{160, 20}), p);
  EXPECT_EQ(ChildWindowFromPointEx(p, POINT{160, 20}, CWP_SKIPDISABLED), p);
  EXPECT_EQ(ChildWindowFromPoint(p, POINT{160, 20}), off);
}

TEST_F(WindowGeometry, HitTestThroughAWindowRegion) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
  HWND round = make("round", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, p, 1);
  // On success the window owns the region, so the test must not delete it. `copy` below stays the
  // test's own: GetWindowRgn fills a region that already exists, hence the empty one made first.
  ASSERT_EQ(SetWindowRgn(round, CreateEllipticRgn(0, 0, 100, 100), TRUE), 1);
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), round);
  EXPECT_EQ(WindowFromPoint(POINT{3, 3}), p);  // the corner is outside the ellipse
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(round, copy), ERROR);
  EXPECT_TRUE(PtInRegion(copy, 50, 50));
  DeleteObject(copy);
}

TEST_F(WindowGeometry, ShowWindowStates) {
  HWND h = make("h", WS_OVERLAPPEDWINDOW, RECT{10, 10, 110, 110});
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
  // FALSE for this first showing, and TRUE for the SW_HIDE at the end, since a minimised window
  // still counts as visible.
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNOACTIVATE));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_NE(GetActiveWindow(), h);
  clear();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  bool maximised_size = false;
  // The log is searched by hand because the kind of sizing is in wparam, which the traces of
  // message names do not show.
  for (const entry& e : log()) maximised_size = maximised_size || (e.message == WM_SIZE && e.wparam == SIZE_MAXIMIZED);
  EXPECT_TRUE(maximised_size);
  ShowWindow(h, SW_RESTORE);
  GetWindowRect(h, &r);
  // Restoring brings back the rectangle held before maximising, 10 to 110.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 110);
  ShowWindow(h, SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WindowGeometry, EnableWindowSendsCancelModeAndEnable) {
  HWND h = make("h", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
  // The capture is taken first so that disabling has something to cancel: WM_CAPTURECHANGED is
  // expected between WM_CANCELMODE and WM_ENABLE, and no window holds the capture afterwards.
  SetCapture(h);
  clear();
  EXPECT_FALSE(EnableWindow(h, FALSE));  // it was enabled
  EXPECT_EQ(trace({WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE}),
            (std::vector<std::string>{"h:WM_CANCELMODE", "h:WM_CAPTURECHANGED", "h:WM_ENABLE"}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_TRUE(EnableWindow(h, TRUE));  // it was disabled
}

}  // namespace
