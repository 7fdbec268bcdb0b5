// Injected input against the message log: clicks and double clicks, the
// wheel, capture, focus, activation and keys.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/tests/window_test_log.h"
#include "tests/support/platform_scope.h"

using namespace window_test;

namespace {

class WindowInput : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    register_class(u"DblWnd", CS_DBLCLKS);
    top = make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    a = make("a", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, top, 1);
    b = make("b", WS_CHILD | WS_VISIBLE, RECT{100, 10, 150, 60}, top, 2);
    dbl = make("dbl", WS_CHILD | WS_VISIBLE, RECT{10, 100, 60, 150}, top, 3, 0, u"DblWnd");
    pump_until_idle();
    clear();
  }
  HWND top{}, a{}, b{}, dbl{};
  delvo_test::scoped_manual_clock clock;
};

const std::vector<UINT> mouse_messages{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE,
                                       WM_MOUSEWHEEL,  WM_CAPTURECHANGED};

TEST_F(WindowInput, DoubleClicksOnlyForClassesThatAskForThem) {
  struct click_case {
    const char* what;
    POINT at;
    uint64_t pause_ms;
    POINT second;
    std::vector<std::string> expected;
  };
  const click_case cases[] = {
      {"with CS_DBLCLKS", {20, 110}, 100, {21, 111},
       {"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDBLCLK", "dbl:WM_LBUTTONUP"}},
      {"without CS_DBLCLKS", {20, 20}, 100, {20, 20},
       {"a:WM_LBUTTONDOWN", "a:WM_LBUTTONUP", "a:WM_LBUTTONDOWN", "a:WM_LBUTTONUP"}},
      {"too slow", {20, 110}, 600, {20, 110},
       {"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP"}},
      {"too far", {20, 110}, 100, {25, 110},
       {"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP"}},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.what);
    advance(1000);  // no double click across cases
    clear();
    plat_inject_click(c.at);
    advance(c.pause_ms);
    plat_inject_click(c.second);
    pump_until_idle();
    EXPECT_EQ(trace({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), c.expected);
  }
}

TEST_F(WindowInput, MouseMessagesCarryClientPointsAndExactKeyFlags) {
  plat_inject_mouse_button(plat_mouse_button::left, true, POINT{30, 40});
  plat_inject_mouse_move(POINT{31, 41});
  plat_inject_key(VK_SHIFT, true);
  plat_inject_mouse_move(POINT{32, 42});
  plat_inject_key(VK_SHIFT, false);
  plat_inject_mouse_button(plat_mouse_button::left, false, POINT{32, 42});
  pump_until_idle();
  std::vector<std::pair<WPARAM, LPARAM>> seen;
  for (const entry& e : log())
    if (e.hwnd == a && (e.message == WM_MOUSEMOVE || e.message == WM_LBUTTONDOWN || e.message == WM_LBUTTONUP))
      seen.push_back({e.wparam, e.lparam});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(WPARAM(MK_LBUTTON), MAKELPARAM(20, 30)));
  EXPECT_EQ(seen[1], std::make_pair(WPARAM(MK_LBUTTON), MAKELPARAM(21, 31)));
  EXPECT_EQ(seen[2], std::make_pair(WPARAM(MK_LBUTTON | MK_SHIFT), MAKELPARAM(22, 32)));
  EXPECT_EQ(seen[3], std::make_pair(WPARAM(0), MAKELPARAM(22, 32)));
}

// The wheel goes to the window under the pointer whatever has the focus
// (a table scrolls without a click into it first), to the capture while a
// window holds it, to none while the window beneath is disabled; each
// window passes it up to its parent by default.
TEST_F(WindowInput, TheWheelGoesUnderThePointerAndBubblesUp) {
  const struct {
    const char* what;
    HWND capture;
    HWND disabled;
    POINT at;
    std::vector<std::string> expected;
  } cases[] = {
      {"over b, a has the focus", nullptr, nullptr, {120, 20}, {"b:WM_MOUSEWHEEL", "top:WM_MOUSEWHEEL"}},
      {"over a", nullptr, nullptr, {20, 20}, {"a:WM_MOUSEWHEEL", "top:WM_MOUSEWHEEL"}},
      {"over b while a holds the capture", a, nullptr, {120, 20}, {"a:WM_MOUSEWHEEL", "top:WM_MOUSEWHEEL"}},
      {"over the parent of a disabled b", nullptr, b, {120, 20}, {"top:WM_MOUSEWHEEL"}},
      {"over a disabled window", nullptr, top, {20, 20}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetFocus(a);
    if (c.capture) SetCapture(c.capture);
    if (c.disabled) EnableWindow(c.disabled, FALSE);
    clear();
    plat_inject_wheel(-WHEEL_DELTA, c.at);
    pump_until_idle();
    EXPECT_EQ(trace({WM_MOUSEWHEEL}), c.expected);
    if (!c.expected.empty()) {
      // The last wheel message: a repaint may follow it in the log.
      auto last = std::find_if(log().rbegin(), log().rend(), [](const entry& e) { return e.message == WM_MOUSEWHEEL; });
      ASSERT_NE(last, log().rend());
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(last->wparam), -WHEEL_DELTA);
    }
    if (c.capture) ReleaseCapture();
    if (c.disabled) EnableWindow(c.disabled, TRUE);
  }
}

TEST_F(WindowInput, CaptureTakesTheMouseAcrossWindows) {
  hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == a && m == WM_LBUTTONDOWN) SetCapture(a);
    if (h == a && m == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  };
  plat_inject_mouse_button(plat_mouse_button::left, true, POINT{20, 20});
  pump_until_idle();
  plat_inject_mouse_move(POINT{120, 20});  // over b
  plat_inject_mouse_button(plat_mouse_button::left, false, POINT{120, 20});
  pump_until_idle();
  plat_inject_mouse_move(POINT{121, 20});
  pump_until_idle();
  EXPECT_EQ(trace(mouse_messages),
            (std::vector<std::string>{"a:WM_LBUTTONDOWN", "a:WM_MOUSEMOVE", "a:WM_LBUTTONUP", "a:WM_CAPTURECHANGED",
                                      "b:WM_MOUSEMOVE"}));
  // The captured move is in a's client coordinates, outside it.
  for (const entry& e : log()) {
    if (e.hwnd == a && e.message == WM_MOUSEMOVE) {
      EXPECT_EQ(e.lparam, MAKELPARAM(110, 10));
    }
  }
}

// A hand's whole gesture, injected before any of it is handled (a quick
// drag, a click and a key typed at once): what follows the press goes
// where the press's handling sends it, the capture it took or the focus it
// gave.
TEST_F(WindowInput, AGestureInjectedWholeGoesWhereItsPressSendsIt) {
  hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h == a && m == WM_LBUTTONDOWN) {
      SetCapture(a);
      SetFocus(a);
    }
    if (h == a && m == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  };
  SetFocus(b);
  pump_until_idle();
  clear();
  plat_inject_mouse_button(plat_mouse_button::left, true, POINT{20, 20});
  plat_inject_mouse_move(POINT{120, 20});  // over b
  plat_inject_mouse_button(plat_mouse_button::left, false, POINT{120, 20});
  plat_inject_keypress('X');
  pump_until_idle();
  EXPECT_EQ(trace({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP}),
            (std::vector<std::string>{"a:WM_LBUTTONDOWN", "a:WM_MOUSEMOVE", "a:WM_LBUTTONUP", "a:WM_KEYDOWN",
                                      "a:WM_KEYUP"}));
}

TEST_F(WindowInput, FocusMessagesNameTheOtherWindow) {
  SetFocus(a);
  clear();
  SetFocus(b);
  ASSERT_EQ(log().size(), 2u);
  EXPECT_EQ(trace(), (std::vector<std::string>{"a:WM_KILLFOCUS", "b:WM_SETFOCUS"}));
  EXPECT_EQ(log()[0].wparam, WPARAM(b));
  EXPECT_EQ(log()[1].wparam, WPARAM(a));
  // Destroying the focused window moves the focus to its parent.
  clear();
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(trace({WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY}),
            (std::vector<std::string>{"b:WM_KILLFOCUS", "top:WM_SETFOCUS", "b:WM_DESTROY"}));
}

TEST_F(WindowInput, AClickActivatesAnInactiveWindow) {
  HWND other = make("other", WS_POPUP | WS_VISIBLE, RECT{300, 0, 400, 100});
  ASSERT_EQ(GetActiveWindow(), other);
  clear();
  plat_inject_click(POINT{20, 20});
  pump_until_idle();
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(trace({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}),
            (std::vector<std::string>{"a:WM_MOUSEACTIVATE", "top:WM_MOUSEACTIVATE", "other:WM_ACTIVATE",
                                      "top:WM_ACTIVATE", "a:WM_LBUTTONDOWN"}));
  for (const entry& e : log())
    if (e.hwnd == top && e.message == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(e.wparam), WA_CLICKACTIVE);
      EXPECT_EQ(e.lparam, LPARAM(other));
    }
}

TEST_F(WindowInput, ADisabledWindowGetsNoMouseInput) {
  EnableWindow(top, FALSE);
  clear();
  plat_inject_click(POINT{20, 20});
  pump_until_idle();
  EXPECT_TRUE(trace({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  EXPECT_EQ(plat_input_recorded().beeps.size(), 1u);
  // A disabled child passes the click to its parent.
  EnableWindow(top, TRUE);
  EnableWindow(a, FALSE);
  clear();
  plat_inject_click(POINT{20, 20});
  pump_until_idle();
  EXPECT_EQ(trace({WM_LBUTTONDOWN}), (std::vector<std::string>{"top:WM_LBUTTONDOWN"}));
}

TEST_F(WindowInput, KeysBecomeCharactersAndAltF4Closes) {
  SetFocus(a);
  std::u16string chars;
  bool shift_seen_in_click = false;
  hook() = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CHAR) chars.push_back(char16_t(w));
    if (m == WM_LBUTTONDOWN) shift_seen_in_click = GetKeyState(VK_SHIFT) < 0;
    return std::nullopt;
  };
  plat_inject_keypress('A');
  plat_inject_key(VK_SHIFT, true);
  plat_inject_keypress('A');
  plat_inject_keypress('1');
  plat_inject_mouse_button(plat_mouse_button::left, true, POINT{20, 20});
  plat_inject_key(VK_SHIFT, false);
  plat_inject_mouse_button(plat_mouse_button::left, false, POINT{20, 20});
  plat_inject_key(VK_CONTROL, true);
  plat_inject_keypress('C');
  plat_inject_key(VK_CONTROL, false);
  plat_inject_text(u"\u00e9\U0001F600");
  pump_until_idle();
  // GetKeyState answers as of the message being handled, not as of now.
  EXPECT_TRUE(shift_seen_in_click);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(chars, u"aA!\x03\u00e9\U0001F600");
  // Each character arrives before its key's release.
  EXPECT_EQ(trace({WM_KEYDOWN, WM_CHAR, WM_KEYUP})[0], "a:WM_KEYDOWN");
  EXPECT_EQ(trace({WM_KEYDOWN, WM_CHAR, WM_KEYUP})[1], "a:WM_CHAR");

  // Alt+F4 closes the top-level window unless WM_SYSKEYDOWN is swallowed.
  bool swallow = true;
  hook() = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SYSKEYDOWN && w == VK_F4 && swallow) return 0;
    return std::nullopt;
  };
  plat_inject_key(VK_MENU, true);
  plat_inject_keypress(VK_F4);
  pump_until_idle();
  EXPECT_TRUE(IsWindow(top));
  swallow = false;
  plat_inject_keypress(VK_F4);
  plat_inject_key(VK_MENU, false);
  pump_until_idle();
  EXPECT_FALSE(IsWindow(top));
  EXPECT_EQ(trace({WM_SYSCOMMAND, WM_CLOSE}), (std::vector<std::string>{"top:WM_SYSCOMMAND", "top:WM_CLOSE"}));
}

TEST_F(WindowInput, MouseLeaveWhenTracked) {
  plat_inject_mouse_move(POINT{20, 20});
  pump_until_idle();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, 0};
  ASSERT_TRUE(TrackMouseEvent(&t));
  clear();
  plat_inject_mouse_move(POINT{25, 25});
  plat_inject_mouse_move(POINT{120, 20});
  plat_inject_mouse_move(POINT{20, 20});
  pump_until_idle();
  EXPECT_EQ(trace({WM_MOUSELEAVE}), (std::vector<std::string>{"a:WM_MOUSELEAVE"}));
}

}  // namespace

namespace {

class WindowSizing : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    // It erases what a resize opens, as a frame must.
    register_class(u"SizedWnd", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1)));
    top = make("sized", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300}, nullptr, 0, 0, u"SizedWnd");
    pump_until_idle();
    clear();
    // The rest of a drag is injected once the loop holds the capture, as a
    // user's hand goes on moving (input is routed when it is injected).
    hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_ENTERSIZEMOVE && rest) {
        auto go = std::move(rest);
        rest = nullptr;
        go();
      }
      return window_answer ? window_answer(h, m, w, l) : std::nullopt;
    };
  }
  // Presses at `grip` (screen), moves by `by` in two steps and releases
  // (or, with `escape`, presses Esc before the release).
  void drag(POINT grip, POINT by, bool escape = false) {
    plat_inject_mouse_move(grip);
    plat_inject_mouse_button(plat_mouse_button::left, true, grip);
    rest = [=] {
      plat_inject_mouse_move(POINT{grip.x + by.x / 2, grip.y + by.y / 2});
      plat_inject_mouse_move(POINT{grip.x + by.x, grip.y + by.y});
      if (escape) plat_inject_keypress(VK_ESCAPE);
      plat_inject_mouse_button(plat_mouse_button::left, false, POINT{grip.x + by.x, grip.y + by.y});
    };
    pump_until_idle();
  }
  std::function<void()> rest;
  handler window_answer;
  RECT rect() {
    RECT r{};
    GetWindowRect(top, &r);
    return r;
  }
  HWND top{};
};

TEST_F(WindowSizing, DraggingABorderOrCornerSizesTheWindowFromThatSide) {
  // The frame is 4 pixels wide: a grip 2 pixels in from an edge is on it.
  struct size_case {
    const char* what;
    POINT grip;
    LRESULT hit;
    POINT by;
    RECT expected;
  };
  const size_case cases[] = {
      {"left", {102, 200}, HTLEFT, {-30, 7}, {70, 100, 400, 300}},
      {"right", {397, 200}, HTRIGHT, {25, -9}, {100, 100, 425, 300}},
      {"top", {250, 102}, HTTOP, {11, -20}, {100, 80, 400, 300}},
      {"bottom", {250, 297}, HTBOTTOM, {-5, 40}, {100, 100, 400, 340}},
      {"top-left corner", {101, 101}, HTTOPLEFT, {10, 20}, {110, 120, 400, 300}},
      {"top-right corner", {398, 101}, HTTOPRIGHT, {-10, -20}, {100, 80, 390, 300}},
      {"bottom-left corner", {101, 298}, HTBOTTOMLEFT, {-10, 20}, {90, 100, 400, 320}},
      {"bottom-right corner", {398, 298}, HTBOTTOMRIGHT, {30, 30}, {100, 100, 430, 330}},
      // The smallest tracking size stops the dragged edge; the other stays.
      {"left past the smallest width", {102, 200}, HTLEFT, {250, 0}, {400 - 112, 100, 400, 300}},
      {"top past the smallest height", {250, 102}, HTTOP, {0, 250}, {100, 300 - 27, 400, 300}},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetWindowPos(top, nullptr, 100, 100, 300, 200, SWP_NOZORDER));
    ASSERT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(c.grip.x, c.grip.y)), c.hit);
    clear();
    drag(c.grip, c.by);
    const RECT r = rect();
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    EXPECT_EQ(trace({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              (std::vector<std::string>{"sized:WM_ENTERSIZEMOVE", "sized:WM_EXITSIZEMOVE"}));
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(WindowSizing, TheWindowsOwnLimitsAndAdjustmentsHoldAndEscPutsItBack) {
  // The window asks for at least 200 x 150 and keeps its width a multiple of 10.
  window_answer = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{200, 150};
      return 0;
    }
    if (m == WM_SIZING) {
      RECT* r = reinterpret_cast<RECT*>(l);
      r->right = r->left + (r->right - r->left) / 10 * 10;
      return TRUE;
    }
    return std::nullopt;
  };
  drag(POINT{398, 298}, POINT{-200, -200});
  RECT r = rect();
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 150);
  drag(POINT{100 + 198, 100 + 148}, POINT{37, 10});
  r = rect();
  EXPECT_EQ(r.right - r.left, 230);  // 237 cut to a multiple of 10
  EXPECT_EQ(r.bottom - r.top, 160);
  // Esc before the release: the window goes back to where the drag began.
  drag(POINT{102, 170}, POINT{-60, 0}, true);
  r = rect();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 230);
}

}  // namespace
