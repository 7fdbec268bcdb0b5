// Esc while the mouse button is down in a list box: a single-selection list
// goes back to its selection from before the press and says LBN_SELCANCEL;
// lists of several selections keep what the drag did.
#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;

// Plays a press, a drag and a release with injected input and compares the notifications,
// selection and caret with what Esc in between should leave. A table runs the same gesture over
// single and extended lists, with and without LBS_NOTIFY. Two further tests cover Esc with no
// button down and the WM_GETDLGCODE answer that lets the key reach the list.
class ListBoxCancel : public fixture {};

TEST_F(ListBoxCancel, EscapeDuringADragAgainstWhatFollows) {
  struct cancel_case {
    const char* what;
    DWORD style;
    int selected_before;  // -1: none
    int press, drag_to;
    bool escape;
    std::vector<std::string> expected;
    std::vector<int> selection_after;
    int caret_after;
  };
  const DWORD notify = LBS_NOTIFY;
  // In the first row, item 1 is selected, the press on 3 sends LBN_SELCHANGE, and the move to 5
  // sends nothing yet. Esc then restores 1 and sends LBN_SELCANCEL. Without Esc the second
  // LBN_SELCHANGE comes at the release.
  const cancel_case cases[] = {
      {"single: back to the old selection", notify, 1, 3, 5, true, {"lb:LBN_SELCHANGE", "lb:LBN_SELCANCEL"}, {1}, 1},
      {"single without a selection before", notify, -1, 2, 4, true, {"lb:LBN_SELCHANGE", "lb:LBN_SELCANCEL"}, {}, 0},
      {"single, pressed on the selection", notify, 3, 3, 3, true, {"lb:LBN_SELCANCEL"}, {3}, 3},
      {"without LBS_NOTIFY it restores silently", 0, 1, 3, 5, true, {}, {1}, 1},
      {"no escape: the drag's choice", notify, 1, 3, 5, false, {"lb:LBN_SELCHANGE", "lb:LBN_SELCHANGE"}, {5}, 5},
      {"extended: the drag stays", notify | LBS_EXTENDEDSEL, 1, 2, 4, true,
       {"lb:LBN_SELCHANGE", "lb:LBN_SELCHANGE"}, {2, 3, 4}, 4},
  };
  for (const cancel_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND lb = list("lb", c.style, RECT{10, 10, 150, 200}, ten());
    if (c.selected_before >= 0) {
      // LB_SETCURSEL answers LB_ERR for a list of several selections, so the extended row needs
      // LB_SETSEL.
      if (c.style & LBS_EXTENDEDSEL)
        send(lb, LB_SETSEL, TRUE, c.selected_before);
      else
        send(lb, LB_SETCURSEL, WPARAM(c.selected_before));
    }
    // LB_SETSEL leaves the caret alone, so it is placed here for every row; with no selection (-1)
    // it goes to item 0.
    send(lb, LB_SETCARETINDEX, WPARAM(std::max(c.selected_before, 0)));
    SetFocus(lb);
    pump_until_idle();
    advance(1000);  // no double click with an earlier case
    // Cleared after the focus change has been handled, so that LBN_SETFOCUS does not count.
    window_test::clear();
    plat_inject_mouse_button(plat_mouse_button::left, true, at_item(lb, c.press));
    pump_until_idle();
    plat_inject_mouse_move(at_item(lb, c.drag_to));
    pump_until_idle();
    if (c.escape) {
      plat_inject_keypress(VK_ESCAPE);
      pump_until_idle();
    }
    // Sent after Esc as well: the release must then add no notification and leave the restored
    // selection alone.
    plat_inject_mouse_button(plat_mouse_button::left, false, at_item(lb, c.drag_to));
    pump_until_idle();
    EXPECT_EQ(notifications(), c.expected);
    EXPECT_EQ(selected(lb), c.selection_after);
    EXPECT_EQ(send(lb, LB_GETCARETINDEX), c.caret_after);
    EXPECT_NE(GetCapture(), lb);
    DestroyWindow(lb);
    pump_until_idle();
  }
}

TEST_F(ListBoxCancel, EscapeWithoutADragChangesNothing) {
  HWND lb = list("lb", LBS_NOTIFY, RECT{10, 10, 150, 200}, ten());
  send(lb, LB_SETCURSEL, 4);
  SetFocus(lb);
  pump_until_idle();
  window_test::clear();
  plat_inject_keypress(VK_ESCAPE);
  pump_until_idle();
  EXPECT_TRUE(notifications().empty());
  EXPECT_EQ(selected(lb), std::vector<int>{4});
}

TEST_F(ListBoxCancel, DuringADragTheListWantsEscapeFromTheDialogManager) {
  HWND lb = list("lb", LBS_NOTIFY, RECT{10, 10, 150, 200}, ten());
  // A dialog manager would otherwise take Esc as its own cancel command, so the list asks for all
  // keys, but just while the button is down.
  EXPECT_FALSE(send(lb, WM_GETDLGCODE) & DLGC_WANTALLKEYS);
  plat_inject_mouse_button(plat_mouse_button::left, true, at_item(lb, 2));
  pump_until_idle();
  EXPECT_TRUE(send(lb, WM_GETDLGCODE) & DLGC_WANTALLKEYS);
  plat_inject_mouse_button(plat_mouse_button::left, false, at_item(lb, 2));
  pump_until_idle();
  EXPECT_FALSE(send(lb, WM_GETDLGCODE) & DLGC_WANTALLKEYS);
}

}  // namespace
