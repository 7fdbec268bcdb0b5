// The graph's script verbs and command actions, as tables of cases.
#include "ui/controls/control_commands.h"
#include "ui/graphs/tests/graph_fixture.h"

namespace graph_test {

// Drives a graph on a screen through two entry points and checks what each leaves in the graph's
// settings and chart. Verb fills a script request for SetControlProperty, while Action builds a
// command text for ExecuteGraphCommand. The table tests rebuild the screen for each row, so no row
// sees the changes of an earlier one. The last two tests follow an added variable as far as its
// drawn points, and run the actions on a graph that was never shown.
class graph_actions : public graph_fixture {
 protected:
  void SetUp() override {
    graph_fixture::SetUp();
    services.runs = {u"base"};
    services.Series(u"base", u"Stock", {1, 2, 3});
    services.Series(u"base", u"Rate", {5, 4, 3});
    Show(GRAPH_LINE, {u"Stock"});
  }
  // The request holds only pointers to the local strings v, f and s, so they must stay alive until
  // SetControlProperty returns. A null second leaves pList null, which is how a verb can tell a
  // missing argument from an empty one.
  int Verb(const CString& verb, const CString& first, const CString* second = nullptr) {
    GENERALCONTAINER request;
    CString v = verb, f = first, s = second ? *second : CString();
    request.pData = &v;
    request.pName = &f;
    request.pList = second ? &s : nullptr;
    request.nCode = graph->nControlID;
    return graph->SetControlProperty(&request);
  }
  // The graph's ID goes in as the last field after the argument, and ExecuteGraphCommand finds the
  // graph by it. The argument may itself hold commas: "Rate,1" becomes "Rate,1," followed by the
  // ID.
  int Action(int action, const CString& argument, const CString& extra = CString()) {
    COMMAND command;
    command.Type = 1;
    command.nSubType = action;
    command.strCmd.Format(u"%s,%d", argument.GetString(), graph->nControlID);
    return ExecuteGraphCommand(command, screen->view, FALSE, extra);
  }
};

TEST_F(graph_actions, ScriptVerbsBecomeTheirCommands) {
  struct verb_case {
    const char16_t* verb;
    const char16_t* first;
    const char16_t* second;  // null: no second argument
    // Takes the graph as a parameter because the table is built before the loop, and each row then
    // runs on a newly made graph.
    std::function<bool(CGraphObj&)> holds;
  };
  auto axis = [](CGraphObj& g, int id) -> chart::CChartAxis& { return g.settings.pChart->Chart().Axis(id); };
  // Rows with a value the verb can't use pin down the fallback: "Doughnut" leaves the line type
  // that Show set, "Middle" gives the right-hand legend, "x" reads as 0 and "Nowhere" adds no
  // series. The lower-case "setlhyscale" row shows that verbs match without regard to case.
  const verb_case cases[] = {
      {u"SetRHYScale", u"5", u"50",
       [&](CGraphObj& g) {
         // Giving both bounds must also switch off automatic scaling, on the axis and in the
         // graph's settings; otherwise the 5 and 50 would not be what holds the scale.
         return axis(g, chart::axis_right).minimum == 5 && axis(g, chart::axis_right).maximum == 50 &&
                !axis(g, chart::axis_right).automatic_min && !g.settings.bAutoScale;
       }},
      {u"SetXScale", u"10", nullptr,
       [&](CGraphObj& g) { return axis(g, chart::axis_bottom).minimum == 10 && axis(g, chart::axis_bottom).maximum == 100; }},
      {u"setlhyscale", u"-1", u"7",
       [&](CGraphObj& g) { return axis(g, chart::axis_left).minimum == -1 && axis(g, chart::axis_left).maximum == 7; }},
      {u"SetTitle", u"Births per year", nullptr,
       [](CGraphObj& g) { return g.GetControlText() == u"GRAPH: Births per year"; }},
      {u"SetGraphType", u"stacked area", nullptr, [](CGraphObj& g) { return g.settings.nType == GRAPH_STACKED_AREA; }},
      {u"SetGraphType", u"Doughnut", nullptr, [](CGraphObj& g) { return g.settings.nType == GRAPH_LINE; }},
      {u"SetLegendPosition", u"Top", nullptr,
       [](CGraphObj& g) { return g.settings.pChart->Chart().legend_position == chart::legend_top; }},
      {u"SetLegendPosition", u"Middle", nullptr,
       [](CGraphObj& g) { return g.settings.pChart->Chart().legend_position == chart::legend_right; }},
      {u"SetLineWidth", u"4", nullptr, [](CGraphObj& g) { return g.settings.nDefaultLineWidth == 4; }},
      {u"SetShowOneRun", u"1", nullptr, [](CGraphObj& g) { return g.settings.bShowOneRun == 1; }},
      {u"SetShowOneRun", u"x", nullptr, [](CGraphObj& g) { return g.settings.bShowOneRun == 0; }},
      {u"SetCustomSeriesTitle", u"@RUNNAME@", nullptr,
       [](CGraphObj& g) { return g.settings.strCustomSeriesTitle == u"@RUNNAME@"; }},
      {u"SetXAxisLabel", u"Years", nullptr,
       [&](CGraphObj& g) { return axis(g, chart::axis_bottom).title == u"Years" && !g.settings.bAutoAxisTitles; }},
      {u"SetXAxisIncrement", u"2.5", nullptr, [&](CGraphObj& g) { return axis(g, chart::axis_bottom).increment == 2.5; }},
      {u"SetXAxisIncrementAuto", u"", nullptr, [&](CGraphObj& g) { return axis(g, chart::axis_bottom).increment == -1.0; }},
      {u"SetLHYAxisNumberFormat", u"%.1f", nullptr,
       [&](CGraphObj& g) { return axis(g, chart::axis_left).label_format == u"%.1f"; }},
      {u"AddFooter", u"note", nullptr,
       [](CGraphObj& g) { return g.settings.pChart->Chart().Title(chart::title_footer).lines.back() == u"note"; }},
      {u"AddParameter", u"Rate,1", nullptr,
       [](CGraphObj& g) {
         // The field after the comma picks the axis: "Rate,1" adds Rate with bRightAxis set to 1.
         return g.settings.arrSeries.GetSize() == 2 && g.settings.arrSeries[1]->strYParameter == u"Rate" &&
                g.settings.arrSeries[1]->bRightAxis == 1;
       }},
      {u"AddParameter", u"Share[\"a,b\"]", u"@PARAM@",
       [](CGraphObj& g) {
         // The comma inside the quoted subscript is part of the name and doesn't split the
         // argument, so the name arrives whole. The second argument becomes the series' custom
         // title.
         return g.settings.arrSeries.GetSize() == 2 && g.settings.arrSeries[1]->strYParameter == u"Share[\"a,b\"]" &&
                g.settings.arrSeries[1]->strCustomTitle == u"@PARAM@";
       }},
      {u"AddParameter", u"Nowhere", nullptr, [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 1; }},
      {u"RemoveParameter", u"Stock", nullptr, [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 1; }},
      {u"RemoveAll", u"", nullptr, [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 0; }},
      {u"SetSeriesLinePen", u"0", u"dashdot", [](CGraphObj& g) { return g.settings.arrSeries[0]->nLineStyle == 3; }},
      {u"SetSeriesLinePen", u"0", u"Dotted", [](CGraphObj& g) { return g.settings.arrSeries[0]->nLineStyle == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.verb).ToUtf8() + " " + CString(c.first).ToUtf8());
    // The screen is cleared and shown again so that every row starts from one Stock series; rows
    // that count series depend on this.
    delete screen;
    screen = nullptr;
    Show(GRAPH_LINE, {u"Stock"});
    // 2 is neither of the styles the pen rows expect (3 for "dashdot", 0 for "Dotted"), so a verb
    // that left the style alone would fail both rows.
    graph->settings.arrSeries[0]->nLineStyle = 2;
    CString second = c.second ? CString(c.second) : CString();
    // The answer is 1 even for rows whose value is refused, such as "Nowhere": it says that the
    // verb was recognised, not that the graph changed.
    EXPECT_EQ(Verb(c.verb, c.first, c.second ? &second : nullptr), 1);
    EXPECT_TRUE(c.holds(*graph));
  }
  // Verbs of other controls go to the base, which does not know them.
  EXPECT_EQ(Verb(u"SelectModelViewByName", u"x"), 0);
}

TEST_F(graph_actions, CommandActions) {
  struct action_case {
    int action;
    const char16_t* argument;
    const char16_t* extra;
    std::function<bool(CGraphObj&)> holds;
  };
  // Action 2 replaces the plotted series with Rate, while 7 adds to them. Action 8 finds "stock"
  // in spite of its case, and leaves the one series alone when asked to remove Rate, which isn't
  // plotted.
  const action_case cases[] = {
      {2, u"Rate", u"",
       [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 1 && g.settings.arrSeries[0]->strYParameter == u"Rate"; }},
      {7, u"Rate", u"@RUNNAME@", [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 2; }},
      {8, u"stock", u"", [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 0; }},
      {8, u"Rate", u"", [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 1; }},
      {14, u"Year", u"", [](CGraphObj& g) { return g.settings.strTimeBase == u"Year"; }},
      {15, u"2.5", u"",
       [](CGraphObj& g) { return g.settings.nDisplayTimeMode == 3 && g.settings.fDisplayTime == 2.5f; }},
      {17, u"3", u"",
       [](CGraphObj& g) {
         // A lone 3 fixes only the minimum: the maximum stays automatic, yet the graph as a whole
         // no longer counts as auto-scaled.
         auto& a = g.settings.pChart->Chart().Axis(chart::axis_bottom);
         return a.minimum == 3 && !a.automatic_min && a.automatic_max && !g.settings.bAutoScale;
       }},
      {22, u"", u"",
       [](CGraphObj& g) {
         // An empty argument gives no bound, so both ends of the left axis are automatic.
         auto& a = g.settings.pChart->Chart().Axis(chart::axis_left);
         return a.automatic_min && a.automatic_max && g.settings.bAutoScale;
       }},
      {23, u"20", u"", [](CGraphObj& g) { return g.settings.pChart->Chart().points_per_page == 20; }},
      {30, u"", u"", [](CGraphObj& g) { return g.settings.arrSeries.GetSize() == 0; }},
      {31, u"New title", u"", [](CGraphObj& g) { return g.GetControlText() == u"GRAPH: New title"; }},
      {36, u"Pie", u"", [](CGraphObj& g) { return g.settings.nType == GRAPH_PIE; }},
      {49, u"1", u"", [](CGraphObj& g) { return g.settings.bShowOneRun == 1; }},
      {50, u"", u"", [](CGraphObj& g) { return g.settings.pChart->Chart().Title(chart::title_footer).lines.empty(); }},
      {54, u"5", u"Dash", [](CGraphObj& g) { return g.settings.arrSeries[0]->nLineStyle == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    delete screen;
    screen = nullptr;
    Show(GRAPH_LINE, {u"Stock"});
    // As with the verbs, 1 is also the answer when there was nothing to do, as in removing Rate
    // from a graph that plots only Stock.
    EXPECT_EQ(Action(c.action, c.argument, c.extra), 1);
    EXPECT_TRUE(c.holds(*graph));
  }
  // Numbers past the last action answer -1; a command for another ID
  // finds no graph.
  COMMAND past{56, u",500", 1};
  // Called on the graph itself, so the -1 comes from the action number and not from a failed
  // search for the ID.
  EXPECT_EQ(graph->ExecuteGraphAction(CString(), past, screen->view, CString(), CString()), -1);
  COMMAND elsewhere{31, u"x,999", 1};
  EXPECT_EQ(ExecuteGraphCommand(elsewhere, screen->view, FALSE, CString()), -1);
}

// "Parameter - add" loads the new variable's series; "Update" rebuilds.
TEST_F(graph_actions, AddingAVariableDrawsItsSeries) {
  // A title is made of the series' index, variable, run and axis side.
  EXPECT_EQ(Titles(), std::vector<std::string>{"0 - Stock, base, LHS"});
  Action(7, u"Rate,1");
  // The extra parentheses keep the commas between the braces from being read as further macro
  // arguments.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"0 - Stock, base, LHS", "1 - Rate, base, RHS"}));
  EXPECT_EQ(Chart().Series(1).vertical_axis, 1);
  // The pairs are x and y; the y values 5, 4, 3 are the Rate points loaded in SetUp, which shows
  // that the add fetched the data as well as the settings.
  EXPECT_EQ(Points(1), (std::vector<std::pair<double, double>>{{0, 5}, {1, 4}, {2, 3}}));
}

// A graph without a chart window (never shown) takes the actions that do
// not need it and answers without a crash for those that do.
TEST_F(graph_actions, AGraphWithoutAChartDoesNotCrash) {
  CGraphObj alone;
  // Checked before the loop, because the loop includes action 31, which sets the title.
  EXPECT_EQ(alone.GetControlText(), u"No Title");
  // One graph goes through all the actions in turn, so each also meets the settings left by those
  // before it. 55 is the last number; 56 is refused in CommandActions.
  for (int action = 0; action <= 55; ++action) {
    if (action == 1 || action == 9 || action == 12 || action == 13 || action == 24 || action == 26 || action == 29)
      continue;  // these open windows
    COMMAND command{action, u"1,5", 1};
    // The view is null as well, so an action must get by without either a chart or a parent
    // window. The number is added to the message because the loop sets no trace.
    EXPECT_EQ(alone.ExecuteGraphAction(u"1", command, nullptr, CString(), CString()), 1) << action;
  }
}

}  // namespace graph_test
