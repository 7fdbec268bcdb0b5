// The chart editor on the sample's graphs screen, reached as a user reaches
// it: the chart graph "Births over deaths" focused, its sheet, the "Graph"
// tab and "Show graph properties". After a run the editor names both lines
// of the high-low series as the legend does; a title typed there, a series
// added there and a clone of the graph's own series are saved with the
// screen and come back when it is opened again, and the added series and
// the clone outlive every run. A look at the
// editor that changes nothing leaves the screen unmodified.
#include <gtest/gtest.h>

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_editors.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/sample_project/sample_project.h"

namespace prop_test {
namespace chart_editor_route {
namespace {

using delvo_test::act;
using delvo_test::rule;

class ChartEditorRoute : public PropHost {
 protected:
  void SetUp() override {
    graphs_screen_in_project = true;
    extra_equations = "deaths = Population / 50 ~ people/Year ~ |\n";
    PropHost::SetUp();
  }
  std::string graphs_file() const { return project + "SCREENS/Graphs.QNN"; }
  // The designer on the graphs screen, in a frame large enough to show it.
  void open_graphs_screen() {
    open_designer();
    frame.MoveWindow(0, 0, 840, 680);
    RECT r{};
    GetClientRect(frame.GetSafeHwnd(), &r);
    view->MoveWindow(&r);
    ASSERT_EQ(open(plat_utf8_to_utf16(graphs_file()).c_str(), 0, 0, 0), 1);
    pump();
  }
  void design_mode(bool on) {
    view->SendMessage(WM_COMMAND, 32815, on ? 1 : 0);
    pump();
  }
  POINT on_view(int x, int y) {
    POINT at{x, y};
    ClientToScreen(view->GetSafeHwnd(), &at);
    return at;
  }
  // The "Run" button of the graphs screen clicked (at run time).
  void run() {
    int count = 0;
    const delvo_test::sample_button& b = delvo_test::sample_graphs_screen_buttons(&count)[1];
    advance(1000);
    plat_inject_click(on_view(b.x + b.width / 2, b.y + b.height / 2));
    pump();
  }
  HWND chart_graph_window() {
    const delvo_test::sample_place g = delvo_test::sample_graphs_chart_graph();
    return ChildWindowFromPoint(view->GetSafeHwnd(), POINT{g.x + 2, g.y + 2});
  }
  chart::CChartCtrl* chart() {
    HWND graph = chart_graph_window();
    return graph ? chart::CChartCtrl::FromHandle(GetDlgItem(graph, 124)) : nullptr;
  }
  // The chart graph's sheet, its "Graph" tab and "Show graph properties".
  void open_editor() {
    HWND graph = chart_graph_window();
    ASSERT_TRUE(graph != nullptr);
    SetFocus(graph);
    view->SendMessage(WM_COMMAND, 32819, 0);
    pump();
    ASSERT_TRUE(sheet() != nullptr);
    const std::vector<std::u16string> tabs = tab_captions();
    int graph_tab = -1;
    for (size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i] == u"Graph") graph_tab = int(i);
    ASSERT_GE(graph_tab, 0);
    advance(1000);  // no double click with the last one
    click_tab(graph_tab);
    ASSERT_EQ(active_tab(), graph_tab);
    click_item(1474);
  }
  std::vector<std::u16string> listed;
  // Reads the editor's series list (into `listed` unless told where).
  plat_ui_action read_list(std::vector<std::u16string>* into = nullptr) {
    return delvo_test::run([this, into](HWND dlg) {
      std::vector<std::u16string>& out = into ? *into : listed;
      out.clear();
      const int n = int(SendDlgItemMessageW(dlg, chart::editor_series_list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t text[128] = {};
        SendDlgItemMessageW(dlg, chart::editor_series_list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        out.push_back(text);
      }
    });
  }
  // The chart's series of `title`, or null.
  const chart::CChartSeries* series_titled(const std::u16string& title) {
    for (int i = 0; chart() && i < chart()->SeriesCount(); ++i)
      if (chart()->Series(i).title == title) return &chart()->Series(i);
    return nullptr;
  }
  std::vector<std::u16string> legend() {
    UpdateWindow(chart()->GetSafeHwnd());
    pump();
    std::vector<std::u16string> out;
    for (const chart::legend_entry& e : chart()->LegendEntries()) out.push_back(e.text);
    return out;
  }
  int own_series() {
    int n = 0;
    for (int i = 0; chart() && i < chart()->SeriesCount(); ++i)
      if (chart()->Series(i).title.rfind(u"DelvoSeries_", 0) != 0) ++n;
    return n;
  }
};

TEST_F(ChartEditorRoute, TheEditorNamesBothLinesAndWhatItChangesIsSaved) {
  open_graphs_screen();
  design_mode(false);
  run();
  design_mode(true);
  ASSERT_TRUE(chart() != nullptr);
  std::vector<std::u16string> after_clone;
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {read_list(), act(plat_ui_action::choose_item, chart::editor_text_choice, u"Title"),
                           act(plat_ui_action::set_text, chart::editor_header, u"People born and dying"),
                           act(plat_ui_action::choose_item, chart::editor_class, u"Line"),
                           act(plat_ui_action::press, chart::editor_add),
                           act(plat_ui_action::choose_item, chart::editor_series_list, u"births, population.qdf"),
                           act(plat_ui_action::press, chart::editor_clone), read_list(&after_clone),
                           act(plat_ui_action::press, IDOK)},
                          u"Chart Editor", 1));
  open_editor();
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"births, population.qdf", u"deaths, population.qdf"}));
  // The clone of the graph's own series is the designer's: named as the
  // list names what it copies, made unique, with the copied points, kind
  // and colours.
  const std::vector<std::u16string> all{u"births, population.qdf", u"deaths, population.qdf", u"Series1",
                                        u"births, population.qdf (2)", u"deaths, population.qdf (2)"};
  EXPECT_EQ(after_clone, all);
  ASSERT_EQ(own_series(), 2);
  const chart::CChartSeries* clone = series_titled(u"births, population.qdf (2)");
  ASSERT_TRUE(clone != nullptr);
  const chart::CChartSeries* own = series_titled(u"DelvoSeries_0, births, population.qdf");
  ASSERT_TRUE(own != nullptr);
  const chart::CChartSeries& original = *own;
  EXPECT_EQ(clone->cls, chart::class_high_low);
  EXPECT_EQ(clone->low_title, u"deaths, population.qdf (2)");
  EXPECT_EQ(clone->colour, original.colour);
  EXPECT_EQ(clone->low_pen.colour, original.low_pen.colour);
  ASSERT_GT(clone->count(), 1);
  ASSERT_EQ(clone->count(), original.count());
  EXPECT_EQ(clone->points.back().y, original.points.back().y);
  EXPECT_EQ(clone->points.back().low, original.points.back().low);
  // The sheet, applying the editor's changes, builds the graph's own series
  // again, after the designer's: what shows of the clone is its two lines
  // under their names.
  const auto shows_clone = [](const std::vector<std::u16string>& texts) {
    int lines = 0;
    for (const std::u16string& t : texts)
      lines += t == u"births, population.qdf (2)" || t == u"deaths, population.qdf (2)";
    return lines == 2 && texts.size() == 5;
  };
  EXPECT_TRUE(shows_clone(legend()));
  // A run rebuilds the graph's own series and leaves the clone, listed in
  // the editor and drawn.
  design_mode(false);
  run();
  design_mode(true);
  ASSERT_TRUE(series_titled(u"births, population.qdf (2)") != nullptr);
  EXPECT_GT(series_titled(u"births, population.qdf (2)")->count(), 1);
  EXPECT_TRUE(shows_clone(legend()));
  plat_responder_add(rule(PLAT_UI_DIALOG, {read_list(), act(plat_ui_action::press, IDOK)}, u"Chart Editor", 1));
  open_editor();
  EXPECT_TRUE(shows_clone(listed));
  // Saved with the screen and read back from its file.
  view->SendMessage(WM_COMMAND, 57603, 0);
  pump();
  plat_responder_clear_log();
  ASSERT_EQ(open(plat_utf8_to_utf16(graphs_file()).c_str(), 0, 0, 0), 1);
  pump();
  for (const plat_ui_event& e : plat_responder_log()) EXPECT_NE(e.kind, PLAT_UI_MESSAGE_BOX) << CString(e.text.c_str()).ToUtf8();
  ASSERT_TRUE(chart() != nullptr);
  EXPECT_EQ(chart()->Title(chart::title_header).lines, (std::vector<std::u16string>{u"People born and dying"}));
  EXPECT_EQ(own_series(), 2);
  ASSERT_TRUE(series_titled(u"births, population.qdf (2)") != nullptr);
  EXPECT_GT(series_titled(u"births, population.qdf (2)")->count(), 1);
  // A run rebuilds the graph's own series and leaves the added one and the
  // clone.
  design_mode(false);
  run();
  EXPECT_EQ(own_series(), 2);
  EXPECT_TRUE(shows_clone(legend()));
  EXPECT_EQ(chart()->Title(chart::title_header).lines, (std::vector<std::u16string>{u"People born and dying"}));
}

// What the editor changes on the graph's own series, the series it builds
// from its rows (the title of the births line, the colour of the deaths
// line), is kept: the next run builds them again with the changes, and so
// does the screen saved and opened again, before and after a run.
TEST_F(ChartEditorRoute, WhatTheEditorChangesOnTheGraphsOwnSeriesOutlivesRunsAndTheFile) {
  open_graphs_screen();
  design_mode(false);
  run();
  design_mode(true);
  ASSERT_TRUE(chart() != nullptr);
  plat_ui_action green = act(plat_ui_action::pick_colour);
  green.value = RGB(0, 128, 0);
  plat_responder_add(rule(PLAT_UI_COLOUR, {green}, u"", 1));
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {act(plat_ui_action::choose_item, chart::editor_series_list, u"births, population.qdf"),
                           act(plat_ui_action::set_text, chart::editor_title, u"Births"),
                           act(plat_ui_action::press, chart::editor_change),
                           act(plat_ui_action::choose_item, chart::editor_series_list, u"deaths, population.qdf"),
                           act(plat_ui_action::press, chart::editor_colour), read_list(),
                           act(plat_ui_action::press, IDOK)},
                          u"Chart Editor", 1));
  open_editor();
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"Births", u"deaths, population.qdf"}));
  // The chart as the edits left it: one high-low series, renamed, its low
  // line green.
  auto expect_edited = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(chart() != nullptr);
    ASSERT_EQ(chart()->SeriesCount(), 1);
    const chart::CChartSeries& s = chart()->Series(0);
    EXPECT_EQ(s.title, u"Births");
    EXPECT_EQ(s.low_pen.colour, RGB(0, 128, 0));
    EXPECT_GT(s.count(), 1);
    std::vector<std::u16string> legend;
    for (const chart::legend_entry& e : chart()->LegendEntries()) legend.push_back(e.text);
    EXPECT_EQ(legend, (std::vector<std::u16string>{u"Births", u"deaths, population.qdf"}));
  };
  auto paint = [&] {
    UpdateWindow(chart()->GetSafeHwnd());
    pump();
  };
  paint();
  expect_edited("edited");
  design_mode(false);
  run();
  paint();
  expect_edited("after a run");
  design_mode(true);
  view->SendMessage(WM_COMMAND, 57603, 0);
  pump();
  ASSERT_EQ(open(plat_utf8_to_utf16(graphs_file()).c_str(), 0, 0, 0), 1);
  pump();
  paint();
  expect_edited("saved and opened again");
  design_mode(false);
  run();
  paint();
  expect_edited("opened again and run");
}

// After a run, the editor opened from the chart graph's sheet and closed
// with nothing changed: leaving the screen asks nothing.
TEST_F(ChartEditorRoute, ALookAtTheEditorAfterARunChangesNothing) {
  open_graphs_screen();
  design_mode(false);
  run();
  design_mode(true);
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, IDOK)}, u"Chart Editor", 1));
  open_editor();
  plat_responder_clear_log();
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "SCREENS/Main.QNN").c_str(), 0, 0, 0), 1);
  pump();
  for (const plat_ui_event& e : plat_responder_log()) EXPECT_NE(e.kind, PLAT_UI_MESSAGE_BOX) << CString(e.text.c_str()).ToUtf8();
}

// The designer's questions about graphs carry the application's caption:
// which kind a new graph is, and whether to save the screen it changed.
TEST_F(ChartEditorRoute, TheGraphQuestionsCarryTheApplicationsCaption) {
  open_graphs_screen();
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::answer, IDYES)}, u"", 1));
  plat_responder_clear_log();
  view->SendMessage(WM_COMMAND, 32807, 0);  // Insert, Graph
  advance(1000);
  plat_inject_click(on_view(740, 12));  // beside the buttons
  pump();
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::answer, IDNO)}, u"", 1));
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "SCREENS/Main.QNN").c_str(), 0, 0, 0), 1);
  pump();
  std::vector<std::string> boxes;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX)
      boxes.push_back(CString(e.caption.c_str()).ToUtf8() + ": " + CString(e.text.c_str()).ToUtf8().substr(0, 16));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Delvo: New graph type?", "Delvo: Save changes to "}));
}

}  // namespace
}  // namespace chart_editor_route
}  // namespace prop_test
