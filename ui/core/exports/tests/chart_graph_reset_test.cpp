// "Reset Graph" on a chart graph inside libDelvoU.so, from a button of the
// screen as a user presses it after a run: the question's Cancel button
// leaves the graph as the run built it, the same chart window; its OK
// button puts a new chart window in its place, built again from the
// graph's rows under its title.
#include <string>
#include <vector>

#include "platform/chart/chart_ctrl.h"
#include "tests/support/responder_rules.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "ui/core/exports/tests/sample_host_fixture.h"

// A namespace of its own: the program's test files are built as one unit.
namespace chart_graph_reset_test {

using delvo_test::act;
using delvo_test::rule;

const delvo_test::sample_button RUN{"Run", 5, 5, 120, 28};
const delvo_test::sample_button RESET{"Reset", 135, 5, 120, 28};

class ChartGraphReset : public sample_host::SampleLibraryHost {
 protected:
  void ProjectWritten(const std::string& project) override {
    delvo_test::screen_spec screen;
    delvo_test::screen_button run;
    run.caption = RUN.caption;
    run.x = RUN.x, run.y = RUN.y, run.width = RUN.width, run.height = RUN.height;
    run.commands = {{5, 2, ""}};
    screen.buttons.push_back(run);
    // A Graph command, "Reset Graph" (26), addressed to the chart graph:
    // the controls are numbered from 500 in the order written.
    delvo_test::screen_button reset = run;
    reset.caption = RESET.caption;
    reset.x = RESET.x;
    reset.commands = {{1, 26, "502"}};
    screen.buttons.push_back(reset);
    delvo_test::screen_chart_graph g;
    g.title = "Population over time";
    g.rows = {delvo_test::screen_chart_row{0, "Population", "", nullptr}};
    g.x = 5, g.y = 40, g.width = 400, g.height = 300;
    screen.chart_graphs.push_back(g);
    ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen));
  }
  HWND chart_window() {
    HWND graph = window_at(200, 190);
    return graph ? GetDlgItem(graph, 124) : nullptr;
  }
  chart::CChartCtrl* chart() {
    HWND window = chart_window();
    return window ? chart::CChartCtrl::FromHandle(window) : nullptr;
  }
  // The question boxes shown since the log was cleared.
  std::vector<std::u16string> questions() {
    std::vector<std::u16string> shown;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == PLAT_UI_MESSAGE_BOX) shown.push_back(e.text);
    return shown;
  }
};

TEST_F(ChartGraphReset, CancelLeavesTheGraphAndOkResetsIt) {
  click(RUN);
  chart::CChartCtrl* c = chart();
  ASSERT_TRUE(c != nullptr);
  ASSERT_EQ(c->SeriesCount(), 1);
  ASSERT_GT(c->Series(0).count(), 1);
  const HWND first = chart_window();
  const int points = c->Series(0).count();
  const std::string built = c->SaveState();
  const std::vector<std::u16string> asked = {u"Are you sure you want to reset this graph?"};

  plat_responder_clear_log();
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, IDCANCEL)}, u"", 1));
  click(RESET);
  EXPECT_EQ(questions(), asked);
  c = chart();
  ASSERT_TRUE(c != nullptr);
  EXPECT_EQ(chart_window(), first);
  EXPECT_EQ(c->SaveState(), built) << "Cancel changed the graph";
  EXPECT_EQ(c->Title(chart::title_header).lines, (std::vector<std::u16string>{u"Population over time"}));

  plat_responder_clear_log();
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, IDOK)}, u"", 1));
  click(RESET);
  EXPECT_EQ(questions(), asked);
  c = chart();
  ASSERT_TRUE(c != nullptr);
  // Window handles are not handed out again, so a new chart window has a
  // handle of its own, where the chart object may well reuse the old one's
  // memory.
  EXPECT_FALSE(IsWindow(first)) << "OK left the chart in place";
  EXPECT_NE(chart_window(), first);
  EXPECT_NE(c->SaveState(), built);
  ASSERT_EQ(c->SeriesCount(), 1);
  EXPECT_EQ(c->Series(0).count(), points);
  EXPECT_EQ(c->Title(chart::title_header).lines, (std::vector<std::u16string>{u"Population over time"}));
}

}  // namespace chart_graph_reset_test
