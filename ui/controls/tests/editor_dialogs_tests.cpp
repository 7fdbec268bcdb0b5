// The editor's small dialogs: the three-line message box with its check
// box and disabled Cancel button, the find and replace dialog with the
// texts it remembers, and the tab order dialog's whole number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "tests/support/responder_rules.h"
#include "ui/controls/editor_dialogs/delvo_message_box.h"
#include "ui/controls/editor_dialogs/find_replace.h"
#include "ui/controls/editor_dialogs/tab_order_dialog.h"

namespace {

using delvo_test::act;
using delvo_test::rule;
using delvo_test::run;

// Each test adds a rule, a dialog title with a list of actions, before it calls DoModal, because
// the modal call returns only once something closes the dialog. Actions made with run read the
// live controls into locals captured by reference, since the windows cannot be asked after DoModal
// has returned. The expectations then compare those locals with the result and the dialog object's
// members.
class editor_dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // The remembered texts are reached through a static call and outlive a single dialog, so texts
    // left by an earlier test would show up in the list that the replace test compares.
    CFindReplace::RememberedTexts().RemoveAll();
  }
  void TearDown() override { plat_responder_clear_rules(); }
  static std::u16string Text(HWND dialog, int id) {
    // The buffer starts zeroed, so a control that is missing or has no text gives an empty string.
    // Text beyond 255 characters is cut.
    char16_t buffer[256]{};
    GetDlgItemTextW(dialog, id, buffer, 256);
    return std::u16string(buffer);
  }
};

TEST_F(editor_dialogs, the_message_box_shows_its_lines_and_keeps_the_check_only_with_ok) {
  const struct {
    BOOL show_check;
    bool tick;
    int button;
    INT_PTR result;
    int check_result;
  } cases[] = {
      {TRUE, true, IDOK, IDOK, 1},
      {TRUE, false, IDOK, IDOK, 0},
      {TRUE, true, IDCANCEL, IDCANCEL, 0},
      {FALSE, true, IDOK, IDOK, 0},  // a hidden box is never checked
  };
  for (const auto& c : cases) {
    plat_responder_clear_rules();
    std::vector<std::u16string> lines;
    bool check_visible = false, check_enabled = false;
    // This action has to come first, as the button press that follows closes the dialog and its
    // controls go with it.
    std::vector<plat_ui_action> actions{run([&](HWND d) {
      lines = {Text(d, 1173), Text(d, 1174), Text(d, 1175)};
      check_visible = IsWindowVisible(GetDlgItem(d, 1138));
      check_enabled = IsWindowEnabled(GetDlgItem(d, 1138));
      // The message goes straight to the control and so reaches it even when hidden. In the fourth
      // row the box is ticked this way, yet the check result must still be 0.
      if (c.tick) SendMessageW(GetDlgItem(d, 1138), BM_SETCHECK, BST_CHECKED, 0);
    })};
    // The third row ticks the box and then presses Cancel: the result is IDCANCEL and the tick is
    // dropped, giving 0 where the first row gives 1.
    actions.push_back(act(plat_ui_action::press, c.button));
    plat_responder_add(rule(PLAT_UI_DIALOG, actions, u"Number out of range"));
    CDelvoMessageBox box(u"Number out of range", u"one", u"two", u"three", c.show_check,
                         u"Do not show this warning again", FALSE);
    EXPECT_EQ(box.DoModal(), c.result);
    EXPECT_EQ(box.GetCheckResult(), c.check_result);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"one", u"two", u"three"}));
    EXPECT_EQ(check_visible, bool(c.show_check));
    EXPECT_EQ(check_enabled, bool(c.show_check));
  }
}

TEST_F(editor_dialogs, a_message_box_with_cancel_disabled_closes_only_with_ok) {
  // Starts as true so that the final check fails if the action never ran.
  bool cancel_enabled = true;
  // The order carries the proof. The IDCANCEL answer comes before the press of OK, so a dialog
  // that accepted it would return IDCANCEL from DoModal instead of the expected IDOK.
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {run([&](HWND d) { cancel_enabled = IsWindowEnabled(GetDlgItem(d, IDCANCEL)); }),
                           act(plat_ui_action::answer, IDCANCEL), act(plat_ui_action::press, IDOK)},
                          u"Error executing commands"));
  CDelvoMessageBox box(u"Error executing commands", u"One of the commands on the button failed to execute.",
                       u"Graph : ", u"text", FALSE, CString(), TRUE);
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_FALSE(cancel_enabled);
}

TEST_F(editor_dialogs, replace_all_remembers_each_search_text_once_with_case) {
  // Three searches leave two remembered texts: the second Birth equals the first and adds nothing,
  // while birth differs in case and gets its own entry.
  const char16_t* searches[] = {u"Birth", u"Birth", u"birth"};
  for (const char16_t* find : searches) {
    plat_responder_clear_rules();
    // Both texts are entered before the presses, and the last press, 1017, ends the dialog with
    // IDOK. A new dialog object is used for each search, so only the remembered texts carry over.
    plat_responder_add(rule(PLAT_UI_DIALOG,
                            {act(plat_ui_action::set_text, 1009, find), act(plat_ui_action::set_text, 1011, u"Death"),
                             act(plat_ui_action::press, 1001), act(plat_ui_action::press, 1017)},
                            u"Replace"));
    CFindReplace dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strFind, find);
    EXPECT_EQ(dialog.m_strReplace, u"Death");
    EXPECT_EQ(dialog.m_bCaseSensitive, 1);
  }
  // The next dialog offers them in its find box, in the order first used.
  std::vector<std::u16string> offered;
  plat_responder_clear_rules();
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {run([&](HWND d) {
                             HWND box = GetDlgItem(d, 1009);
                             for (int i = 0; i < int(SendMessageW(box, CB_GETCOUNT, 0, 0)); ++i) {
                               // CB_GETLBTEXT is given no buffer size, so an entry may have at
                               // most 63 characters plus the terminator. The texts stored here
                               // have five.
                               char16_t text[64]{};
                               SendMessageW(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                               offered.push_back(text);
                             }
                           }),
                           act(plat_ui_action::press, IDCANCEL)},
                          u"Replace"));
  CFindReplace closed;
  EXPECT_EQ(closed.DoModal(), IDCANCEL);
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"Birth", u"birth"}));
}

TEST_F(editor_dialogs, the_tab_order_dialog_takes_a_whole_number_only) {
  const struct {
    const char16_t* typed;
    INT_PTR result;
    int order;
  } cases[] = {{u"7", IDOK, 7}, {u"seven", IDCANCEL, 0}};
  // With 7 the first press of OK closes the dialog and the order is 7. With seven that press is
  // refused, the later IDCANCEL ends the dialog, and the order stays 0.
  for (const auto& c : cases) {
    plat_responder_clear_rules();
    // A refused entry keeps the dialog open; the rule then cancels it.
    plat_responder_add(rule(PLAT_UI_DIALOG,
                            {act(plat_ui_action::set_text, 1147, c.typed), act(plat_ui_action::press, IDOK),
                             act(plat_ui_action::press, IDCANCEL)},
                            u"Select Tab Order"));
    // Answers a message box raised while the entry is being refused, which would otherwise hold up
    // the remaining actions. It names no title, unlike the dialog rule.
    plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::answer, IDOK)}));
    CDlgSelectTabOrder dialog;
    EXPECT_EQ(dialog.DoModal(), c.result) << CString(c.typed).ToUtf8();
    EXPECT_EQ(dialog.m_nTabOrder, c.order);
  }
}

}  // namespace
