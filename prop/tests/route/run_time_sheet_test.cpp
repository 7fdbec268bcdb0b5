// The sheet a player shows, through the real libraries: a graph's pages
// at run time, reached by a button's Graph command as a user presses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"
#include "ui/controls/command_btn.h"
#include "ui/graphs/graph_obj.h"
#include "ui/screens/screen_doc.h"

namespace prop_test {
namespace {

// A player (host type 5) shows the sheet of a graph when a button's Graph
// command "Properties" is pressed: the graph's pages without the common
// ones, none greyed (the rule that greys the common "Appearance" tab used to
// grey "Advanced 1", whose "&Settings..." and axis fields could then not be
// reached); on "Advanced 1" only the four run-time options are greyed.
class RunTimeSheet : public PropHost {
 protected:
  RunTimeSheet() {
    host_type = 5;
    graph_controls = true;
    edit_start_screen = [](CScreenDoc& doc) {
      CCommandBtn* button = nullptr;
      CGraphObj* graph = nullptr;
      for (INT_PTR i = 0; i < doc.Controls().GetSize(); ++i) {
        // Numbered as the screen numbers them when it is shown.
        doc.Controls()[i]->AssignControlId();
        if (!button) button = dynamic_cast<CCommandBtn*>(doc.Controls()[i]);
        if (!graph) graph = dynamic_cast<CGraphObj*>(doc.Controls()[i]);
      }
      ASSERT_TRUE(button && graph);
      COMMAND properties;
      properties.Type = 1;  // Graph
      properties.nSubType = 10;  // "Properties"
      properties.strCmd.Format(u",%d", graph->nControlID);
      button->m_cmd.commands.Add(properties);
    };
  }
};

TEST_F(RunTimeSheet, TheGraphsPagesAreAllReachable) {
  open_designer();
  ASSERT_EQ(sheet(), nullptr);
  const placed& button = place_of(3);
  advance(1000);
  click_at(view->GetSafeHwnd(), button.x + button.width / 2, button.y + button.height / 2);
  ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet())) << "the Graph command showed no sheet";
  const std::vector<std::u16string> expected = {u"_none_", u"Parameters", u"Advanced 1", u"Advanced 2",
                                                u"Titles",  u"Colours",    u"Sensitivity"};
  ASSERT_EQ(tab_captions(), expected);
  for (int tab = 1; tab < int(expected.size()); ++tab) {
    SCOPED_TRACE(plat_utf16_to_utf8(expected[size_t(tab)]));
    advance(1000);
    click_tab(tab);
    EXPECT_EQ(active_tab(), tab);
  }
  advance(1000);
  click_tab(2);
  ASSERT_EQ(active_tab(), 2);
  for (int id : {1141, 1143, 1142, 1157}) EXPECT_FALSE(IsWindowEnabled(page_item(id))) << id;
  for (int id : {1139, 1146, 1151, 1144, 1149}) EXPECT_TRUE(IsWindowEnabled(page_item(id))) << id;
  // "&Settings..." opens the chart's editor over the sheet.
  std::u16string opened;
  // Left by its closing button, whichever it has.
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([](HWND editor) {
                                                          for (HWND c = GetWindow(editor, GW_CHILD); c;
                                                               c = GetWindow(c, GW_HWNDNEXT)) {
                                                            char16_t text[32] = {};
                                                            GetWindowTextW(c, text, 31);
                                                            const std::u16string t = text;
                                                            if (t == u"Close" || t == u"&Close" || t == u"Cancel" ||
                                                                t == u"OK") {
                                                              delvo_test::click_item(editor, GetDlgCtrlID(c));
                                                              return;
                                                            }
                                                          }
                                                        })},
                                      u"", 1));
  const size_t mark = plat_responder_log().size();
  advance(1000);
  click_item(1139);
  const std::vector<plat_ui_event> log = plat_responder_log();
  for (size_t k = mark; k < log.size(); ++k)
    if (log[k].kind == PLAT_UI_DIALOG) opened = log[k].caption;
  EXPECT_EQ(opened, u"Chart Editor");
  EXPECT_TRUE(IsWindowVisible(sheet()));
}

}  // namespace
}  // namespace prop_test
