// A modal dialog of standard controls answered headless by the scripted
// responder: its rules type into the fields, press buttons or answer, and
// what the dialog read back and returned is checked.
#include <gtest/gtest.h>

#include "platform/dialogs/tests/dialog_test_support.h"
#include "platform/responder/responder.h"

using namespace dialog_test;
using item = template_builder::item_desc;

namespace {

// The responder's rules, log and strict flag are shared state outside the fixture, so they are
// reset on both sides of each test. A rule left behind could answer another test's dialog.
class DialogResponder : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(true);
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(false);
    fixture::TearDown();
  }
};

std::vector<uint8_t> name_dialog() {
  return template_builder(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 150, 60, u"Name")
      .font(8, u"MS Shell Dlg")
      .add(item{WS_VISIBLE, 5, 7, 30, 8, 10, DLG_CLASS_STATIC, {}, u"&Name:"})
      .add(item{WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                40,
                5,
                100,
                12,
                11,
                DLG_CLASS_EDIT,
                {},
                u"",
                0,
                {},
                WS_EX_CLIENTEDGE})
      .add(item{WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 40, 45, 14, IDOK, DLG_CLASS_BUTTON, {}, u"OK"})
      .add(item{WS_VISIBLE | WS_TABSTOP, 95, 40, 45, 14, IDCANCEL, DLG_CLASS_BUTTON, {}, u"Cancel"})
      .bytes();
}

// Covers the actions that need just an id and perhaps a text. An action of type run carries a
// callable instead and is filled in by hand.
plat_ui_action act(plat_ui_action::type_t type, int id, std::u16string text = {}) {
  plat_ui_action a;
  a.type = type;
  a.id = id;
  a.text = std::move(text);
  return a;
}

TEST_F(DialogResponder, RulesFillAndEndTheDialog) {
  struct rule_case {
    const char* what;
    std::vector<plat_ui_action> actions;
    INT_PTR result;
    std::u16string read_back;  // the edit's text when OK was pressed
  };
  plat_ui_action typing;
  typing.type = plat_ui_action::run;
  // The window argument is not needed, because injected input goes to whatever has the focus. That
  // is the edit, the first tab stop, so the text lands there and Enter then presses the default
  // button, OK.
  typing.call = [](HWND) {
    plat_inject_text(u"Ada");
    plat_inject_keypress(VK_RETURN);
  };
  const rule_case cases[] = {
      {"set the text, press OK",
       {act(plat_ui_action::set_text, 11, u"Grace"), act(plat_ui_action::press, IDOK)},
       IDOK,
       u"Grace"},
      {"typed keys and Enter", {typing}, IDOK, u"Ada"},
      {"press Cancel", {act(plat_ui_action::press, IDCANCEL)}, IDCANCEL, u""},
      {"answer by the button that carries it",
       {act(plat_ui_action::set_text, 11, u"Alan"), act(plat_ui_action::answer, IDOK)},
       IDOK,
       u"Alan"},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(c.what);
    plat_responder_clear_rules();
    plat_ui_rule rule;
    rule.kind = PLAT_UI_DIALOG;
    // The same number is passed to plat_dialog_box_indirect below, and this is how the rule finds
    // its dialog.
    rule.template_id = 152;
    rule.actions = c.actions;
    plat_responder_add(rule);
    std::u16string read_back;
    // Drops the previous round's handler, whose captured reference to read_back is no longer
    // valid, along with the messages and commands recorded then.
    script() = dialog_script{};
    script().on_message = [&](HWND dlg, UINT m, WPARAM w, LPARAM) -> INT_PTR {
      if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        char16_t buffer[64];
        GetDlgItemTextW(dlg, 11, buffer, 64);
        // The text is read while the dialog still exists, since its controls are gone once the
        // call returns. Cancel leaves read_back empty, which is what its case expects.
        if (LOWORD(w) == IDOK) read_back = buffer;
        EndDialog(dlg, LOWORD(w));
        return TRUE;
      }
      // TRUE for WM_INITDIALOG lets the dialog set the first focus, on which the typed-keys case
      // depends.
      return m == WM_INITDIALOG;
    };
    const auto bytes = name_dialog();
    EXPECT_EQ(plat_dialog_box_indirect(nullptr, bytes.data(), bytes.size(), nullptr, script_proc, 0, 152, "Test"),
              c.result);
    EXPECT_EQ(read_back, c.read_back);
  }
}

TEST_F(DialogResponder, UnansweredDialogIsRecordedWithItsTemplate) {
  const auto bytes = name_dialog();
  // With no rule added, the dialog ends with IDCANCEL. The id 240 and the module "Engine" are
  // given only to be found again in the log, while the caption comes from the template.
  EXPECT_EQ(plat_dialog_box_indirect(nullptr, bytes.data(), bytes.size(), nullptr, script_proc, 0, 240, "Engine"),
            IDCANCEL);
  const auto missed = plat_responder_unanswered();
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(missed[0].kind, PLAT_UI_DIALOG);
  EXPECT_EQ(missed[0].template_id, 240);
  EXPECT_EQ(missed[0].module, "Engine");
  EXPECT_EQ(missed[0].caption, u"Name");
}

}  // namespace
