// The graph control in the screen file: its record at every version that
// changed it (laid out here by hand), the chart template kept inside it,
// bounded lists and damaged records, template files and "Load".
#include "platform/files/file_io.h"
#include "ui/graphs/tests/graph_fixture.h"

namespace graph_test {

using stored_form = graph_fixture;

// A graph's record after the base part, as a writer of (version, build)
// laid it out, with the rows in the old form (before 324) or as rows.
void old_graph(old_record& r, int type, int template_bytes = 0, int bands = 8) {
  const int v = r.version, b = r.build;
  r.ar << 1 << 0 << 1 << 0 << 2 << 3.5f << type;
  if (v == 20 && b == 0) r.ar << 77;
  if (v > 20 || b > 0) r.ar << 2.0f << 10.0f;
  if (v > 20 || b > 1) r.ar << 1;
  r.ar << CString(u"old.TEE") << CString(u"Year");
  if (r.at(54)) r.ar << 1 << 4;
  if (r.at(324)) {
    PROP_GRAPH_ROW row(u"Stock", 1, 2);
    UINT major = UINT(v), minor = UINT(b);
    r.ar << 1;
    row.Serialize(r.ar, major, minor);
  } else {
    CStringArray names;
    names.Add(u"Stock");
    names.Add(u"Rate");
    names.Serialize(r.ar);
    if (r.at(70)) {
      r.ar.WriteCount(2);
      r.ar << 0 << 1;
    }
  }
  if (r.at(97)) r.ar << CString(u"@RUNNAME@");
  if (r.at(102)) r.ar << 1.5f << 2.5f;
  if (r.at(105)) r.ar << 0;
  if (r.at(124)) r.ar << 3;
  if (r.at(140)) r.ar << CString(u"X") << CString(u"Y");
  if (r.at(152)) r.ar << 0;
  if (r.at(163)) {
    r.ar << 0;
    for (int i = 0; i < 16; ++i) r.ar << DWORD(0x10 + i);
  }
  if (r.at(177)) r.ar << 1 << 0;
  if (r.at(285)) r.ar << 1;
  if (r.at(183)) r.ar << 0;
  if (r.at(190)) {
    r.ar << bands;
    for (int i = 0; i < bands; ++i) r.ar << DWORD(0x100 + i) << float(10 + i);
  }
  if (r.at(198)) r.ar << 1;
  if (r.at(209)) r.ar << 0;
  if (v < 51) return;
  if (r.at(243)) {
    r.ar << template_bytes;
    for (int i = 0; i < template_bytes; ++i) r.ar << BYTE(i);
  }
  if (r.at(332)) {
    // S I B F D L X, the integer group one longer than we know.
    r.ar << 1 << CString(u"Title @RUNNAME@") << 3 << 0 << 1 << 9 << 1 << 1;
    r.ar << 0 << 0 << 0 << 0;
  }
}

TEST_F(stored_form, RecordsOfEveryVersionLoadFromHandBuiltBytes) {
  struct version_case {
    int version, build, type;
    int rows;                 // rows made
    bool right_of_second;     // the second old row on the right axis
    bool labels, title, bars; // items 13, 15, 27 read
    int template_bytes;
    bool groups;
  };
  const version_case cases[] = {
      {20, 0, 5, 2, false, false, false, true, 0, false},
      {20, 1, 0, 2, false, false, false, false, 0, false},
      {50, 400, 0, 2, false, false, false, false, 0, false},  // version 50: ends after the bar borders
      {51, 69, 1, 2, false, true, false, true, 0, false},
      {51, 70, 0, 2, true, true, false, false, 0, false},
      {51, 97, 0, 2, true, true, true, false, 0, false},
      {51, 208, 5, 2, true, true, true, true, 0, false},
      {51, 208, 0, 2, true, true, true, false, 0, false},
      {51, 243, 0, 2, true, true, true, false, 5, false},
      {51, 324, 0, 1, false, true, true, false, 5, false},
      {51, 331, 0, 1, false, true, true, false, 3, false},
      {51, 332, 0, 1, false, true, true, false, 3, true},
      {51, 468, 2, 1, false, true, true, false, 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.build));
    old_record r(c.version, c.build);
    r.Base("CGraphObj");
    old_graph(r, c.type, c.template_bytes);
    auto g = LoadEndingRecord<CGraphObj>(r);
    ASSERT_NE(g, nullptr);
    const GRAPH_SETTINGS& s = g->settings;
    EXPECT_EQ(s.nType, c.type);
    EXPECT_EQ(g->nLoadedType, c.type);
    EXPECT_EQ(s.bRTAdd, 1);
    EXPECT_EQ(s.fDisplayTime, 3.5f);
    EXPECT_EQ(s.strFilename, u"old.TEE");
    EXPECT_EQ(s.strLoadedFilename, u"old.TEE");
    EXPECT_EQ(s.fXAxisConvert, c.version == 20 && c.build == 0 ? 1.0f : 2.0f);
    EXPECT_EQ(s.bShowOneRun, c.version == 20 && c.build < 2 ? 0 : 1);
    ASSERT_EQ(s.arrSeries.GetSize(), c.rows);
    if (c.rows == 2) {
      EXPECT_EQ(s.arrSeries[1]->bRightAxis, c.right_of_second ? 1 : 0);
    }
    EXPECT_EQ(s.arrSeries[0]->strYParameter, u"Stock");
    EXPECT_EQ(s.nDataLabelStyle, c.labels ? 4 : 0);
    EXPECT_EQ(g->bLegacySeriesTitles, c.title ? 0 : 1);
    EXPECT_EQ(s.strCustomSeriesTitle, c.title ? u"@RUNNAME@" : u"");
    EXPECT_EQ(s.bBarBorders, c.bars ? 1 : 0);
    EXPECT_EQ(g->TemplateData() ? int(g->TemplateData()->size()) : 0, c.template_bytes);
    EXPECT_EQ(s.strTitleTemplate, c.groups ? u"Title @RUNNAME@" : u"");
    EXPECT_EQ(s.bChartOption1, c.groups ? 0 : 1);
    EXPECT_EQ(s.bChartOption2, c.groups ? 1 : 0);
    EXPECT_EQ(s.bClipStackedNegatives, c.groups ? 1 : 0);
  }
}

TEST_F(stored_form, TheOldestRecordStandsInPlaceOfTheWholeControlRecord) {
  old_record r(19, 0);
  r.Base("CGraphObj");
  r.ar << 7 << 2 << CString(u"a") << CString(u"b") << 8 << 1;
  r.ar << 1 << 1 << 0 << 0 << CString(u"legacy.TEE") << 9 << CString(u"Month") << 4.0f;
  r.ar << 0 << 0 << CString(u"x") << 5.0f << 3.0f;
  r.ar << 20 << 30 << 220 << 180 << 41 << 612 << 0 << 3;
  auto g = LoadEndingRecord<CGraphObj>(r);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_prop.bWIPT, 1);
  EXPECT_EQ(g->settings.strFilename, u"legacy.TEE");
  EXPECT_EQ(g->settings.nType, 9);
  EXPECT_EQ(g->settings.strTimeBase, u"Month");
  EXPECT_EQ(g->settings.fXAxisOffset, 5.0f);
  EXPECT_EQ(g->settings.fXAxisConvert, 3.0f);
  EXPECT_EQ(g->nLeft, 20);
  EXPECT_EQ(g->nWidth, 200);
  EXPECT_EQ(g->nControlID, 612);
  EXPECT_EQ(g->m_prop.strHelpString, u"41");
  EXPECT_EQ(g->settings.nDefaultLineWidth, 3);
  EXPECT_EQ(g->settings.arrSeries.GetSize(), 0);
}

// Band lists longer than the eight pairs there is room for are read and
// dropped; counts past the bytes left and damaged rows raise the archive's
// exception.
TEST_F(stored_form, BandListsAndCountsAreBounded) {
  {
    old_record r(51, 300);
    r.Base("CGraphObj");
    old_graph(r, 13, 0, 12);
    auto g = LoadEndingRecord<CGraphObj>(r);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->settings.arrBandColours[7], DWORD(0x107));
    EXPECT_EQ(g->settings.arrBandPercent[7], 17.0f);
  }
  auto fails = [](std::vector<BYTE> bytes) {
    bool thrown = false;
    LoadControl(bytes, &thrown);
    return thrown;
  };
  // Counts written by hand past what follows them.
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    old_record r(51, 468);
    r.Base("CGraphObj");
    r.ar << 0 << 0 << 0 << 0 << 1 << 0.0f << 0 << 1.0f << 0.0f << 0 << CString() << CString(u"Time") << 0 << 0;
    if (which == 0) {
      r.ar << 0x10000000;  // rows
    } else if (which == 1) {
      r.ar << -1;  // rows
    } else {
      r.ar << 0 << CString() << 0.0f << 0.0f << 1 << 2 << CString() << CString() << 1 << 1;
      for (int i = 0; i < 16; ++i) r.ar << DWORD(0);
      r.ar << 0 << 0 << 0 << 0;
      if (which == 2) {
        r.ar << 0x7FFFFFF0 << DWORD(1) << 1.0f;  // bands
      } else {
        r.ar << 0 << 0 << 0 << 0x40000000 << BYTE(1);  // template bytes
      }
    }
    EXPECT_TRUE(fails(r.Bytes()));
  }
  // Every cut of a whole graph's record is refused.
  CGraphObj whole;
  whole.settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Stock", 0, 1));
  whole.StoreTemplateData({1, 2, 3, 4});
  EXPECT_TRUE(EveryTruncationFails(ListBytes(new CGraphObj)));
  std::vector<BYTE> all = Store(&whole);
  for (size_t n = 0; n < all.size(); n += 11) EXPECT_TRUE(fails(std::vector<BYTE>(all.begin(), all.begin() + long(n))));
}

// Saving and loading gives the same record, the chart's template with it;
// a graph whose chart never existed writes the template bytes it kept.
TEST_F(stored_form, EachSavedAndLoadedEqualsItselfWithTheChartTemplate) {
  // Never shown: the kept bytes go back unchanged.
  CGraphObj kept;
  kept.settings.nType = GRAPH_STACKED_AREA;
  kept.settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Births", 1, 2));
  kept.settings.arrSeries[0]->marks.text.clrFont = RGB(1, 2, 3);
  kept.StoreTemplateData({9, 8, 7, 6, 5});
  std::vector<BYTE> bytes = Store(&kept);
  auto loaded = LoadControl(bytes);
  auto* g = dynamic_cast<CGraphObj*>(loaded.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Store(g), bytes);
  ASSERT_NE(g->TemplateData(), nullptr);
  EXPECT_EQ(*g->TemplateData(), (std::vector<BYTE>{9, 8, 7, 6, 5}));
  EXPECT_EQ(g->settings.arrSeries[0]->marks.text.clrFont, RGB(1, 2, 3));

  // Shown: the chart's own state is written, and a graph loaded from it
  // shows the same chart.
  Show(GRAPH_LINE, {u"Stock"});
  Chart().Title(chart::title_footer).lines = {u"kept footer"};
  Chart().legend_position = chart::legend_left;
  const std::vector<BYTE> shown = Store(graph);
  auto again = LoadControl(shown);
  auto* h = dynamic_cast<CGraphObj*>(again.get());
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->TemplateData(), nullptr);
  EXPECT_EQ(*h->TemplateData(), graph->settings.pChart->ExportTemplate());
  EXPECT_EQ(Store(h), shown);
  h->settings.pChart->Create(screen->view, 900, WS_CHILD, CRect(0, 0, 100, 100));
  h->LoadTemplate();
  EXPECT_EQ(h->settings.pChart->Chart().legend_position, chart::legend_left);
  EXPECT_EQ(h->settings.pChart->Chart().Title(chart::title_footer).lines, std::vector<std::u16string>{u"kept footer"});
}

TEST_F(stored_form, TheXmlDescription) {
  CGraphObj g;
  g.nControlID = 42;
  g.settings.nType = GRAPH_PIE;
  g.settings.strFilename = u"a<b>.TEE";
  const std::string xml = Xml(g);
  const std::string tail =
      "      <GraphObj>\n        <bRTAdd>0</bRTAdd>\n        <bRTChange>0</bRTChange>\n        <bRTClone>0</bRTClone>\n"
      "        <bRTDelete>0</bRTDelete>\n        <bShowOneRun>0</bShowOneRun>\n        <fDisplayTime>0</fDisplayTime>\n"
      "        <fXAxisConvert>1</fXAxisConvert>\n        <fXAxisOffset>0</fXAxisOffset>\n"
      "        <nDefaultLineWidth>1</nDefaultLineWidth>\n        <nType>2</nType>\n"
      "        <strFilename>a&lt;b&gt;.TEE</strFilename>\n        <strTimeBase>Time</strTimeBase>\n"
      "      </GraphObj>\n    </control>\n";
  ASSERT_GE(xml.size(), tail.size());
  EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
}

// Template files: the graph's own file loads when it is made; "Load" with
// a name loads that file; "Load" through the dialog loads the chosen file
// and rebuilds the rows from its series.
TEST_F(stored_form, TemplateFilesAndLoadThroughTheDialog) {
  const std::string graphs = project.file("Graphs/");
  plat_make_folders(graphs);
  {
    chart::CChartCtrl source;
    source.Title(chart::title_header).lines = {u"From file"};
    source.Series(source.AddSeries(chart::class_line)).title = u"0 - Births, base, LHS";
    source.Series(source.AddSeries(chart::class_line)).title = u"Unknown, base";
    source.Series(source.AddSeries(chart::class_line)).title = u"Deaths, base";
    source.Series(source.AddSeries(chart::class_line)).title = u"1 - births, policy, LHS";
    source.Series(source.AddSeries(chart::class_line)).title = u"Series 3";
    ASSERT_TRUE(source.SaveTemplate(graphs + "chosen.tee"));
    source.Title(chart::title_header).lines = {u"Own file"};
    ASSERT_TRUE(source.SaveTemplate(graphs + "own.TEE"));
  }
  CGraphObj* g = nullptr;
  {
    screen = new test_screen(340, 240);
    g = graph = new CGraphObj(CPoint(10, 10));
    g->settings.strFilename = u"own.TEE";
    g->settings.arrSeries.Add(new PROP_GRAPH_ROW(u"Stock", 0, 1));
    screen->doc()->AddControl(g);
    screen->view->CreateScreenControls(FALSE);
  }
  EXPECT_EQ(g->GetControlText(), u"GRAPH: Own file");

  g->LoadGraphFile(u"chosen.tee", 0);
  EXPECT_EQ(g->GetControlText(), u"GRAPH: From file");
  EXPECT_EQ(g->settings.strFilename, u"chosen.tee");

  // Back to its own file, then "Load" through the dialog picks the other.
  g->LoadGraphFile(u"own.TEE", 0);
  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_OPEN,
                                      {delvo_test::act(plat_ui_action::pick_path, 0, CString::FromUtf8(graphs + "chosen.tee").str())}));
  COMMAND load{1, u",500", 1};
  EXPECT_EQ(g->ExecuteGraphAction(CString(), load, screen->view, CString(), CString()), 1);
  EXPECT_EQ(g->GetControlText(), u"GRAPH: From file");
  EXPECT_EQ(g->settings.strFilename, u"chosen.tee");
  ASSERT_EQ(g->settings.arrSeries.GetSize(), 2);
  EXPECT_EQ(g->settings.arrSeries[0]->strYParameter, u"Births");
  EXPECT_EQ(g->settings.arrSeries[1]->strYParameter, u"Deaths");
  // The template's own series stays; the variable's series were titled anew.
  EXPECT_NE(std::find(Titles().begin(), Titles().end(), "Series 3"), Titles().end());

  // Cancelled: the rows stay and the series are still rebuilt.
  plat_responder_clear_rules();
  EXPECT_EQ(g->ExecuteGraphAction(CString(), load, screen->view, CString(), CString()), 1);
  EXPECT_EQ(g->settings.arrSeries[0]->strYParameter, u"Births");
}

// Saving never asks or saves in the middle of writing: the question about
// the separate template file comes once the save is over, and the player
// saves its screen after a change only when the screen has a file of its
// own (not inside a package).
TEST_F(stored_form, NoQuestionAndNoSaveInTheMiddleOfSaving) {
  plat_make_folders(project.file("Graphs/"));
  Show(GRAPH_LINE, {u"Stock"});
  graph->settings.strFilename = u"separate.TEE";
  project.write("Graphs/separate.TEE", "x");
  Store(graph);
  EXPECT_TRUE(services.boxes.empty());
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ASSERT_EQ(services.boxes.size(), 1u);
  EXPECT_NE(services.boxes[0].find("Do you want to delete the associated .TEE file"), std::string::npos);

  int saves = 0;
  CGraphObj::s_saveScreen = [&](CControlDocument*) {
    ++saves;
    return TRUE;
  };
  struct save_case {
    int app_type, open_mode, saves;
  };
  for (const save_case& c : {save_case{5, 0, 1}, save_case{12, 1, 0}, save_case{2, 0, 0}}) {
    saves = 0;
    services.app_type = c.app_type;
    services.open_mode = c.open_mode;
    graph->ApplyStyles(TRUE);
    EXPECT_EQ(saves, c.saves) << c.app_type << " " << c.open_mode;
  }
  CGraphObj::s_saveScreen = nullptr;
}

}  // namespace graph_test
