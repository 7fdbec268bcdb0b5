// The screen password dialogs: "Protect screen" refuses entries that
// differ (even in case) and takes no seventeenth character; "Unprotect
// screen" shows the caption it is given.
#include <gtest/gtest.h>

#include <string>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "tests/support/responder_rules.h"
#include "ui/projects/dlg_pwd_set.h"
#include "ui/projects/dlg_pwd_unprotect.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::act;

// GetWindowTextLengthW leaves out the terminating null while GetWindowTextW counts it, hence the +
// 1: the null lands on the string's own terminator.
std::u16string text_of(HWND window) {
  std::u16string text(size_t(GetWindowTextLengthW(window)), u'\0');
  GetWindowTextW(window, text.data(), int(text.size() + 1));
  return text;
}

// The responder's rules and log outlast a single test, so both are emptied before each one. The
// rules go again afterwards because their callbacks capture the test's locals by reference.
class PasswordDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
  void TearDown() override { plat_responder_clear_rules(); }
  // The dialog of template `id` answered by `call`.
  void answer(int id, std::function<void(HWND)> call) {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(call))});
    r.template_id = id;
    plat_responder_add(r);
  }
  // Counts only message boxes logged since the last clear whose text matches exactly; each
  // comparison adds 0 or 1.
  int boxes(const std::u16string& text) {
    int n = 0;
    for (const plat_ui_event& e : plat_responder_log()) n += e.kind == PLAT_UI_MESSAGE_BOX && e.text == text;
    return n;
  }
};

TEST_F(PasswordDialogs, ProtectScreenNeedsTwoEqualEntries) {
  struct row {
    const char16_t* first;
    const char16_t* second;
    bool accepted;
  } rows[] = {
      {u"Secret", u"secret", false},  // passwords are case-sensitive
      {u"Secret", u"Secret", true},
      {u"", u"", true},  // empty: the protection is removed
      {u"abc", u"", false},
  };
  for (const row& r : rows) {
    // Without this the first row's refusal box would still be in the log when the second row
    // expects none, and its rule would keep a callback holding references to locals that are gone.
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // Set by the callback, which runs inside DoModal, so it has its final value once DoModal
    // returns.
    bool refused = false;
    answer(CDlgPwdSet::IDD, [&](HWND d) {
      SetWindowTextW(GetDlgItem(d, CDlgPwdSet::IDC_NEW), r.first);
      SetWindowTextW(GetDlgItem(d, CDlgPwdSet::IDC_CONFIRM), r.second);
      CheckDlgButton(d, CDlgPwdSet::IDC_ASK, BST_CHECKED);
      // Any refusal box is logged before this returns, so the log can be read on the next
      // statement.
      delvo_test::click_item(d, IDOK);
      // A refusal keeps the dialog: it is then cancelled.
      refused = boxes(u"The passwords must be identical.") > 0;
      if (refused) delvo_test::click_item(d, IDCANCEL);
    });
    CDlgPwdSet dialog;
    const INT_PTR result = dialog.DoModal();
    EXPECT_EQ(result, r.accepted ? IDOK : IDCANCEL) << CString(r.first).ToUtf8();
    EXPECT_EQ(refused, !r.accepted);
    // Exactly one box for a refused row: for "abc" against an empty entry, the cancel that follows
    // must not raise a second.
    EXPECT_EQ(boxes(u"The passwords must be identical."), r.accepted ? 0 : 1);
    if (r.accepted) {
      EXPECT_EQ(dialog.GetPassword(), CString(r.first));
      EXPECT_EQ(dialog.m_bAsk, 1);
    }
  }
}

TEST_F(PasswordDialogs, NoSeventeenthCharacter) {
  std::u16string first, second;
  answer(CDlgPwdSet::IDD, [&](HWND d) {
    // The click gives the box the focus, so the keystrokes land there. Typing matters: an edit
    // control's text limit holds for user input, not for text put in with SetWindowTextW.
    for (int id : {CDlgPwdSet::IDC_NEW, CDlgPwdSet::IDC_CONFIRM}) {
      delvo_test::click_item(d, id);
      // Seventeen letters, a to q; the checks below expect sixteen, a to p, so the q is dropped in
      // both boxes and the entries still match.
      delvo_test::type_text(u"abcdefghijklmnopq");
    }
    first = text_of(GetDlgItem(d, CDlgPwdSet::IDC_NEW));
    second = text_of(GetDlgItem(d, CDlgPwdSet::IDC_CONFIRM));
    delvo_test::click_item(d, IDOK);
  });
  CDlgPwdSet dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(first, u"abcdefghijklmnop");
  EXPECT_EQ(second, first);
  EXPECT_EQ(dialog.GetPassword(), CString(u"abcdefghijklmnop"));
}

TEST_F(PasswordDialogs, UnprotectShowsItsCaptionAndTakesTheEntry) {
  struct row {
    int caption_id;
    const char16_t* caption;
  } rows[] = {{61530, u"Enter old password"}, {0, u"Unprotect screen"}, {-1, u"Unprotect screen"}};
  // Caption 61530 names a text; 0 and -1 both leave the dialog with "Unprotect screen".
  for (const row& r : rows) {
    plat_responder_clear_rules();
    std::u16string caption;
    answer(CDlgPwdUnProtect::IDD, [&](HWND d) {
      // Read while the dialog is open, since its window is gone after DoModal.
      caption = text_of(d);
      SetWindowTextW(GetDlgItem(d, CDlgPwdUnProtect::IDC_PASSWORD), u"Typed Text");
      delvo_test::click_item(d, IDOK);
    });
    CDlgPwdUnProtect dialog(r.caption_id);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, r.caption);
    EXPECT_EQ(dialog.m_strPassword, CString(u"Typed Text"));
  }
}

}  // namespace
