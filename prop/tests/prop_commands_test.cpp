// How buttons get their commands: the command list page builds the list
// of a command button in place (new rows, texts typed in place or written
// by the command's own dialog, types changed in place, rows moved and
// deleted), and the button then runs what was built.
#include <gtest/gtest.h>

#include "common/general_container.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "prop/tests/prop_host.h"

namespace prop_test {
namespace {

std::string utf8(const CString& s) { return s.ToUtf8(); }

class PropCommands : public PropHost {
 protected:
  // The command button's page of commands, shown.
  PROP_COMMANDBTN* open_commands() {
    open_designer();
    properties_of(3);
    click_tab(4);
    EXPECT_EQ(tab_captions()[4], u"Commands");
    return static_cast<PROP_COMMANDBTN*>(block(3)->pTypeData);
  }
  // The button pressed outside design mode.
  void press_button() {
    view->SendMessage(WM_COMMAND, 32815, 0);
    pump();
    const placed& p = place_of(3);
    click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
  }
  std::vector<std::string> rows(int list) {
    std::vector<std::string> out;
    HWND box = page_item(list);
    const int count = int(SendMessageW(box, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char16_t text[300] = {};
      SendMessageW(box, LB_GETTEXT, WPARAM(i), LPARAM(text));
      out.push_back(plat_utf16_to_utf8(text));
    }
    return out;
  }
};

// A new row is an engine command with an empty text; its text typed in
// place is the command the button then sends to the engine.
TEST_F(PropCommands, ATextTypedInPlaceIsTheCommandTheButtonRuns) {
  PROP_COMMANDBTN* record = open_commands();
  ASSERT_EQ(record->commands.GetSize(), 0);
  click_item(1187);
  ASSERT_EQ(record->commands.GetSize(), 1);
  EXPECT_EQ(record->commands[0].Type, 7);
  EXPECT_EQ(rows(1135), (std::vector<std::string>{"Trvapp"}));
  double_click_row(1132, 0);
  type_text(u"SIMULATE>SETVAL|birth rate=0.07");
  press_key(VK_RETURN);
  EXPECT_EQ(utf8(record->commands[0].strCmd), "SIMULATE>SETVAL|birth rate=0.07");
  EXPECT_EQ(rows(1132), (std::vector<std::string>{"SIMULATE>SETVAL|birth rate=0.07"}));
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.04f);
  press_button();
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.07f);
}

// Escape leaves the row as it was.
TEST_F(PropCommands, EscapeDiscardsAnEditInPlace) {
  PROP_COMMANDBTN* record = open_commands();
  click_item(1187);
  double_click_row(1132, 0);
  type_text(u"MENU>RUN");
  press_key(VK_ESCAPE);
  EXPECT_EQ(utf8(record->commands[0].strCmd), "");
}

// The "..." button opens the dialog of the row's type; what the dialog
// writes is the row's command once the editor is left.
TEST_F(PropCommands, TheCommandsDialogWritesTheRow) {
  PROP_COMMANDBTN* record = open_commands();
  click_item(1187);
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = 163;
  rule.module = "PropU";
  plat_ui_action set_text;
  set_text.type = plat_ui_action::set_text;
  set_text.id = 1196;
  set_text.text = u"SIMULATE>SETVAL|birth rate=0.02";
  plat_ui_action ok;
  ok.type = plat_ui_action::press;
  ok.id = IDOK;
  rule.actions = {set_text, ok};
  plat_responder_add(rule);
  double_click_row(1132, 0);
  HWND edit = GetFocus();
  RECT r{};
  GetClientRect(edit, &r);
  click_at(edit, r.right - 8, r.bottom / 2);  // the "..." button
  // Leaving the editor commits what the dialog wrote.
  click_item(1131);
  EXPECT_EQ(utf8(record->commands[0].strCmd), "SIMULATE>SETVAL|birth rate=0.02");
  EXPECT_EQ(record->commands[0].Type, 7);
  press_button();
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.02f);
}

// New rows go to the head; Move up from the first row goes to the end;
// Delete of the last row leaves no current row; a changed type keeps the
// row's text.
TEST_F(PropCommands, RowsAreMovedDeletedAndRetyped) {
  PROP_COMMANDBTN* record = open_commands();
  COMMAND a, b;
  a.Type = 5;
  a.nSubType = 2;
  a.strCmd = u"run";
  b.Type = 99;  // a type the list does not name
  b.strCmd = u"odd";
  record->commands.Add(a);
  record->commands.Add(b);
  click_tab(1);
  click_tab(4);
  EXPECT_EQ(rows(1135), (std::vector<std::string>{"Simulation", ""}));
  EXPECT_EQ(rows(1132), (std::vector<std::string>{"run", "odd"}));
  // Row 0 is current after loading: Move up sends it to the end.
  click_item(1188);
  EXPECT_EQ(rows(1132), (std::vector<std::string>{"odd", "run"}));
  EXPECT_EQ(utf8(record->commands[1].strCmd), "run");
  // The type list in place: "View" for the current row keeps its text.
  double_click_row(1135, 1);
  key_to_entry(10);
  press_key(VK_RETURN);
  EXPECT_EQ(record->commands[1].Type, 9);
  EXPECT_EQ(record->commands[1].nSubType, 2);
  EXPECT_EQ(utf8(record->commands[1].strCmd), "run");
  click_item(1186);
  click_item(1186);
  EXPECT_EQ(record->commands.GetSize(), 0);
  click_item(1186);  // nothing left: nothing happens
  click_item(1189);
  EXPECT_EQ(record->commands.GetSize(), 0);
}

}  // namespace
}  // namespace prop_test

namespace prop_test {
namespace {

// A Link command written by its dialog opens that screen when the button
// runs it.
TEST_F(PropCommands, ALinkCommandOpensTheScreenItNames) {
  PROP_COMMANDBTN* record = open_commands();
  click_item(1187);
  double_click_row(1135, 0);
  SendMessageW(GetFocus(), CB_SETCURSEL, 2, 0);  // "Link"
  press_key(VK_RETURN);
  ASSERT_EQ(record->commands[0].Type, 2);
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = 165;
  rule.module = "PropU";
  plat_ui_action choose;
  choose.type = plat_ui_action::choose_item;
  choose.id = 1205;
  choose.text = u"Main.QNN";
  plat_ui_action ok;
  ok.type = plat_ui_action::press;
  ok.id = IDOK;
  rule.actions = {choose, ok};
  plat_responder_add(rule);
  double_click_row(1132, 0);
  HWND edit = GetFocus();
  RECT r{};
  GetClientRect(edit, &r);
  click_at(edit, r.right - 8, r.bottom / 2);
  click_item(1131);
  EXPECT_EQ(utf8(record->commands[0].strCmd), "Main.QNN");
  EXPECT_EQ(record->commands[0].nSubType, 0);
}

}  // namespace
}  // namespace prop_test
