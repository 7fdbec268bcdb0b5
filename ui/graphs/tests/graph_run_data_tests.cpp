// Filling the graph's chart from runs: each family of graph types, the
// run choices of rows, subscript ranges, the x transform, titles and
// pruning, and the live update.
#include "ui/graphs/subscript_expansion.h"
#include "ui/graphs/tests/graph_fixture.h"

namespace graph_test {

using points = std::vector<std::pair<double, double>>;

class run_data : public graph_fixture {
 protected:
  void SetUp() override {
    graph_fixture::SetUp();
    services.runs = {u"base", u"policy"};
    services.Series(u"base", u"Stock", {1, 2, 3});
    services.Series(u"policy", u"Stock", {2, 4, 6});
    services.Series(u"base", u"Rate", {5, 4, 3});
    services.Series(u"policy", u"Rate", {0, 1, 2});
  }
};

TEST_F(run_data, LineSeriesOneARunWithTitlesAndTheXTransform) {
  Show(GRAPH_LINE, {u"Stock", u"stock"});  // the same variable twice gives one series
  EXPECT_EQ(Titles(), (std::vector<std::string>{"0 - Stock, base, LHS", "0 - Stock, policy, LHS"}));
  EXPECT_EQ(Points(1), (points{{0, 2}, {1, 4}, {2, 6}}));
  EXPECT_EQ(Chart().Series(0).cls, chart::class_line);
  EXPECT_EQ(Chart().Series(0).line_pen.width, 1);

  graph->settings.fXAxisConvert = 2.0f;
  graph->settings.fXAxisOffset = 10.0f;
  graph->settings.bShowOneRun = 1;
  graph->settings.bReverseRuns = 1;
  graph->RebuildChart();
  EXPECT_EQ(Titles(), std::vector<std::string>{"0 - Stock, base, LHS"});
  EXPECT_EQ(Points(0), (points{{10, 1}, {12, 2}, {14, 3}}));
  graph->settings.fXAxisConvert = 0.0f;
  graph->RebuildChart();
  EXPECT_EQ(Points(0), (points{{10, 1}, {11, 2}, {12, 3}}));
  // The axis titles carry the units.
  EXPECT_EQ(Chart().Axis(chart::axis_bottom).title, u"Time ()");
}

TEST_F(run_data, RowsChooseTheirRuns) {
  struct run_case {
    int graph_runs;
    int run_to_show;
    const char16_t* run_name;
    std::vector<std::string> titles;
  };
  const run_case cases[] = {
      {0, 0, u"", {"0 - Stock, base, LHS", "0 - Stock, policy, LHS"}},
      {1, 1, u"", {"0 - Stock, policy, LHS"}},
      {2, 0, u"base", {"0 - Stock, base, LHS"}},
      {3, 0, u"", {"0 - Stock, policy, LHS"}},  // the run being simulated: the last one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graph_runs);
    delete screen;
    screen = nullptr;
    screen = new test_screen(340, 240);
    graph = new CGraphObj(CPoint(10, 10));
    auto* row = new PROP_GRAPH_ROW(u"Stock", 0, 1);
    row->nGraphRuns = c.graph_runs;
    row->nRunToShow = c.run_to_show;
    row->strRunName = c.run_name;
    graph->settings.arrSeries.Add(row);
    screen->doc()->AddControl(graph);
    screen->view->CreateScreenControls(FALSE);
    EXPECT_EQ(Titles(), c.titles);
  }
}

TEST_F(run_data, AConstantOfOnePointIsALevelLineToTheFinalTime) {
  services.constants = {u"Rate"};
  services.Series(u"base", u"Rate", {7});
  services.Series(u"base", u"FINAL TIME", {0, 0, 12});
  services.runs = {u"base"};
  Show(GRAPH_LINE, {u"Rate"});
  EXPECT_EQ(Points(0), (points{{0, 7}, {12, 7}}));
}

TEST_F(run_data, BarsPiesAndStackedAreas) {
  services.runs = {u"base"};
  services.Series(u"base", u"Stock", {1, 2, 3});
  services.Series(u"base", u"Rate", {5, 0, 0});
  // Bars: one bar per series at the final time.
  Show(GRAPH_VERTICAL_BAR, {u"Stock", u"Rate"});
  ASSERT_EQ(Chart().SeriesCount(), 2);
  EXPECT_EQ(Points(0), (points{{0, 3}}));
  EXPECT_EQ(Points(1), (points{{0, 0}}));
  EXPECT_EQ(Chart().Series(0).cls, chart::class_bar);
  EXPECT_NE(graph->settings.pChart->Chart().Title(chart::title_footer).lines.size(), 0u);
  // Pie: one slice per variable in the first series; a zero value is left out.
  delete screen;
  screen = nullptr;
  Show(GRAPH_PIE, {u"Stock", u"Rate"});
  ASSERT_EQ(Chart().SeriesCount(), 1);
  EXPECT_EQ(Chart().Series(0).cls, chart::class_pie);
  EXPECT_EQ(Chart().Series(0).count(), 1);
  graph->settings.nDisplayTimeMode = 0;
  graph->RebuildChart();
  EXPECT_EQ(Chart().Series(0).count(), 2);  // at the initial time Rate is 5
  // Stacked area: area series stacked.
  delete screen;
  screen = nullptr;
  Show(GRAPH_STACKED_AREA, {u"Stock", u"Rate"});
  ASSERT_EQ(Chart().SeriesCount(), 2);
  EXPECT_EQ(Chart().Series(1).cls, chart::class_area);
  EXPECT_EQ(Chart().Series(1).area_stacking, 1);
}

// The pie's template of a row past the last one is the graph's own (the
// row index equal to the row count names no row).
TEST_F(run_data, PieTemplatesOfRowsThatAreNotThere) {
  services.runs = {u"base"};
  Show(GRAPH_PIE, {u"Stock"});
  graph->settings.strCustomSeriesTitle = u"slice";
  int counter = 0;
  graph->LoadPieRadarSeries(u"Rate", u"base", u"Rate, base", FALSE, FALSE, &counter, 1);
  ASSERT_EQ(Chart().Series(0).count(), 2);
}

TEST_F(run_data, GanttBarsOverThePositivePeriods) {
  services.runs = {u"base"};
  services.Series(u"base", u"Stock", {0, 1, 1, 0, 1});
  Show(GRAPH_GANTT, {u"Stock"});
  int s = -1;
  for (int i = 0; i < Chart().SeriesCount(); ++i)
    if (CString(Chart().Series(i).title.c_str()).Find(u"Stock") >= 0) s = i;
  ASSERT_GE(s, 0);
  std::vector<std::pair<double, double>> bars;
  for (const auto& p : Chart().Series(s).points) bars.push_back({p.x, p.end});
  EXPECT_EQ(bars, (points{{0, 0}, {4, 4}, {1, 2}, {4, 4}}));
}

TEST_F(run_data, SensitivityBandsFromPercentiles) {
  services.runs = {u"sens"};
  services.Series(u"sens", u"TIME", {0, 1});
  CGraphObj::s_sensitivityAtTime = [](const CString&, const CString&, const CString&, float t, float* values,
                                      int capacity) {
    if (!values) return 101;
    for (int i = 0; i < capacity; ++i) values[i] = float(100 - i) + t;
    return capacity;
  };
  Show(GRAPH_SENSITIVITY, {u"Stock"});
  CGraphObj::s_sensitivityAtTime = nullptr;
  ASSERT_EQ(Chart().SeriesCount(), 5);
  std::vector<std::string> titled;
  for (int i = 0; i < 5; ++i)
    if (Chart().Series(i).in_legend) titled.push_back(CString(Chart().Series(i).title.c_str()).ToUtf8());
  EXPECT_EQ(titled, (std::vector<std::string>{"5 - Stock, sens, LHS, Bound = 95.00", "5 - Stock, sens, LHS, Bound = 75.00",
                                              "5 - Stock, sens, LHS, Bound = 50.00"}));
  const GRAPH_SETTINGS& g = graph->settings;
  const COLORREF colours[] = {g.arrBandColours[2], g.arrBandColours[1], g.arrBandColours[0], g.arrBandColours[1],
                              g.arrBandColours[2]};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Chart().Series(i).colour, colours[i]) << i;
  // The top band runs from the 87.5th to the 97.5th percentile.
  EXPECT_EQ(Chart().Series(0).points[0].y, 97.0);
  EXPECT_EQ(Chart().Series(0).points[0].low, 87.0);

  graph->settings.arrBandPercent[1] = 50;  // 50, 50, 95: nothing is drawn
  graph->RebuildChart();
  EXPECT_EQ(Chart().SeriesCount(), 0);
}

TEST_F(run_data, SubscriptRangesGiveOneSeriesPerCombination) {
  services.runs = {u"base"};
  services.attributes[u"Region|10"] = {u"north", u"south"};
  services.attributes[u"Region|09"] = {u"north", u"south"};
  services.attributes[u"Age|09"] = {u"young", u"middle", u"old"};
  services.Series(u"base", u"stock[north]", {1, 2});
  services.Series(u"base", u"stock[south]", {3, 4});
  Show(GRAPH_LINE, {u"Stock[Region]"});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"0 - stock[north], base, LHS", "0 - stock[south], base, LHS"}));
  EXPECT_EQ(Points(1), (points{{0, 3}, {1, 4}}));

  CTrevikVarAttrib request(0, u"Stock", 10);
  request.arrSubscripts.Add(u"Region!");
  request.arrSubscripts.Add(u"Age!");
  EXPECT_EQ(ExpandSubscriptCombinations(request, 10), 1);
  ASSERT_EQ(request.arrItems.GetSize(), 6);
  EXPECT_EQ(request.arrItems[0], u"[north,young]");
  EXPECT_EQ(request.arrItems[2], u"[north,old]");
  EXPECT_EQ(request.arrItems[3], u"[south,young]");
}

TEST_F(run_data, PruningKeepsTemplateSeriesAndDropsStaleOnes) {
  services.runs = {u"base"};
  Show(GRAPH_LINE, {u"Stock"});
  Chart().Series(Chart().AddSeries(chart::class_line)).title = u"Series from the template";
  Chart().Series(Chart().AddSeries(chart::class_line)).title = u"series lower case";
  graph->RebuildChart();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Series from the template", "0 - Stock, base, LHS"}));
}

// While a run goes on step by step each update appends the newest value;
// an update after the run rebuilds from the run file.
TEST_F(run_data, TheLiveUpdateAppendsStepsThenTheRunRebuilds) {
  services.runs = {u"base"};
  services.values[u"INITIAL TIME"] = 0;
  services.values[u"FINAL TIME"] = 2;
  services.values[u"TIME STEP"] = 1;
  Show(GRAPH_LINE, {u"Stock"});
  graph->m_prop.bWIPT = 1;
  services.status = 1;
  services.runs = {u"base", u"live"};
  for (int step = 0; step <= 2; ++step) {
    services.values[u"time"] = float(step);
    services.values[u"Stock"] = float(10 * step);
    graph->UpdateOthers(101);
  }
  const int live = graph->FindSeriesIndex(u"Stock, live, LHS", 0);
  ASSERT_GE(live, 0);
  // The first step loads what the run file holds so far (nothing here);
  // every later step appends its value.
  EXPECT_EQ(Points(live), (points{{1, 10}, {2, 20}}));
  // Not while the run goes on with updates during runs off.
  graph->m_prop.bWIPT = 0;
  services.values[u"time"] = 3;
  graph->UpdateOthers(101);
  EXPECT_EQ(Points(live).size(), 2u);
  // After the run: a rebuild from the run files.
  services.status = 0;
  services.Series(u"live", u"Stock", {0, 10, 20});
  graph->UpdateOthers(101);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"0 - Stock, base, LHS", "0 - Stock, live, LHS"}));
}

TEST_F(run_data, StackedAreaLiveUpdateClipsNegatives) {
  services.runs = {u"base"};
  services.values[u"INITIAL TIME"] = 0;
  Show(GRAPH_STACKED_AREA, {u"Stock"});
  graph->settings.bClipStackedNegatives = 1;
  graph->m_prop.bWIPT = 1;
  services.status = 1;
  services.runs = {u"live"};
  services.values[u"time"] = 0;
  services.values[u"Stock"] = 1;
  graph->UpdateOthers(101);
  services.values[u"time"] = 1;
  services.values[u"Stock"] = -3;
  graph->UpdateOthers(101);
  const int s = graph->FindSeriesIndex(u"Stock, live, LHS", 0);
  ASSERT_GE(s, 0);
  EXPECT_EQ(Points(s).back(), (std::pair<double, double>{1, 0}));
}

}  // namespace graph_test
