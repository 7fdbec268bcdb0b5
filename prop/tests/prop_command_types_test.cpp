// A command of each kind the command list page offers, built on the page
// (its text typed in place, or written by the dialog of its type), then
// run by the button outside design mode: the engine's value changes, a
// script runs, a tool view and a model view change, a document goes to the
// desktop, a screen opens.
#include <gtest/gtest.h>

#include <functional>

#include "common/display_control_records.h"
#include "platform/responder/responder.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/screens/screen_doc.h"

namespace prop_test {
namespace {

using delvo_test::act;

plat_ui_rule dialog(int template_id, std::vector<plat_ui_action> actions) {
  plat_ui_rule rule;
  rule.kind = PLAT_UI_DIALOG;
  rule.template_id = template_id;
  rule.module = "PropU";
  rule.actions = std::move(actions);
  rule.times = 1;
  return rule;
}

std::u16string number(int value) { return plat_utf8_to_utf16(std::to_string(value)); }

class PropCommandTypes : public PropHost {
 protected:
  PropCommandTypes() { scripts_in_project = true; }
  void SetUp() override {
    PropHost::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A second screen for the Link command to open.
    CScreenDoc other;
    auto* text = new CStaticText;
    text->nLeft = text->nTop = 20;
    text->nWidth = 150;
    text->nHeight = 20;
    text->m_prop.dwStyle |= WS_CHILD | WS_VISIBLE;
    text->m_prop.strWindowText = u"Another screen";
    other.AddControl(text);
    ASSERT_TRUE(other.OnSaveDocument(CString((project + "SCREENS/Other.QNN").c_str())));
  }
  PROP_COMMANDBTN* commands() { return static_cast<PROP_COMMANDBTN*>(block(3)->pTypeData); }
  int id_of(int type) { return GetDlgCtrlID(control_window(type)); }
  // A new row of the type at `index` of the page's type list, chosen in
  // place; then its text typed in place, or written by its dialog.
  void build(int index, const std::u16string& typed, const plat_ui_rule* written) {
    properties_of(3);
    click_tab(4);
    click_item(1187);
    advance(1000);
    double_click_row(1135, 0);
    SendMessageW(GetFocus(), CB_SETCURSEL, WPARAM(index), 0);
    press_key(VK_RETURN);
    advance(1000);
    double_click_row(1132, 0);
    if (written) {
      plat_responder_add(*written);
      HWND edit = GetFocus();
      RECT r{};
      GetClientRect(edit, &r);
      click_at(edit, r.right - 8, r.bottom / 2);  // the "..." button
      click_item(1131);                           // leaving the editor commits
    } else {
      type_text(typed);
      press_key(VK_RETURN);
    }
    advance(1000);
  }
  // The button pressed outside design mode.
  void press_button() {
    view->SendMessage(WM_COMMAND, 32815, 0);
    pump();
    const placed& p = place_of(3);
    click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
    advance(1000);
  }
  // Design mode again and the row deleted, for the next command alone.
  void remove_command() {
    view->SendMessage(WM_COMMAND, 32815, 1);
    pump();
    properties_of(3);
    click_tab(4);
    click_item(1186);
    advance(1000);
  }
  PROP_TOOLVIEW* tool() { return static_cast<PROP_TOOLVIEW*>(block(13)->pTypeData); }
  PROP_MODELVIEW* model() { return static_cast<PROP_MODELVIEW*>(block(8)->pTypeData); }
};

TEST_F(PropCommandTypes, EachKindBuiltOnThePageRunsFromTheButton) {
  open_designer();
  const int tool_id = id_of(13), model_id = id_of(8);
  const plat_ui_rule simulation = dialog(164, {act(plat_ui_action::press, 1201), act(plat_ui_action::press, IDOK)});
  const plat_ui_rule tool_cmd =
      dialog(181, {act(plat_ui_action::choose_item, 1237, u"Change tool"),
                   act(plat_ui_action::set_text, 1238, number(tool_id)),
                   act(plat_ui_action::choose_item, 1240, u"WORKBENCH>Table"), act(plat_ui_action::press, IDOK)});
  const plat_ui_rule view_cmd =
      dialog(169, {act(plat_ui_action::choose_item, 1172, u"Zoom in"),
                   act(plat_ui_action::set_text, 1173, number(model_id)), act(plat_ui_action::press, IDOK)});
  const plat_ui_rule link = dialog(165, {act(plat_ui_action::choose_item, 1205, u"Other.QNN"),
                                         act(plat_ui_action::press, IDOK)});
  const struct {
    const char* name;
    int index;  // in the page's type list
    std::u16string typed;
    const plat_ui_rule* written;
    int type, sub_type;
    std::function<void()> before, after;
  } rows[] = {
      {"Trvapp", 8, u"SIMULATE>SETVAL|growth target=3", nullptr, 7, 0,
       [&] { EXPECT_FLOAT_EQ(value(u"growth target"), 2.0f); },
       [&] { EXPECT_FLOAT_EQ(value(u"growth target"), 3.0f); }},
      {"Simulation", 5, u"", &simulation, 5, 2, [&] { EXPECT_LT(value(u"Population"), 1400.0f); },
       [&] { EXPECT_GT(value(u"Population"), 1400.0f); }},
      {"XCommand", 11, u"Execute Script:SlowerGrowth()", nullptr, 10, 0,
       [&] { EXPECT_FLOAT_EQ(value(u"birth rate"), 0.04f); },
       [&] { EXPECT_FLOAT_EQ(value(u"birth rate"), 0.02f); }},
      {"Trevik tool cmd", 9, u"", &tool_cmd, 8, 1, [&] { EXPECT_EQ(tool()->strTool, CString(u"Graph")); },
       [&] { EXPECT_EQ(tool()->strTool, CString(u"Table")); }},
      {"View", 10, u"", &view_cmd, 9, 4, [&] { EXPECT_EQ(model()->nZoom, 75); },
       [&] { EXPECT_GT(model()->nZoom, 75); }},
      // The document handed to the desktop (recorded, not opened).
      {"Process", 4, u"notes.txt", nullptr, 4, 0, [&] { plat_shell_record(true); },
       [&] {
         const std::vector<plat_shell_execute_call> calls = plat_shell_recorded();
         plat_shell_record(false);
         ASSERT_EQ(calls.size(), 1u);
         EXPECT_EQ(calls[0].file, u"notes.txt");
       }},
      // Last: the screen it opens has no button to go on with.
      {"Link", 2, u"", &link, 2, 0, [&] { EXPECT_EQ(control_window(3) != view->GetSafeHwnd(), true); },
       [&] { EXPECT_EQ(control_window(3), view->GetSafeHwnd()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    build(row.index, row.typed, row.written);
    PROP_COMMANDBTN* list = commands();
    ASSERT_EQ(list->commands.GetSize(), 1);
    EXPECT_EQ(list->commands[0].Type, row.type);
    EXPECT_EQ(list->commands[0].nSubType, row.sub_type);
    row.before();
    press_button();
    row.after();
    if (&row != &rows[std::size(rows) - 1]) remove_command();
  }
}

}  // namespace
}  // namespace prop_test
