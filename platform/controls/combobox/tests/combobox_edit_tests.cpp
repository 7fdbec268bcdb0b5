// Combo boxes with an edit (CBS_DROPDOWN, CBS_SIMPLE): the edit is child
// 1001, its text follows the selection without CBN_EDITCHANGE, and the
// user's typing is reported.
#include "platform/controls/combobox/tests/combobox_test_support.h"
#include "platform/win32/input.h"

namespace {

using namespace combo_test;
using notes_t = std::vector<std::string>;


// Holds at most 63 characters and the terminator, so a longer text comes back cut. The zeroed
// buffer yields an empty string when nothing is written.
std::u16string text_of(HWND hwnd) {
  WCHAR buffer[64] = {};
  GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

// SetUp, inherited from the fixture, makes only the parent window. A test calls make() first,
// since both handles are null until then.
class ComboEdit : public fixture {
 protected:
  void make(DWORD style) {
    combo = make_combo(style);
    ASSERT_TRUE(combo);
    edit = GetDlgItem(combo, COMBO_EDIT_ID);
    ASSERT_TRUE(edit);
    add(combo, {u"north", u"south", u"east", u"west"});
    pump_until_idle();
    // Emptied only after the queue has run dry, so that messages from creating and filling the
    // combo do not show up in a test's notes().
    window_test::clear();
  }
  HWND combo{}, edit{};
};

TEST_F(ComboEdit, TheEditIsChild1001AndCarriesTheText) {
  make(CBS_DROPDOWN);
  WCHAR cls[16] = {};
  GetClassNameW(edit, cls, 16);
  EXPECT_EQ(std::u16string(cls), u"Edit");
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_EQ(info.hwndItem, edit);
  // The combo is unsorted, so entries keep the order of make(): north 0, south 1, east 2, west 3.
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(text_of(edit), u"east");
  EXPECT_EQ(text_of(combo), u"east");
  SendMessageW(combo, WM_SETTEXT, 0, text(u"anything"));
  EXPECT_EQ(text_of(edit), u"anything") << "any text, not only entries";
  // The range travels as start in the low word and end in the high word, but is read back through
  // two DWORD pointers.
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
  DWORD start = 0, end = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
}

TEST_F(ComboEdit, EditChangeComesOnlyFromTheUser) {
  make(CBS_DROPDOWN);
  struct op {
    const char* what;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  // The order matters: "we" selects west, which gives the next case a selection to clear, and the
  // reset comes last because it removes the entries the others need.
  const op programmatic[] = {
      {"set text", WM_SETTEXT, 0, text(u"x")},
      {"set the selection", CB_SETCURSEL, 1, 0},
      {"select by prefix", CB_SELECTSTRING, WPARAM(-1), text(u"we")},
      {"clear the selection", CB_SETCURSEL, WPARAM(-1), 0},
      {"reset", CB_RESETCONTENT, 0, 0},
  };
  for (const op& o : programmatic) {
    SCOPED_TRACE(o.what);
    window_test::clear();
    SendMessageW(combo, o.message, o.wparam, o.lparam);
    pump_until_idle();
    EXPECT_EQ(notes(combo), notes_t{});
  }
  SetFocus(combo);
  pump_until_idle();
  EXPECT_EQ(GetFocus(), edit) << "the combo passes the focus to its edit";
  // Taking the focus is itself reported as SETFOCUS, so the log is emptied before the typing.
  window_test::clear();
  plat_inject_text(u"n");
  pump_until_idle();
  // The comparison covers the whole list: EDITUPDATE must come before EDITCHANGE, with nothing
  // else beside them.
  EXPECT_EQ(notes(combo), (notes_t{"EDITUPDATE", "EDITCHANGE"}));
  EXPECT_EQ(text_of(combo), u"n");
}

TEST_F(ComboEdit, TheButtonDropsAndTypingHighlightsTheMatch) {
  make(CBS_DROPDOWN);
  plat_inject_click(centre(edit));
  pump_until_idle();
  EXPECT_FALSE(dropped(combo)) << "a press in the edit only edits";
  EXPECT_EQ(GetFocus(), edit);
  // Drops the SETFOCUS caused by the click in the edit, so the press on the button must account
  // for DROPDOWN alone.
  window_test::clear();
  plat_inject_click(button_point(combo));
  pump_until_idle();
  ASSERT_TRUE(dropped(combo));
  EXPECT_EQ(notes(combo), notes_t{"DROPDOWN"});
  // Only "west", entry 3, starts with these letters. Return then takes the match as the selection,
  // completes the text and closes the list.
  plat_inject_text(u"we");
  pump_until_idle();
  plat_inject_keypress(VK_RETURN);
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 3);
  EXPECT_EQ(text_of(edit), u"west");
  EXPECT_FALSE(dropped(combo));
}

TEST_F(ComboEdit, ArrowsInTheEditMoveTheSelection) {
  make(CBS_DROPDOWN);
  SetFocus(edit);
  // Gives the arrow a known start: Down goes from north (0) to south (1). The clear below keeps
  // this setup out of the result.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  pump_until_idle();
  window_test::clear();
  plat_inject_keypress(VK_DOWN);
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 1);
  EXPECT_EQ(text_of(edit), u"south");
  // The list stays closed, so there is no DROPDOWN or CLOSEUP, and the changed text brings no
  // EDITCHANGE because the selection caused it.
  EXPECT_EQ(notes(combo), (notes_t{"SELENDOK", "SELCHANGE"}));
}

TEST_F(ComboEdit, ASimpleComboShowsItsListAlways) {
  make(CBS_SIMPLE);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(GetParent(info.hwndList), combo);
  EXPECT_TRUE(IsRectEmpty(&info.rcButton));
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  int h = int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  // Skips the list's edge and one whole entry, then goes half way into the next. With entries 16
  // high this is 2 + 16 + 8 = 26 below the list's top, inside entry 1.
  POINT second{list.left + 10, list.top + 2 + h + h / 2};
  plat_inject_click(second);
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 1);
  EXPECT_EQ(text_of(edit), u"south");
  EXPECT_EQ(notes(combo), (notes_t{"SETFOCUS", "SELCHANGE"}));
  window_test::clear();
  // The manual clock moves only a little, so the second press at the same point counts as a double
  // click.
  advance(100);
  plat_inject_click(second);
  pump_until_idle();
  EXPECT_EQ(notes(combo), notes_t{"DBLCLK"});
  // The dropped state stays false even though the list is visible, because a simple combo's list
  // is a fixed child.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_FALSE(dropped(combo)) << "nothing to drop";
}

}  // namespace

namespace {

class ComboFocus : public combo_test::fixture {};

TEST_F(ComboFocus, FocusIsReportedOnceForTheComboAndItsEdit) {
  // A sibling clear of the combo's rectangle (10 to 160 across, 10 to 210 down), used to take the
  // focus away.
  HWND other = window_test::make("other", WS_CHILD | WS_VISIBLE, RECT{300, 250, 350, 280}, top, 2);
  struct focus_case {
    const char* what;
    DWORD style;
  };
  const focus_case cases[] = {{"drop-down list", CBS_DROPDOWNLIST}, {"drop-down", CBS_DROPDOWN}, {"simple", CBS_SIMPLE}};
  for (const focus_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND combo = make_combo(c.style);
    ASSERT_TRUE(combo);
    // Null for a drop-down list, which has no edit. The focus then stays on the combo itself, as
    // the later GetFocus check allows for.
    HWND edit = GetDlgItem(combo, COMBO_EDIT_ID);
    window_test::clear();
    SetFocus(combo);
    if (edit) SetFocus(edit);  // moving within the combo box says nothing
    SetFocus(combo);
    pump_until_idle();
    EXPECT_EQ(notes(combo), notes_t{"SETFOCUS"});
    EXPECT_EQ(GetFocus(), edit ? edit : combo);
    window_test::clear();
    SetFocus(other);
    pump_until_idle();
    EXPECT_EQ(notes(combo), notes_t{"KILLFOCUS"});
    // The next style is created with the same id and rectangle, so the old combo has to go first.
    DestroyWindow(combo);
  }
}

TEST_F(ComboFocus, ADisabledComboDoesNotDropAndDisablingClosesIt) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  add(combo, {u"a", u"b"});
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(dropped(combo));
  window_test::clear();
  EnableWindow(combo, FALSE);
  pump_until_idle();
  EXPECT_FALSE(dropped(combo));
  // Closing by disabling counts as a cancel: SELENDCANCEL comes before CLOSEUP, and no SELCHANGE
  // follows.
  EXPECT_EQ(notes(combo), (notes_t{"SELENDCANCEL", "CLOSEUP"}));
  // Tries both ways in, the message and a user's click, because neither may open a disabled combo.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  plat_inject_click(centre(combo));
  pump_until_idle();
  EXPECT_FALSE(dropped(combo));
}

}  // namespace
