// The responder acts as a user: a rule's click, typing and choice reach an
// item only when it is shown, enabled, inside the dialog and uncovered, and
// arrive as injected input that the real controls handle; a rule that cannot
// act is a failure naming the dialog, the item and why, which fails a
// strict test at once, and so is what the lint finds in a strict test's
// dialog once it is set up. Menus choose only present, enabled items.
#include <gtest/gtest-spi.h>

#include <optional>

#include "platform/dialogs/dialog_template_writer.h"
#include "platform/responder/tests/responder_fixture.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/menus.h"

using namespace responder_test;

namespace {

// What the dialog saw, read before it closed.
struct seen {
  std::vector<std::pair<int, int>> notes;  // id, notification
  std::u16string text;
  LRESULT list = -1, combo = -1;
};

INT_PTR proc(HWND dialog, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, l);
    for (const char16_t* entry : {u"Red", u"Green", u"Blue"}) {
      SendDlgItemMessageW(dialog, 516, LB_ADDSTRING, 0, LPARAM(entry));
      SendDlgItemMessageW(dialog, 517, CB_ADDSTRING, 0, LPARAM(entry));
    }
    return TRUE;
  }
  auto* s = reinterpret_cast<seen*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (m == WM_COMMAND && s) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (code == LBN_SELCHANGE || code == CBN_SELCHANGE || (code == BN_CLICKED && id != 0)) s->notes.emplace_back(id, code);
    if (code == BN_CLICKED || id == IDCANCEL) {
      char16_t text[64] = {};
      GetDlgItemTextW(dialog, 515, text, 64);
      s->text = text;
      s->list = SendDlgItemMessageW(dialog, 516, LB_GETCURSEL, 0, 0);
      s->combo = SendDlgItemMessageW(dialog, 517, CB_GETCURSEL, 0, 0);
      EndDialog(dialog, id);
    }
    return TRUE;
  }
  return FALSE;
}

// A dialog with an edit, a list, a drop-down list and buttons: 7 shown, 8
// hidden, 9 disabled, 10 under 11, 12 beyond the right edge.
INT_PTR show(seen* s) {
  constexpr DWORD shown = WS_CHILD | WS_VISIBLE;
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 200, 120, u"Settings");
  t.item(DLG_CLASS_EDIT, shown | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 80, 12, 515, u"old");
  t.item(DLG_CLASS_LISTBOX, shown | WS_BORDER | LBS_NOTIFY, 4, 20, 80, 40, 516);
  t.item(DLG_CLASS_COMBOBOX, shown | CBS_DROPDOWNLIST | WS_VSCROLL, 4, 64, 80, 60, 517);
  t.item(DLG_CLASS_BUTTON, shown | BS_PUSHBUTTON, 100, 4, 40, 14, 7, u"Seven");
  t.item(DLG_CLASS_BUTTON, WS_CHILD | BS_PUSHBUTTON, 100, 20, 40, 14, 8, u"Eight");
  t.item(DLG_CLASS_BUTTON, shown | WS_DISABLED | BS_PUSHBUTTON, 100, 36, 40, 14, 9, u"Nine");
  t.item(DLG_CLASS_BUTTON, shown | BS_PUSHBUTTON, 100, 52, 40, 14, 11, u"Eleven");
  t.item(DLG_CLASS_BUTTON, shown | BS_PUSHBUTTON, 100, 52, 40, 14, 10, u"Ten");
  t.item(DLG_CLASS_BUTTON, shown | BS_PUSHBUTTON, 196, 70, 40, 14, 12, u"Twelve");
  t.item(DLG_CLASS_BUTTON, shown | BS_PUSHBUTTON, 150, 100, 40, 14, IDOK, u"OK");
  return DialogBoxIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes()), nullptr, proc,
                                 reinterpret_cast<LPARAM>(s));
}

class ResponderAsUser : public Responder {};

TEST_F(ResponderAsUser, ARuleActsByInputOnlyWhereAUserCould) {
  struct row {
    const char* name;
    std::vector<plat_ui_action> actions;
    INT_PTR result;
    std::string failure;  // empty: none
  } rows[] = {
      {"typed, chosen, clicked",
       {act(plat_ui_action::set_text, 515, u"typed"), act(plat_ui_action::choose_item, 516, u"Blue"),
        act(plat_ui_action::choose_item, 517, u"Green"), act(plat_ui_action::press, 7)},
       7,
       ""},
      {"hidden", {act(plat_ui_action::press, 8)}, IDOK, "dialog \"Settings\": item 8 hidden"},
      {"disabled", {act(plat_ui_action::press, 9)}, IDOK, "dialog \"Settings\": item 9 disabled"},
      {"covered", {act(plat_ui_action::press, 10)}, IDOK, "dialog \"Settings\": item 10 covered by 11"},
      {"outside", {act(plat_ui_action::press, 12)}, IDOK,
       "dialog \"Settings\": item 12 outside the dialog's client area"},
      {"missing", {act(plat_ui_action::set_text, 99, u"x")}, IDOK, "dialog \"Settings\": no item 99"},
      {"an answer no button carries", {act(plat_ui_action::answer, 4242)}, IDOK,
       "dialog \"Settings\": no shown button answers 4242 (no item 4242)"},
      {"Esc cancels", {act(plat_ui_action::answer, IDCANCEL)}, IDCANCEL, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    plat_responder_add(rule(PLAT_UI_DIALOG, r.actions));
    seen s;
    EXPECT_EQ(show(&s), r.result);
    const std::vector<std::string> failures = plat_responder_failures();
    EXPECT_EQ(failures, r.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.failure});
    if (r.result == 7) {
      EXPECT_EQ(s.text, u"typed");
      EXPECT_EQ(s.list, 2);
      EXPECT_EQ(s.combo, 1);
      // The controls' own notifications, as after a user's clicks.
      EXPECT_EQ(s.notes,
                (std::vector<std::pair<int, int>>{{516, LBN_SELCHANGE}, {517, CBN_SELCHANGE}, {7, BN_CLICKED}}));
    }
  }
}

TEST_F(ResponderAsUser, InStrictModeARuleThatCannotActFailsAtOnce) {
  std::vector<std::string> heard;
  plat_responder_set_failure_hook([&](const std::string& f) { heard.push_back(f); });
  plat_responder_set_strict(true);
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, 8), act(plat_ui_action::press, IDOK)}));
  seen s;
  EXPECT_EQ(show(&s), IDOK);
  delvo_test::fail_tests_on_responder_failures();
  // What the lint found as the dialog was set up comes first, then the rule.
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "dialog \"Settings\": laid out wrong: item 12 Button \"Twelve\" at (343,114)-(413,137) is cut "
                       "by the client area (0,0)-(350,195)",
                       "dialog \"Settings\": laid out wrong: item 11 Button \"Eleven\" at (175,85)-(245,108) overlaps "
                       "10 Button \"Ten\" at (175,85)-(245,108)",
                       "dialog \"Settings\": item 8 hidden"}));
}

INT_PTR closing_proc(HWND dialog, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) EndDialog(dialog, LOWORD(w));
  return m == WM_INITDIALOG;
}

// A dialog with one check box `width` dialog units wide.
INT_PTR show_check_box(short width) {
  plat_dialog_template_writer t(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 160, 40, u"Layout");
  t.item(DLG_CLASS_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 4, width, 10, 5,
         u"Insert before row");
  return DialogBoxIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(t.bytes()), nullptr, closing_proc,
                                 0);
}

TEST_F(ResponderAsUser, InStrictModeADialogLaidOutWrongFailsTheTestNamingTheItem) {
  plat_responder_set_strict(true);
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::answer, IDCANCEL)}));
  EXPECT_EQ(show_check_box(120), IDCANCEL);  // fits: no failure
  EXPECT_NONFATAL_FAILURE(show_check_box(30),
                          "the strict responder: dialog \"Layout\": laid out wrong: item 5 Button "
                          "\"Insert before row\": its caption needs");
}

TEST_F(ResponderAsUser, AMenuRuleChoosesOnlyAPresentEnabledItem) {
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 100, u"&Open");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 101, u"&Greyed");
  struct row {
    UINT choice;
    UINT result;
    std::string failure;
  } rows[] = {{100, 100, ""}, {101, 0, "menu: item 101 greyed"}, {102, 0, "menu: no item 102"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.choice);
    reset();
    plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, int(r.choice))}));
    EXPECT_EQ(UINT(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr)), r.result);
    EXPECT_EQ(plat_responder_failures(),
              r.failure.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.failure});
  }
  DestroyMenu(menu);
  DestroyWindow(owner);
}

}  // namespace
