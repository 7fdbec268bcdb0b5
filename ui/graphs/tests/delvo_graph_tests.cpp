// The chart graph: its series built from runs (subscripts expanded, bars
// gathered by variable, runs in plot order), rows that cannot be built, the
// rebuild leaving other series alone, its record at the thresholds of its
// builds and with the chart's bytes kept when the chart never came up, its
// commands, and the legacy graph records.
#include "ui/graphs/delvo_graph.h"

#include "platform/chart/chart_editors.h"
#include "platform/win32/clipboard.h"
#include "ui/graphs/legacy_graph.h"
#include "ui/graphs/tests/graph_fixture.h"

namespace {

using graph_test::graph_services;

class chart_graph : public ::testing::Test {
 protected:
  graph_services services;
  test_screen* screen = nullptr;
  CDelvoGraph* graph = nullptr;
  void SetUp() override {
    SetControlServices(&services);
    CControl::ResetControlIdCounter(500);
    services.runs = {u"base", u"policy"};
    services.Series(u"base", u"Time", {0, 1, 2});
    services.Series(u"policy", u"Time", {0, 1, 2});
    services.Series(u"base", u"Population", {10, 20, 30});
    services.Series(u"policy", u"Population", {10, 15, 18});
    services.attributes[u"region|09"] = {u"north", u"south", u"west"};
    for (const char16_t* e : {u"north", u"south", u"west"}) {
      services.Series(u"base", std::u16string(u"Stock[") + e + u"]", {1, 2, 3});
      services.Series(u"policy", std::u16string(u"Stock[") + e + u"]", {4, 5, 6});
    }
    plat_responder_clear_rules();
  }
  void TearDown() override {
    delete screen;
    MiniScreenDocs().clear();
    DeleteDesignState();
    SetControlServices(nullptr);
    plat_responder_clear_rules();
  }
  PROP_GRAPH_ROW* Row(const char16_t* y, int kind, const char16_t* x = u"Time") {
    auto* row = new PROP_GRAPH_ROW(CString(y), 0, 1);
    row->nSeriesType = kind;
    row->strXParameter = x;
    row->nSubscriptExpansion = 0;
    graph->settings.arrSeries.Add(row);
    return row;
  }
  void Make() {
    screen = new test_screen(340, 260);
    graph = new CDelvoGraph(CPoint(10, 10));
  }
  void Show() {
    screen->doc()->AddControl(graph);
    screen->view->CreateScreenControls(FALSE);
  }
  chart::CChartCtrl& Chart() { return *graph->Chart(); }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (int i = 0; i < Chart().SeriesCount(); ++i) out.push_back(CString(Chart().Series(i).title.c_str()).ToUtf8());
    return out;
  }
};

TEST_F(chart_graph, a_new_graph_shows_an_empty_chart_headed_delvo_graph) {
  Make();
  Show();
  ASSERT_NE(graph->Chart(), nullptr);
  EXPECT_EQ(Chart().SeriesCount(), 0);
  ASSERT_FALSE(Chart().Title(chart::title_header).lines.empty());
  EXPECT_EQ(Chart().Title(chart::title_header).lines[0], u"Delvo Graph");
  EXPECT_EQ(graph->GetControlType(), 21);
}

TEST_F(chart_graph, rows_build_their_series_from_every_run_in_plot_order) {
  Make();
  Row(u"Population", GRAPH_SERIES_LINE)->nPlotOrder = 1;
  Row(u"Stock[region]", GRAPH_SERIES_BAR);
  Show();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"DelvoSeries_0, Population, policy", "DelvoSeries_0, Population, base",
                                                "DelvoSeries_1, Stock, base", "DelvoSeries_1, Stock, policy"}));
  EXPECT_EQ(Chart().Series(1).count(), 3);
  EXPECT_EQ(Chart().Series(1).points[2].y, 30);
  // The three elements of a bar row land in one series per run.
  EXPECT_EQ(Chart().Series(2).count(), 9);
  // A series the designer added survives every rebuild; ours are rebuilt.
  const int own = Chart().AddSeries(chart::class_line);
  Chart().Series(own).title = u"Target";
  graph->RebuildChart(0);
  graph->RebuildChart(0);
  EXPECT_EQ(Chart().SeriesCount(), 5);
  EXPECT_EQ(Chart().Series(0).title, u"Target");
}

TEST_F(chart_graph, rows_that_cannot_be_built_say_so_and_leave_the_others) {
  services.attributes[u"area|09"] = {u"north", u"south"};
  services.attributes[u"kind|09"] = {u"a", u"b", u"c"};
  Make();
  Row(u"Share[area]", GRAPH_SERIES_LINE, u"Flow[kind]");
  Row(u"Population", GRAPH_SERIES_SHAPE);  // a kind this control does not draw
  Row(u"Population", GRAPH_SERIES_HIGH_LOW)->strYParameter2 = u"Population";
  Row(u"Population", GRAPH_SERIES_LINE);
  Show();
  // (Each rebuild says it again: the screen's opening rebuilds once more.)
  ASSERT_FALSE(services.boxes.empty());
  for (const std::string& box : services.boxes)
    EXPECT_EQ(box, "The number of X values does not match the number of Y values. Aborting!");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"DelvoSeries_2, Population, base", "DelvoSeries_2, Population, policy",
                                                "DelvoSeries_3, Population, base", "DelvoSeries_3, Population, policy"}));
  // A constant (one point) is drawn up to the final time.
  services.values[u"FINAL TIME"] = 100;
  services.Series(u"base", u"Population", {42});
  graph->RebuildChart(0);
  const auto& points = Chart().Series(2).points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 100);
  EXPECT_EQ(points[1].y, 42);
}

// Every action a Graph command may name, on a chart graph: its answer, what
// it showed (a dialog by its template or caption, a box, the sheet) and what
// it did to the chart. Whatever shows is closed by its own Cancel or Close
// (the reset's question is answered OK by the services).
TEST_F(chart_graph, every_command_action_answers_and_shows_as_a_chart_graph_does) {
  Make();
  Row(u"Population", GRAPH_SERIES_LINE);
  Show();
  std::vector<std::string> sheets;
  auto kept_sheet = CGraphObj::s_showPropertySheet;
  CGraphObj::s_showPropertySheet = [&](CControl* shown, int kind) {
    sheets.push_back(std::to_string(kind) + (shown == graph ? " this graph" : " another"));
  };
  struct action_case {
    int action;
    int answer;
    const char* shown;  // "" nothing
    std::function<bool()> holds;
  };
  auto page = [&] { return Chart().current_page; };
  const action_case cases[] = {
      {0, 1, "file save Export chart", nullptr},
      {1, 1, "", nullptr},
      {2, 1, "", nullptr},
      {4, 1, "", [&] { return page() == 3; }},
      {6, 1, "", [&] { return page() == 2; }},
      {3, 1, "", [&] { return page() == 1; }},
      {5, 1, "", [&] { return page() == 2; }},
      {7, 1, "", nullptr},
      {8, 1, "", nullptr},
      {9, 1, "dialog Print Preview", nullptr},
      {10, 1, "sheet 21 this graph", nullptr},
      {11, 1, "", nullptr},
      {12, 1, "dialog Chart Editor", nullptr},
      {13, 1, "dialog 149", nullptr},
      {14, 1, "", nullptr},
      {15, 1, "", nullptr},
      {16, 1, "", nullptr},
      {17, 1, "", nullptr}, {18, 1, "", nullptr}, {19, 1, "", nullptr}, {20, 1, "", nullptr},
      {21, 1, "", nullptr}, {22, 1, "", nullptr}, {23, 1, "", nullptr}, {24, 1, "", nullptr},
      {25, 1, "", [] { return IsClipboardFormatAvailable(CF_BITMAP) != 0; }},
      {26, 1, "box Are you sure you want to reset this graph?",
       [&] { return graph->settings.arrSeries.GetSize() == 1; }},
      {27, 1, "", nullptr}, {28, 1, "", nullptr}, {29, 1, "", nullptr},
      {30, -1, "", [&] { return graph->settings.arrSeries.GetSize() == 1; }},
      {31, -1, "", [&] { return Chart().Title(chart::title_header).lines[0] == u"Delvo Graph"; }},
      {32, -1, "", nullptr}, {33, -1, "", nullptr}, {34, -1, "", nullptr}, {35, -1, "", nullptr},
      {36, -1, "", nullptr}, {37, -1, "", nullptr},
      {38, 1, "", nullptr},
      {39, -1, "", nullptr}, {55, -1, "", nullptr}, {-1, -1, "", nullptr},
  };
  // Three pages of one point each.
  Chart().points_per_page = 1;
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::answer, IDCANCEL)}));
  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::answer, IDCANCEL)}));
  for (const action_case& c : cases) {
    SCOPED_TRACE(c.action);
    plat_responder_clear_log();
    sheets.clear();
    services.boxes.clear();
    EXPECT_EQ(graph->ExecuteGraphAction(u"Time", COMMAND{c.action, u"", 1}), c.answer);
    std::string shown;
    for (const plat_ui_event& e : plat_responder_log()) {
      shown += e.kind + " ";
      shown += e.template_id ? std::to_string(e.template_id) : CString(e.caption.c_str()).ToUtf8();
      if (e.kind == PLAT_UI_MESSAGE_BOX) shown += CString(e.text.c_str()).ToUtf8();
    }
    for (const std::string& s : sheets) shown += "sheet " + s;
    for (const std::string& b : services.boxes) shown += "box " + b;
    EXPECT_EQ(shown, c.shown);
    if (c.holds) {
      EXPECT_TRUE(c.holds());
    }
  }
  CGraphObj::s_showPropertySheet = kept_sheet;
}

// Sensitivity bands: the percentiles of the simulations' values at each
// time, the widest band first; two equal levels build nothing.
TEST_F(chart_graph, sensitivity_rows_build_one_band_a_level) {
  auto kept = CGraphObj::s_sensitivityAtTime;
  // Eleven simulations at each time: time + 0, 1, ..., 10 (unsorted).
  CGraphObj::s_sensitivityAtTime = [](const CString&, const CString&, const CString&, float time, float* values,
                                      int capacity) {
    for (int j = 0; values && j < std::min(capacity, 11); ++j) values[j] = time + float((j * 7) % 11);
    return 11;
  };
  services.runs = {u"base"};
  services.Series(u"base", u"TIME", {0, 1, 2});
  struct levels_case {
    int first, second;
    std::vector<std::string> titles;
  };
  const levels_case cases[] = {
      {50, 50, {}},
      {50, 90,
       {"DelvoSeries_0, Population, base, Bound = 90.00", "DelvoSeries_0, Population, base, Bound = 50.00"}},
  };
  for (const levels_case& c : cases) {
    SCOPED_TRACE(c.second);
    delete screen;
    screen = nullptr;
    Make();
    PROP_GRAPH_ROW* row = Row(u"Population", GRAPH_SERIES_BANDS);
    for (int& p : row->arrBandPercent) p = 0;
    row->arrBandPercent[0] = c.first, row->arrBandPercent[1] = c.second;
    Show();
    EXPECT_EQ(Titles(), c.titles);
    if (c.titles.empty()) continue;
    // At time 2 the values run 2 to 12: 90% spans positions 0 and 9 (5th
    // and 95th percentiles of 11), 50% positions 2 and 7.
    EXPECT_EQ(Chart().Series(0).points[2].y, 11);
    EXPECT_EQ(Chart().Series(0).points[2].low, 2);
    EXPECT_EQ(Chart().Series(1).points[2].y, 9);
    EXPECT_EQ(Chart().Series(1).points[2].low, 4);
    EXPECT_EQ(Chart().Series(1).points[2].x, 2);
  }
  CGraphObj::s_sensitivityAtTime = kept;
}

// "Settings" opens the chart editor with what the graph's run-time options
// allow; what they withhold is greyed, the texts always.
TEST_F(chart_graph, the_settings_action_offers_what_the_run_time_options_allow) {
  Make();
  Row(u"Population", GRAPH_SERIES_LINE);
  Show();
  struct options_case {
    BOOL add, change, clone, del;
  };
  for (const options_case& c : {options_case{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}) {
    graph->settings.bRTAdd = c.add, graph->settings.bRTChange = c.change;
    graph->settings.bRTClone = c.clone, graph->settings.bRTDelete = c.del;
    std::vector<bool> enabled;
    plat_responder_add(delvo_test::rule(
        PLAT_UI_DIALOG,
        {delvo_test::run([&](HWND dlg) {
           for (int id : {chart::editor_add, chart::editor_change, chart::editor_clone, chart::editor_delete,
                          chart::editor_header})
             enabled.push_back(IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE);
         }),
         delvo_test::act(plat_ui_action::answer, IDOK)},
        u"Chart Editor", 1));
    EXPECT_EQ(graph->ExecuteGraphAction(CString(), COMMAND{12, u"", 1}), 1);
    EXPECT_EQ(enabled, (std::vector<bool>{c.add != 0, c.change != 0, c.clone != 0, c.del != 0, false}));
  }
}

TEST_F(chart_graph, its_record_comes_back_and_keeps_the_chart_bytes_without_a_chart) {
  CDelvoGraph original;
  original.settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Population", 1, 2));
  original.settings.arrTitleText.Add(u"Line one");
  original.settings.arrLegendTitleText.Add(u"Legend");
  original.settings.strAxisCaptionLeft = u"People";
  original.settings.bRadarOption = 1;
  original.nReservedInts[2] = 7;
  original.StoreTemplateData({1, 2, 3, 4, 5});
  // No chart window: the kept bytes are written as they are.
  std::vector<BYTE> bytes = Store(&original);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* g = dynamic_cast<CDelvoGraph*>(loaded.get());
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->TemplateData(), nullptr);
  EXPECT_EQ(*g->TemplateData(), (std::vector<BYTE>{1, 2, 3, 4, 5}));
  EXPECT_EQ(g->settings.bRadarOption, 0);
  EXPECT_EQ(g->settings.strAxisCaptionLeft, u"People");
  ASSERT_EQ(g->settings.arrLegendTitleText.GetSize(), 1);
  EXPECT_EQ(g->nReservedInts[2], 7);
  ASSERT_EQ(g->settings.arrSeries.GetSize(), 1);
  EXPECT_EQ(g->settings.arrSeries[0]->strYParameter, u"Population");
  g->settings.bRadarOption = 1;
  EXPECT_EQ(Store(g), bytes);
  // Every cut of the record fails with the archive exception.
  for (size_t n = 0; n + 1 < bytes.size(); n += 11) {
    bool thrown = false;
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_EQ(LoadControl(cut, &thrown), nullptr);
    EXPECT_TRUE(thrown) << n;
  }
}

// A chart graph's record after the base part as a writer of `build` laid
// it out, with `pairs` band pairs and `template_count` as the count of the
// chart's three bytes.
void write_chart_record(old_record& r, int build, int pairs = 2, int template_count = 3) {
  const struct {
    bool titles, reserved, legend;
  } c{build > 391, build > 392, build > 396};
    r.ar << 1 << 0 << 1 << 0 << 3 << 2.5f << 0 << 2.0f << 10.0f << 1 << CString(u"chart.tee") << CString(u"Year")
         << 1 << 4;
    r.ar << 1;
    PROP_GRAPH_ROW row(u"Births", 0, 2);
    UINT major = 51, minor = UINT(build);
    row.Serialize(r.ar, major, minor);
    r.ar << CString(u"@RUNNAME@") << 1.5f << 2.5f << 1 << 3 << CString(u"X") << CString(u"Y") << 1 << 0;
    for (int i = 0; i < 16; ++i) r.ar << DWORD(0x10 + i);
    r.ar << 1 << 0 << 1 << 0;
    r.ar << pairs;
    for (int i = 0; i < std::min(pairs, 12); ++i) r.ar << DWORD(0x111 * (i + 1)) << float(50 + 40 * i);
    r.ar << 1 << 0;
    r.ar << template_count << BYTE(7) << BYTE(8) << BYTE(9);  // the chart's bytes
    // Seven texts and an eighth we do not know; two options; one flag;
    // four empty groups.
    r.ar << 8 << CString(u"Title") << CString(u"Left") << CString(u"Right") << CString(u"Top") << CString(u"Bottom")
         << CString(u"Depth right") << CString(u"Depth top") << CString(u"later");
    r.ar << 2 << 1 << 1 << 1 << 1 << 0 << 0 << 0 << 0;
    CStringArray lines;
    lines.Add(u"Line");
    if (c.titles)
      for (int i = 0; i < 4; ++i) lines.Serialize(r.ar);
    if (c.legend) lines.Serialize(r.ar);
    if (c.reserved) r.ar << 5 << 6 << 7 << 8;
}

// The chart graph's record as writers of each build laid it out by hand:
// the chart's four title lists came at 392, the reserved integers at 393,
// the legend's title at 397; a group longer than ours is read and dropped.
TEST_F(chart_graph, records_of_every_build_load_from_hand_built_bytes) {
  struct build_case {
    int build;
    bool titles, reserved, legend;
  };
  const build_case cases[] = {{391, false, false, false}, {392, true, false, false}, {393, true, true, false},
                              {397, true, true, true}};
  for (const build_case& c : cases) {
    SCOPED_TRACE(c.build);
    old_record r(51, c.build);
    r.Base("CDelvoGraph");
    write_chart_record(r, c.build);
    std::unique_ptr<CDelvoGraph> g = LoadEndingRecord<CDelvoGraph>(r);
    ASSERT_NE(g, nullptr);
    const GRAPH_SETTINGS& s = g->settings;
    EXPECT_EQ(s.nDefaultLineWidth, 3);
    EXPECT_EQ(s.strFilename, u"chart.tee");
    EXPECT_EQ(s.strTimeBase, u"Year");
    ASSERT_EQ(s.arrSeries.GetSize(), 1);
    EXPECT_EQ(s.arrSeries[0]->strYParameter, u"Births");
    EXPECT_EQ(s.strCustomSeriesTitle, u"@RUNNAME@");
    EXPECT_EQ(s.arrSeriesColours[15], DWORD(0x1F));
    EXPECT_EQ(s.bRadarOption, 0);  // never kept from a file
    EXPECT_EQ(s.arrBandColours[1], DWORD(0x222));
    EXPECT_EQ(s.arrBandPercent[1], 90.0f);
    ASSERT_NE(g->TemplateData(), nullptr);
    EXPECT_EQ(*g->TemplateData(), (std::vector<BYTE>{7, 8, 9}));
    EXPECT_EQ(s.strAxisCaptionDepthTop, u"Depth top");
    EXPECT_EQ(s.bChartOption2, 1);
    EXPECT_EQ(s.arrTitleText.GetSize(), c.titles ? 1 : 0);
    EXPECT_EQ(s.arrFooterText.GetSize(), c.titles ? 1 : 0);
    EXPECT_EQ(s.arrLegendTitleText.GetSize(), c.legend ? 1 : 0);
    EXPECT_EQ(g->nReservedInts[3], c.reserved ? 8 : 0);
  }
}

// Band lists past the eight pairs there is room for are read and dropped;
// counts past the bytes left raise the archive's exception.
TEST_F(chart_graph, band_lists_and_template_counts_are_bounded) {
  {
    old_record r(51, 397);
    r.Base("CDelvoGraph");
    write_chart_record(r, 397, 12);
    std::unique_ptr<CDelvoGraph> g = LoadEndingRecord<CDelvoGraph>(r);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->settings.arrBandColours[7], DWORD(0x111 * 8));
    EXPECT_EQ(g->settings.arrBandPercent[7], 330.0f);
    ASSERT_NE(g->TemplateData(), nullptr);
    EXPECT_EQ(*g->TemplateData(), (std::vector<BYTE>{7, 8, 9}));
  }
  struct bad_case {
    const char* what;
    int pairs, template_count;
  };
  for (const bad_case& c : {bad_case{"pairs", 0x7FFFFFF0, 3}, bad_case{"negative pairs", -1, 3},
                            bad_case{"template bytes", 2, 0x40000000}, bad_case{"negative template", 2, -5}}) {
    SCOPED_TRACE(c.what);
    old_record r(51, 397);
    r.Base("CDelvoGraph");
    write_chart_record(r, 397, c.pairs, c.template_count);
    bool thrown = false;
    EXPECT_EQ(LoadControl(r.Bytes(), &thrown), nullptr);
    EXPECT_TRUE(thrown);
  }
}

TEST_F(chart_graph, a_legacy_record_of_version_two_becomes_a_graph_with_its_rows) {
  old_record r(2, 0);
  r.ar.WriteClass(RUNTIME_CLASS(CTGraph));
  r.ar << static_cast<DWORD>(2);
  r.ar << 12 << 640 << 1 << 2 << 101 << 52 << 2 << CString(u"x") << 1.5f << 7;
  r.ar.WriteCount(2);
  r.ar << CString(u"Population") << CString(u"Births");
  std::unique_ptr<CTGraph> g = LoadEndingRecord<CTGraph>(r);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nControlID, 640);
  EXPECT_EQ(g->settings.nType, 1);
  EXPECT_EQ(g->settings.strFilename, u"TeeGraph_7.tee");
  EXPECT_EQ(g->settings.strTimeBase, u"Time");
  EXPECT_EQ(g->settings.bRTAdd + g->settings.bRTChange + g->settings.bRTClone + g->settings.bRTDelete, 4);
  ASSERT_EQ(g->settings.arrSeries.GetSize(), 2);
  EXPECT_EQ(g->settings.arrSeries[1]->strYParameter, u"Births");
  EXPECT_EQ(g->GetControlType(), CTL_GRAPH);
}

// The legacy chart graph's later records (versions 3 to 5): rows first,
// then the settings; the x conversion came at 4, the line width at 5.
TEST_F(chart_graph, legacy_records_of_versions_three_to_five_load_their_settings) {
  struct version_case {
    int version;
    float convert;
    int line_width;
  };
  const version_case cases[] = {{3, 1.0f, 1}, {4, 2.5f, 1}, {5, 2.5f, 3}};
  for (const version_case& c : cases) {
    SCOPED_TRACE(c.version);
    old_record r(c.version, 0);
    r.ar.WriteClass(RUNTIME_CLASS(CTGraph));
    r.ar << static_cast<DWORD>(c.version);
    r.ar << 2 << CString(u"Population") << CString(u"Births");
    r.ar << 0 << 1;              // a dropped number, shown in the player
    r.ar << 1 << 0 << 1 << 0;    // add, change, clone, delete
    r.ar << CString(u"old.tee") << 3;  // file, type 3 (a bar graph)
    r.ar << CString(u"Year") << 12.5f;
    r.ar << 0 << 0 << CString(u"dropped") << 1900.0f;
    if (c.version >= 4) r.ar << 2.5f;
    r.ar << 10 << 20 << 260 << 220;  // left, top, right, bottom
    r.ar << 42 << 640 << 0;          // help, id, dropped
    if (c.version >= 5) r.ar << 3;
    std::unique_ptr<CTGraph> g = LoadEndingRecord<CTGraph>(r);
    ASSERT_NE(g, nullptr);
    const GRAPH_SETTINGS& s = g->settings;
    ASSERT_EQ(s.arrSeries.GetSize(), 2);
    EXPECT_EQ(s.arrSeries[1]->strYParameter, u"Births");
    EXPECT_EQ(s.bRTAdd, 1);
    EXPECT_EQ(s.bRTChange, 0);
    EXPECT_EQ(s.strFilename, u"old.tee");
    EXPECT_EQ(s.nType, 2);
    EXPECT_EQ(s.strTimeBase, u"Year");
    EXPECT_EQ(s.fDisplayTime, 12.5f);
    EXPECT_EQ(s.fXAxisOffset, 1900.0f);
    EXPECT_EQ(s.fXAxisConvert, c.convert);
    EXPECT_EQ(g->nWidth, 250);
    EXPECT_EQ(g->nHeight, 200);
    EXPECT_EQ(g->nControlID, 640);
    EXPECT_EQ(s.nDefaultLineWidth, c.line_width);
  }
  // A row count the bytes cannot hold is refused before anything is read.
  old_record r(5, 0);
  r.ar.WriteClass(RUNTIME_CLASS(CTGraph));
  r.ar << static_cast<DWORD>(5) << 0x7FFFFFF0 << CString(u"x");
  bool thrown = false;
  EXPECT_EQ(LoadControl(r.Bytes(), &thrown), nullptr);
  EXPECT_TRUE(thrown);
}

}  // namespace
