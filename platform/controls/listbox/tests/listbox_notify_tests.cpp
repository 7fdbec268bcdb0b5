// What a list box tells its parent: each programmatic operation and each
// piece of user input against the WM_COMMAND notifications that follow.
#include <functional>

#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;
using action = std::function<void(HWND)>;

// Pairs operations with the notifications they cause, one new list for each row of the table.
// Because the table is built before the lists exist, rows hold actions that take the window as an
// argument and run later. Each row prepares its list, gives it the focus, clears the record and
// only then acts, so the record holds just what the act caused. The selection is compared too,
// since a silent operation must still have worked.
class ListBoxNotify : public fixture {};

// Copies its arguments into the action, which runs long after this call has returned.
action msg(UINT m, WPARAM w = 0, LPARAM l = 0) {
  return [=](HWND h) { SendMessageW(h, m, w, l); };
}
action click(int index) {
  // The position is looked up when the action runs, so it fits the list of that row.
  return [=](HWND h) { plat_inject_click(fixture::at_item(h, index)); };
}
action key(UINT vk) {
  // The window is ignored: keys go to whatever has the focus, so the list must be focused first.
  return [=](HWND) { plat_inject_keypress(vk); };
}

TEST_F(ListBoxNotify, OperationsAgainstTheNotificationsTheyCause) {
  const action none = [](HWND) {};
  auto double_click = [this](int index) {
    return [this, index](HWND h) {
      plat_inject_click(at_item(h, index));
      // Short enough for the two clicks to count as a double click, unlike the 1000 between rows.
      advance(100);
      plat_inject_click(at_item(h, index));
    };
  };
  auto drag = [](int from, int to) {
    return [=](HWND h) {
      plat_inject_mouse_button(plat_mouse_button::left, true, at_item(h, from));
      // The press is handled before the move is queued, and the move before the release, so the
      // list goes through all three stages.
      pump_until_idle();
      plat_inject_mouse_move(at_item(h, to));
      pump_until_idle();
      plat_inject_mouse_button(plat_mouse_button::left, false, at_item(h, to));
    };
  };
  auto below_items = [](HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    // Two pixels above the bottom edge is past the last item only while the list is taller than
    // its ten items. The point is mapped to screen coordinates, which is what the injected click
    // takes.
    POINT p{5, r.bottom - 2};
    MapWindowPoints(h, nullptr, &p, 1);
    plat_inject_click(p);
  };
  const char16_t* apple = u"item 7";
  struct op_case {
    const char* what;
    DWORD style;
    action setup;
    action act;
    std::vector<std::string> expected;
    std::vector<int> selection_after;
  };
  const DWORD notify = LBS_NOTIFY, multi = LBS_NOTIFY | LBS_MULTIPLESEL;
  // Messages from the program never notify, even when they change the selection; only input does,
  // and only with LBS_NOTIFY. In a single list a click or an arrow that changes nothing is silent
  // too. A drag reports at the press on 1 and at the release on 3, not for the move between. In a
  // multiple list every click toggles, so a click on a selected item also reports.
  const op_case cases[] = {
      {"LB_SETCURSEL", notify, none, msg(LB_SETCURSEL, 3), {}, {3}},
      {"LB_SETCURSEL -1 clears", notify, msg(LB_SETCURSEL, 3), msg(LB_SETCURSEL, WPARAM(-1)), {}, {}},
      {"LB_SELECTSTRING", notify, none, msg(LB_SELECTSTRING, WPARAM(-1), LPARAM(apple)), {}, {7}},
      {"LB_SETSEL", multi, none, msg(LB_SETSEL, TRUE, 4), {}, {4}},
      {"LB_SELITEMRANGE", multi, none, msg(LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 3)), {}, {1, 2, 3}},
      {"LB_SETCARETINDEX", multi, none, msg(LB_SETCARETINDEX, 5), {}, {}},
      {"LB_SETTOPINDEX", notify, none, msg(LB_SETTOPINDEX, 5), {}, {}},
      {"LB_DELETESTRING of the selection", notify, msg(LB_SETCURSEL, 0), msg(LB_DELETESTRING, 0), {}, {}},
      {"LB_RESETCONTENT", notify, msg(LB_SETCURSEL, 2), msg(LB_RESETCONTENT), {}, {}},
      {"LB_ADDSTRING", notify, none, msg(LB_ADDSTRING, 0, LPARAM(apple)), {}, {}},
      {"a click without LBS_NOTIFY", 0, none, click(2), {}, {2}},
      {"a click", notify, none, click(2), {"lb:LBN_SELCHANGE"}, {2}},
      {"a click on the selected item", notify, msg(LB_SETCURSEL, 2), click(2), {}, {2}},
      {"a click below the items", notify, msg(LB_SETCURSEL, 1), below_items, {}, {1}},
      {"a double click", notify, none, double_click(1), {"lb:LBN_SELCHANGE", "lb:LBN_DBLCLK"}, {1}},
      {"a double click without LBS_NOTIFY", 0, none, double_click(1), {}, {1}},
      {"a drag: the press, then the release", notify, none, drag(1, 3), {"lb:LBN_SELCHANGE", "lb:LBN_SELCHANGE"},
       {3}},
      {"the down arrow", notify, msg(LB_SETCURSEL, 2), key(VK_DOWN), {"lb:LBN_SELCHANGE"}, {3}},
      {"the down arrow without LBS_NOTIFY", 0, msg(LB_SETCURSEL, 2), key(VK_DOWN), {}, {3}},
      {"the up arrow on the first item", notify, msg(LB_SETCURSEL, 0), key(VK_UP), {}, {0}},
      {"a click in a multiple list", multi, msg(LB_SETSEL, TRUE, 1), click(4), {"lb:LBN_SELCHANGE"}, {1, 4}},
      {"a click on a selected item of a multiple list", multi, msg(LB_SETSEL, TRUE, 4), click(4),
       {"lb:LBN_SELCHANGE"}, {}},
      {"a click on a list without selection", notify | LBS_NOSEL, none, click(2), {}, {}},
  };
  for (const op_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND lb = list("lb", c.style, RECT{10, 10, 150, 200}, ten());
    ASSERT_TRUE(lb);
    c.setup(lb);
    SetFocus(lb);
    pump_until_idle();
    advance(1000);  // no double click with an earlier case
    // Has to come after the setup and the focus change, since gaining the focus notifies as well.
    window_test::clear();
    c.act(lb);
    pump_until_idle();
    EXPECT_EQ(notifications(), c.expected);
    EXPECT_EQ(selected(lb), c.selection_after);
    DestroyWindow(lb);
    pump_until_idle();
  }
}

TEST_F(ListBoxNotify, FocusNotificationsComeWithOrWithoutLbsNotify) {
  for (DWORD style : {DWORD(0), LBS_NOTIFY}) {
    SCOPED_TRACE(style);
    HWND lb = list("lb", style, RECT{10, 10, 150, 100}, ten());
    HWND other = list("other", 0, RECT{160, 10, 300, 100});
    window_test::clear();
    SetFocus(lb);
    SetFocus(other);
    pump_until_idle();
    // The list losing the focus reports before the one gaining it. Both rounds expect the same
    // three, so the focus pair does not depend on the style.
    EXPECT_EQ(notifications(), (std::vector<std::string>{"lb:LBN_SETFOCUS", "lb:LBN_KILLFOCUS",
                                                         "other:LBN_SETFOCUS"}));
    DestroyWindow(lb);
    DestroyWindow(other);
  }
}

}  // namespace
