// Keyboard navigation of a modeless dialog whose host loop passes every
// message through IsDialogMessageW: tab order across groups, arrows in
// radio groups, Enter, Esc and mnemonics, and the default-button highlight.
#include <gtest/gtest.h>

#include "platform/dialogs/tests/dialog_test_support.h"

using namespace dialog_test;
using item = template_builder::item_desc;

namespace {

// One keystroke with its modifiers. The defaults keep the tables short: {VK_TAB} is plain Tab,
// {VK_TAB, true} is Shift+Tab and {'N', false, true} is Alt+N.
struct key {
  UINT vk;
  bool shift = false;
  bool alt = false;
};

// The host's loop of a modeless dialog.
void pump_dialog(HWND dlg) {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken the quit message off the queue, and it is not posted again, so
    // it ends this pass and no later one.
    if (m.message == WM_QUIT) break;
    // A true result means that the message has been dealt with, so dispatching it as well would
    // handle it twice. What is left over still needs TranslateMessage, which makes the characters
    // an edit receives.
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
}

// Modifiers go down before the key and come up after it in reverse order. The queue is pumped
// after each entry, not once at the end, because the focus decides where a key goes: in a run of
// Tabs, the second must reach the control that the first one focused.
void type(HWND dlg, const std::vector<key>& keys) {
  for (const key& k : keys) {
    if (k.shift) plat_inject_key(VK_SHIFT, true);
    if (k.alt) plat_inject_key(VK_MENU, true);
    plat_inject_keypress(k.vk);
    if (k.alt) plat_inject_key(VK_MENU, false);
    if (k.shift) plat_inject_key(VK_SHIFT, false);
    pump_dialog(dlg);
  }
}

constexpr DWORD tab_group = WS_VISIBLE | WS_TABSTOP | WS_GROUP;

// The classes a form is made of: the stand-ins or the standard controls.
struct class_set {
  const char* what;
  const char16_t* button;
  const char16_t* edit;
  const char16_t* label;
  const char16_t* list;
};
constexpr class_set stand_ins{"stand-in controls", u"TButton", u"TEdit", u"TStatic", u"TList"};
constexpr class_set standard{"standard controls", u"Button", u"Edit", u"Static", u"ListBox"};

// Both class sets get the same ids, styles and order, so one table of expectations serves them
// both. Item order is the tab order: edit 11, the radio group from 21, check box 24, list 25, OK,
// Cancel. Apply (26) comes last and is disabled, so Tab from Cancel has to skip it and wrap to 11.
// WS_GROUP on 24 ends the radio group, and on OK it ends the list's group.
template_builder form(const class_set& k = stand_ins) {
  return template_builder(WS_POPUP | WS_VISIBLE | WS_CAPTION, 200, 120, u"Form")
      .font(8, u"MS Shell Dlg")
      .add(item{WS_VISIBLE, 5, 5, 30, 10, 10, 0, k.label, u"&Name:"})
      .add(item{tab_group | ES_AUTOHSCROLL, 40, 5, 60, 12, 11, 0, k.edit, u"", 0, {}, WS_EX_CLIENTEDGE})
      .add(item{WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 5, 20, 90, 50, 20, 0, k.button, u"&Options"})
      .add(item{tab_group | BS_AUTORADIOBUTTON, 10, 30, 50, 10, 21, 0, k.button, u"&Red"})
      .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 42, 50, 10, 22, 0, k.button, u"&Green"})
      .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 54, 50, 10, 23, 0, k.button, u"&Blue"})
      .add(item{tab_group | BS_AUTOCHECKBOX, 100, 20, 50, 10, 24, 0, k.button, u"&Wide"})
      .add(item{tab_group | WS_VSCROLL | LBS_NOTIFY, 100, 35, 90, 50, 25, 0, k.list, u"", 0, {}, WS_EX_CLIENTEDGE})
      .add(item{tab_group | BS_DEFPUSHBUTTON, 40, 100, 40, 14, IDOK, 0, k.button, u"OK"})
      .add(item{WS_VISIBLE | WS_TABSTOP, 90, 100, 40, 14, IDCANCEL, 0, k.button, u"Cancel"})
      .add(item{WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 140, 100, 40, 14, 26, 0, k.button, u"&Apply"});
}

class DialogNavigation : public fixture {
 protected:
  HWND create(const template_builder& b) {
    bytes_ = b.bytes();
    return plat_create_dialog_indirect(nullptr, bytes_.data(), bytes_.size(), nullptr, script_proc, 0);
  }
  // The buttons' clicks (the standard controls also notify focus and
  // selection changes).
  std::vector<int> command_ids() const {
    std::vector<int> ids;
    for (auto& c : script().commands)
      if (HIWORD(c.second) == BN_CLICKED && LOWORD(c.second) != 11 && LOWORD(c.second) != 25)
        ids.push_back(LOWORD(c.second));
    return ids;
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(DialogNavigation, KeysMoveTheFocusAndPressButtons) {
  struct nav_case {
    const char* what;
    int start;  // the focused control
    std::vector<key> keys;
    int focus;  // afterwards
    std::vector<int> commands;
    int checked;  // the radio button checked afterwards (0: none)
  };
  // Take Down on Blue: the control after 23 is 24, which opens a new group, so the search wraps to
  // 21. Red is then focused, clicked and checked, hence focus 21, commands {21} and checked 21. A
  // start on a radio does not check it by itself, which is why Tab from 21 expects 0.
  const nav_case cases[] = {
      {"Tab: edit to the group's first radio", 11, {{VK_TAB}}, 21, {}, 0},
      {"Tab leaves the radio group for the next tab stop", 21, {{VK_TAB}}, 24, {}, 0},
      {"Tab skips a disabled button and wraps", IDCANCEL, {{VK_TAB}}, 11, {}, 0},
      {"Shift+Tab wraps backwards", 11, {{VK_TAB, true}}, IDCANCEL, {}, 0},
      {"Tab through the whole dialog", 11, {{VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}}, IDCANCEL, {}, 0},
      {"Down checks the next auto radio", 21, {{VK_DOWN}}, 22, {22}, 22},
      {"Down wraps within the group", 23, {{VK_DOWN}}, 21, {21}, 21},
      {"Up wraps backwards within the group", 21, {{VK_UP}}, 23, {23}, 23},
      {"a list keeps its arrows", 25, {{VK_DOWN}}, 25, {}, 0},
      {"Enter in the edit presses the default button", 11, {{VK_RETURN}}, 11, {IDOK}, 0},
      {"Enter on a push button presses it", IDCANCEL, {{VK_RETURN}}, IDCANCEL, {IDCANCEL}, 0},
      {"Esc cancels", 24, {{VK_ESCAPE}}, 24, {IDCANCEL}, 0},
      {"Alt+label: the control after the static", 25, {{'N', false, true}}, 11, {}, 0},
      {"Alt+group box: the first control in it", 11, {{'O', false, true}}, 21, {}, 0},
      {"Alt+radio: focused and clicked", 11, {{'G', false, true}}, 22, {22}, 22},
      {"Alt+check box: focused and clicked", 11, {{'W', false, true}}, 24, {24}, 0},
      {"Alt+a disabled button's letter does nothing", 11, {{'A', false, true}}, 11, {}, 0},
      {"a plain letter is a mnemonic where characters are not wanted", 24, {{'B'}}, 23, {23}, 23},
      {"a plain letter stays in the edit", 11, {{'B'}}, 11, {}, 0},
  };
  for (const class_set& k : {stand_ins, standard})
    for (const nav_case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ": " + c.what);
      // Each case gets a new dialog, so a radio checked or a focus moved by one case cannot affect
      // the next.
      HWND dlg = create(form(k));
      ASSERT_TRUE(dlg);
      pump_dialog(dlg);
      // With TRUE as the last argument, the first is the handle of the control to focus. Going
      // through the dialog, unlike a bare SetFocus, also lets it update the default-button
      // highlight.
      SendMessageW(dlg, WM_NEXTDLGCTL, WPARAM(GetDlgItem(dlg, c.start)), TRUE);
      ASSERT_EQ(GetFocus(), GetDlgItem(dlg, c.start));
      // Cleared after the focus is placed, so that notifications caused by creation or by that
      // move are not counted as results of the keys.
      script().commands.clear();
      type(dlg, c.keys);
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focus);
      EXPECT_EQ(command_ids(), c.commands);
      // The comparison gives 1 or 0, the values of BST_CHECKED and BST_UNCHECKED. When checked is
      // 0 it matches none of the ids, so all three radios must be clear.
      for (int id : {21, 22, 23}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), UINT(id == c.checked)) << id;
      DestroyWindow(dlg);
    }
}

TEST_F(DialogNavigation, EnterWithoutDefaultButtonSendsIdOk) {
  HWND dlg =
      create(template_builder(WS_POPUP | WS_VISIBLE, 100, 40).add(item{tab_group, 5, 5, 60, 10, 11, 0, u"TEdit", u""}));
  ASSERT_TRUE(dlg);
  pump_dialog(dlg);
  // Starts at -1 so that the 0 expected below can come only from a WM_COMMAND that was received,
  // not from the initial value.
  LPARAM from = -1;
  script().on_message = [&](HWND, UINT m, WPARAM, LPARAM l) -> INT_PTR {
    if (m == WM_COMMAND) from = l;
    return m == WM_INITDIALOG;
  };
  type(dlg, {{VK_RETURN}});
  ASSERT_EQ(script().commands.size(), 1u);
  EXPECT_EQ(script().commands[0].second, MAKEWPARAM(IDOK, BN_CLICKED));
  EXPECT_EQ(from, 0);  // no such button
}

TEST_F(DialogNavigation, ControlsThatWantKeysKeepThem) {
  HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 100, 60)
                        .add(item{tab_group | ES_MULTILINE | ES_WANTRETURN, 5, 5, 60, 30, 11, 0, u"TEdit", u""})
                        .add(item{tab_group | BS_DEFPUSHBUTTON, 5, 40, 40, 14, IDOK, 0, u"TButton", u"OK"}));
  ASSERT_TRUE(dlg);
  pump_dialog(dlg);
  // The test has not moved the focus itself: creation gave it to the first tab stop.
  ASSERT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  // In a plain edit these keys would press OK, move to the button and cancel. No recorded command
  // and an unchanged focus show that the dialog acted on none of them.
  type(dlg, {{VK_RETURN}, {VK_TAB}, {VK_ESCAPE}});
  EXPECT_TRUE(script().commands.empty());
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
}

TEST_F(DialogNavigation, DefaultHighlightFollowsTheFocus) {
  for (const class_set& k : {stand_ins, standard}) {
    SCOPED_TRACE(k.what);
    HWND dlg = create(form(k));
    ASSERT_TRUE(dlg);
    pump_dialog(dlg);
    HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
    // The highlight is part of the button's type, kept in the low style bits. Masking with
    // BS_TYPEMASK leaves out the window styles, which differ between OK and Cancel because only OK
    // has WS_GROUP.
    auto type_of = [](HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)) & BS_TYPEMASK; };
    SendMessageW(dlg, WM_NEXTDLGCTL, WPARAM(cancel), TRUE);
    EXPECT_EQ(type_of(cancel), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type_of(ok), BS_PUSHBUTTON);
    // From Cancel, Tab skips the disabled Apply and wraps to the edit. That is no push button, so
    // the highlight returns to the dialog's default, OK.
    type(dlg, {{VK_TAB}});  // to the edit
    EXPECT_EQ(type_of(cancel), BS_PUSHBUTTON);
    EXPECT_EQ(type_of(ok), BS_DEFPUSHBUTTON);
    // A click on a push button moves the highlight as well.
    RECT r;
    GetWindowRect(cancel, &r);
    // The point is in screen coordinates, three pixels inside the button's corner. Only the press
    // is injected before the checks, so they show that focus and highlight move on button down,
    // without waiting for the release that completes the click.
    plat_inject_mouse_button(plat_mouse_button::left, true, POINT{r.left + 3, r.top + 3});
    pump_dialog(dlg);
    EXPECT_EQ(GetFocus(), cancel);
    EXPECT_EQ(type_of(cancel), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type_of(ok), BS_PUSHBUTTON);
    plat_inject_mouse_button(plat_mouse_button::left, false, POINT{r.left + 3, r.top + 3});
    pump_dialog(dlg);
    // The dialog's default stays OK throughout.
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    DestroyWindow(dlg);
  }
}

TEST_F(DialogNavigation, ChildDialogsTakePartInTheTabOrder) {
  HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 200, 100)
                        .add(item{tab_group, 5, 5, 60, 10, 11, 0, u"TEdit", u""})
                        .add(item{tab_group, 5, 80, 40, 14, IDOK, 0, u"TButton", u"OK"}));
  ASSERT_TRUE(dlg);
  // DS_CONTROL lets the page's controls join the parent's tab order. The page itself is no stop:
  // the order runs 11, OK, 31, 32 and back to 11.
  const auto page_bytes = template_builder(WS_CHILD | WS_VISIBLE | DS_CONTROL, 100, 40)
                              .add(item{tab_group, 5, 5, 60, 10, 31, 0, u"TEdit", u""})
                              .add(item{WS_VISIBLE | WS_TABSTOP, 5, 20, 60, 10, 32, 0, u"TButton", u"b"})
                              .bytes();
  HWND page = plat_create_dialog_indirect(nullptr, page_bytes.data(), page_bytes.size(), dlg, script_proc, 0);
  ASSERT_TRUE(page);
  // The page was created after the OK button, so it comes last.
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDOK), FALSE), GetDlgItem(page, 31));
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(page, 32), FALSE), GetDlgItem(dlg, 11));
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 11), TRUE), GetDlgItem(page, 32));
  SendMessageW(dlg, WM_NEXTDLGCTL, WPARAM(GetDlgItem(dlg, IDOK)), TRUE);
  type(dlg, {{VK_TAB}});
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 31));
  // The first Tab goes from 31 to 32 inside the page, and the second leaves the page and wraps to
  // the parent's first stop.
  type(dlg, {{VK_TAB}, {VK_TAB}});
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  // A hidden page drops out of the order.
  ShowWindow(page, SW_HIDE);
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDOK), FALSE), GetDlgItem(dlg, 11));
}

TEST_F(DialogNavigation, GroupItemsAndTabItemsWithoutAControl) {
  HWND dlg = create(form());
  ASSERT_TRUE(dlg);
  // Without a starting control the search begins at the ends: forwards it gives the first tab
  // stop, backwards the last one that can be used, which is Cancel because Apply is disabled.
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), GetDlgItem(dlg, 11));
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, TRUE), GetDlgItem(dlg, IDCANCEL));
  // Group order does not depend on WS_TABSTOP: 23 has no such style and is still the answer.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 22), FALSE), GetDlgItem(dlg, 23));
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 22), TRUE), GetDlgItem(dlg, 21));
  // A group of one answers the control itself.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 24), FALSE), GetDlgItem(dlg, 24));
  // A window outside the dialog is refused.
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDesktopWindow(), FALSE), nullptr);
}

}  // namespace
