// What a button tells its parent: each programmatic operation and each
// piece of user input against the WM_COMMAND notifications that follow.
#include <functional>

#include "platform/controls/button/tests/button_fixture.h"

namespace {

using button_test::fixture;

// Drives buttons by messages and by injected mouse and keyboard input, then compares what the
// parent was told with what is expected. The first test is a table in which each row prepares a
// fresh button, clears the log, acts and checks the outcome. The others look at moments the table
// cannot show: the state during a notification, the middle of a press, and a button destroyed by
// its own click. Input is injected and then pumped, so results are read only after the queue has
// run dry.
class ButtonNotify : public fixture {};

TEST_F(ButtonNotify, OperationsAgainstTheNotificationsTheyCause) {
  using action = std::function<void(HWND)>;
  // The inner lambda copies its values, because the parameters of the outer one are gone by the
  // time the table row runs.
  auto send = [](UINT m, WPARAM w = 0, LPARAM l = 0) { return [=](HWND b) { SendMessageW(b, m, w, l); }; };
  auto click_at = [](POINT dp) { return [=](HWND b) { plat_inject_click(at(b, dp.x, dp.y)); }; };
  // The last point of the path is also where the button is released, so the path must not be
  // empty.
  auto press_move_release = [](std::vector<POINT> path) {
    return [=](HWND b) {
      // Pumped between events: each is routed (capture first) when injected.
      plat_inject_mouse_button(plat_mouse_button::left, true, at(b));
      pump_until_idle();
      for (POINT p : path) {
        plat_inject_mouse_move(at(b, p.x, p.y));
        pump_until_idle();
      }
      plat_inject_mouse_button(plat_mouse_button::left, false, at(b, path.back().x, path.back().y));
    };
  };
  // The 100 between the clicks is short enough to count as a double click, while the 1000 advanced
  // before each row is long enough to keep rows apart.
  auto double_click = [](HWND b) {
    plat_inject_click(at(b));
    advance(100);
    plat_inject_click(at(b));
  };
  struct op_case {
    const char* what;
    DWORD style;
    action setup;
    action act;
    std::vector<std::string> expected;
    // Compared with BM_GETCHECK for every kind, so rows for buttons that take no check expect 0.
    LRESULT check_after;
    bool pushed_after = false;
  };
  const action none = [](HWND) {};
  // Points are relative to the button, which is 100 wide and 30 high. So {200, 10} lies to its
  // right and {5, 90} below it, while {20, 10} is inside. In the drag out and back row the release
  // at {20, 10} therefore clicks; in the plain drag out row the release at {200, 10} does not.
  const op_case cases[] = {
      {"BM_SETCHECK", BS_AUTOCHECKBOX, none, send(BM_SETCHECK, BST_CHECKED), {}, BST_CHECKED},
      {"BM_SETCHECK on a radio button", BS_AUTORADIOBUTTON, none, send(BM_SETCHECK, BST_CHECKED), {}, BST_CHECKED},
      {"BM_SETSTATE", BS_PUSHBUTTON, none, send(BM_SETSTATE, TRUE), {}, 0, true},
      {"BM_SETSTYLE", BS_PUSHBUTTON, none, send(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE), {}, 0},
      {"WM_SETTEXT", BS_PUSHBUTTON, none,
       [](HWND b) { SetWindowTextW(b, u"Other"); }, {}, 0},
      {"BM_CLICK on a push button", BS_PUSHBUTTON, none, send(BM_CLICK), {"b:BN_CLICKED"}, 0},
      {"BM_CLICK on an auto check box", BS_AUTOCHECKBOX, none, send(BM_CLICK), {"b:BN_CLICKED"}, BST_CHECKED},
      {"BM_CLICK on a checked auto check box", BS_AUTOCHECKBOX, send(BM_SETCHECK, BST_CHECKED), send(BM_CLICK),
       {"b:BN_CLICKED"}, BST_UNCHECKED},
      {"BM_CLICK on a plain check box leaves the state to the parent", BS_CHECKBOX, none, send(BM_CLICK),
       {"b:BN_CLICKED"}, BST_UNCHECKED},
      {"BM_CLICK on a checked auto 3-state box", BS_AUTO3STATE, send(BM_SETCHECK, BST_CHECKED), send(BM_CLICK),
       {"b:BN_CLICKED"}, BST_INDETERMINATE},
      {"BM_CLICK on an indeterminate auto 3-state box", BS_AUTO3STATE, send(BM_SETCHECK, BST_INDETERMINATE),
       send(BM_CLICK), {"b:BN_CLICKED"}, BST_UNCHECKED},
      {"BM_CLICK on a plain radio button", BS_RADIOBUTTON, none, send(BM_CLICK), {"b:BN_CLICKED"}, BST_UNCHECKED},
      {"BM_CLICK on an auto radio button", BS_AUTORADIOBUTTON, none, send(BM_CLICK), {"b:BN_CLICKED"}, BST_CHECKED},
      {"BM_CLICK on a disabled button", BS_PUSHBUTTON, [](HWND b) { EnableWindow(b, FALSE); }, send(BM_CLICK), {},
       0},
      {"BM_CLICK on a group box", BS_GROUPBOX, none, send(BM_CLICK), {}, 0},
      {"BM_CLICK on an owner-drawn button", BS_OWNERDRAW, none, send(BM_CLICK), {"b:BN_CLICKED"}, 0},
      {"mouse click", BS_PUSHBUTTON, none, click_at({5, 5}), {"b:BN_CLICKED"}, 0},
      {"mouse click on an auto check box", BS_AUTOCHECKBOX, none, click_at({5, 5}), {"b:BN_CLICKED"}, BST_CHECKED},
      {"press, drag out, release", BS_PUSHBUTTON, none, press_move_release({{30, 10}, {200, 10}}), {}, 0},
      {"press, drag out and back, release", BS_PUSHBUTTON, none, press_move_release({{200, 10}, {20, 10}}),
       {"b:BN_CLICKED"}, 0},
      {"press, drag out, release on an auto check box", BS_AUTOCHECKBOX, none, press_move_release({{5, 90}}), {},
       BST_UNCHECKED},
      {"space bar", BS_PUSHBUTTON, [](HWND b) { SetFocus(b); }, [](HWND) { plat_inject_keypress(VK_SPACE); },
       {"b:BN_CLICKED"}, 0},
      {"space bar on an auto check box", BS_AUTOCHECKBOX, [](HWND b) { SetFocus(b); },
       [](HWND) { plat_inject_keypress(VK_SPACE); }, {"b:BN_CLICKED"}, BST_CHECKED},
      {"space bar held while the focus leaves", BS_PUSHBUTTON, [](HWND b) { SetFocus(b); },
       [this](HWND) {
         // The key goes down while the button has the focus and comes up after the parent has
         // taken it, so the press must end without a click.
         plat_inject_key(VK_SPACE, true);
         pump_until_idle();
         SetFocus(parent);
         plat_inject_key(VK_SPACE, false);
       },
       {}, 0},
      {"plus and minus on an auto check box", BS_AUTOCHECKBOX, [](HWND b) { SetFocus(b); },
       [](HWND) { plat_inject_text(u"+-+"); }, {"b:BN_CLICKED", "b:BN_CLICKED", "b:BN_CLICKED"}, BST_CHECKED},
      {"focus in and out with BS_NOTIFY", BS_PUSHBUTTON | BS_NOTIFY, none,
       [this](HWND b) {
         // The focus moves in the action and not in the setup, because the log is cleared between
         // the two and BN_SETFOCUS would be lost.
         SetFocus(b);
         SetFocus(parent);
       },
       {"b:BN_SETFOCUS", "b:BN_KILLFOCUS"}, 0},
      {"focus in and out without BS_NOTIFY", BS_PUSHBUTTON, none,
       [this](HWND b) {
         SetFocus(b);
         SetFocus(parent);
       },
       {}, 0},
      {"double click with BS_NOTIFY", BS_PUSHBUTTON | BS_NOTIFY, none, double_click,
       {"b:BN_SETFOCUS", "b:BN_CLICKED", "b:BN_DOUBLECLICKED"}, 0},
      {"double click without BS_NOTIFY is two clicks", BS_PUSHBUTTON, none, double_click,
       {"b:BN_CLICKED", "b:BN_CLICKED"}, 0},
      {"double click on an auto check box toggles twice", BS_AUTOCHECKBOX, none, double_click,
       {"b:BN_CLICKED", "b:BN_CLICKED"}, BST_UNCHECKED},
      {"double click on a plain radio button", BS_RADIOBUTTON, none, double_click,
       {"b:BN_CLICKED", "b:BN_DOUBLECLICKED"}, 0},
      {"double click on an owner-drawn button", BS_OWNERDRAW, none, double_click,
       {"b:BN_CLICKED", "b:BN_DOUBLECLICKED"}, 0},
      {"capture taken away during a press", BS_PUSHBUTTON, none,
       [this](HWND b) {
         plat_inject_mouse_button(plat_mouse_button::left, true, at(b));
         pump_until_idle();
         // Taking the capture in the middle of a press must cancel it: the release that follows,
         // though over the button, may not click.
         SetCapture(parent);
         plat_inject_mouse_button(plat_mouse_button::left, false, at(b));
         pump_until_idle();
         // The parent gives the capture back so that the next row's mouse input is not routed to
         // it.
         ReleaseCapture();
       },
       {}, 0},
  };
  for (const op_case& c : cases) {
    SCOPED_TRACE(c.what);
    advance(1000);  // no double click across cases
    HWND b = button("b", c.style, RECT{10, 10, 110, 40}, 7);
    ASSERT_NE(b, nullptr);
    c.setup(b);
    pump_until_idle();
    // Anything the setup caused is forgotten here, so only the action's notifications are
    // compared.
    window_test::clear();
    c.act(b);
    pump_until_idle();
    EXPECT_EQ(notifications(), c.expected);
    EXPECT_EQ(check_of(b), c.check_after);
    // Only the pushed bit is looked at, because in some rows the button still has the focus and
    // BM_GETSTATE reports that too.
    EXPECT_EQ((SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, c.pushed_after);
    EXPECT_NE(GetCapture(), b) << "kept the capture";
    // The focus leaves before the window goes, so the next row again starts with the focus on the
    // parent.
    SetFocus(parent);
    DestroyWindow(b);
    pump_until_idle();
  }
}

// An automatic button must already show its new check when BN_CLICKED arrives, since a parent
// commonly reads the check in its handler. The plain check box is the contrast: it still reads
// unchecked, as changing it is left to the parent.
TEST_F(ButtonNotify, AutoStatesChangeBeforeTheParentHears) {
  struct seen_case {
    const char* what;
    DWORD style;
    LRESULT during;
  };
  const seen_case cases[] = {
      {"auto check box", BS_AUTOCHECKBOX, BST_CHECKED},
      {"auto 3-state", BS_AUTO3STATE, BST_CHECKED},
      {"auto radio button", BS_AUTORADIOBUTTON, BST_CHECKED},
      {"plain check box", BS_CHECKBOX, BST_UNCHECKED},
  };
  for (const seen_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = button("b", c.style, RECT{10, 10, 110, 40}, 7);
    // No check value is -1, so a notification that never comes fails the comparison instead of
    // passing as unchecked.
    LRESULT during = -1;
    window_test::hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (h == parent && m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
        during = SendMessageW(reinterpret_cast<HWND>(l), BM_GETCHECK, 0, 0);
      return std::nullopt;
    };
    plat_inject_click(at(b));
    pump_until_idle();
    // The hook refers to locals of this loop pass and has to be removed before they go out of
    // scope.
    window_test::hook() = nullptr;
    EXPECT_EQ(during, c.during);
    // Keeps the next case's click, made at the same place, from counting as the second half of a
    // double click.
    advance(1000);
    DestroyWindow(b);
  }
}

TEST_F(ButtonNotify, APressCapturesTakesTheFocusAndFollowsTheMouse) {
  HWND other = button("other", BS_PUSHBUTTON, RECT{150, 10, 250, 40}, 8);
  HWND b = button("b", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 7);
  // The focus starts on another button, so that finding it on b afterwards shows that the press
  // moved it.
  SetFocus(other);
  pump_until_idle();
  plat_inject_mouse_button(plat_mouse_button::left, true, at(b));
  pump_until_idle();
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(GetCapture(), b);
  // The whole state word is compared, so a stray check bit would fail here as well.
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), LRESULT(BST_PUSHED | BST_FOCUS));
  // The button is 100 wide, so x = 150 is outside and x = 50 is inside. The capture is what lets
  // it follow the mouse out there.
  plat_inject_mouse_move(at(b, 150, 5));
  pump_until_idle();
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), LRESULT(BST_FOCUS)) << "outside: not pushed";
  plat_inject_mouse_move(at(b, 50, 5));
  pump_until_idle();
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), LRESULT(BST_PUSHED | BST_FOCUS)) << "back inside";
  // Losing the focus in the middle of a press ends it without a click.
  window_test::clear();
  SetFocus(other);
  // Read without pumping: the capture has to be gone by the time SetFocus returns.
  EXPECT_EQ(GetCapture(), nullptr);
  plat_inject_mouse_button(plat_mouse_button::left, false, at(b));
  pump_until_idle();
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), 0);
  EXPECT_TRUE(notifications().empty());
}

// The parent's handler destroys the button while the button is still inside its own click.
// Whatever runs after the notification must not count on the window or its record. Both ways to a
// click are tried, first the mouse and then BM_CLICK.
TEST_F(ButtonNotify, AParentMayDestroyTheButtonWhileItIsClicked) {
  HWND b = button("b", BS_AUTOCHECKBOX | BS_NOTIFY, RECT{10, 10, 110, 40}, 7);
  window_test::hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (h == parent && m == WM_COMMAND && HIWORD(w) == BN_CLICKED) DestroyWindow(reinterpret_cast<HWND>(l));
    return std::nullopt;
  };
  plat_inject_click(at(b));
  pump_until_idle();
  EXPECT_FALSE(IsWindow(b));
  // The mouse press took the capture, and it must not stay with a window that no longer exists.
  EXPECT_EQ(GetCapture(), nullptr);
  window_test::hook() = nullptr;
  b = button("b", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 7);
  window_test::hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (h == parent && m == WM_COMMAND && HIWORD(w) == BN_CLICKED) DestroyWindow(reinterpret_cast<HWND>(l));
    return std::nullopt;
  };
  // The window is already gone when this call returns, yet it still has to come back normally with
  // 0.
  EXPECT_EQ(SendMessageW(b, BM_CLICK, 0, 0), 0);
  EXPECT_FALSE(IsWindow(b));
  // A destroyed button answers nothing.
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessageW(b, BM_CLICK, 0, 0), 0);
}

}  // namespace
