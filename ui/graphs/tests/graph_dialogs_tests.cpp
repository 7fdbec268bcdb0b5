// The values table of a graph and the data labels dialog.
#include "platform/win32/clipboard.h"
#include "platform/win32/memory.h"
#include "ui/graphs/tests/graph_fixture.h"
#include "ui/projects/export_range_dialog.h"
#include "tests/support/user_input.h"

namespace graph_test {

// Checks the text, layout and copying of a graph's values table, and the data labels dialog,
// against two runs that hold the same numbers. Because the values match, only the run name in a
// row's title tells base from policy. Tables are created as windows without a modal loop, so a
// test can read the grid directly and must destroy the window itself. Dialogs that do wait for an
// answer get it from a responder rule, which has to be registered before the call that opens them.
class graph_dialogs : public graph_fixture {
 protected:
  void SetUp() override {
    graph_fixture::SetUp();
    services.runs = {u"base", u"policy"};
    for (const char16_t* run : {u"base", u"policy"}) {
      services.Series(run, u"Time", {0, 1, 2});
      services.Series(run, u"Stock", {1, 2, 3});
      services.Series(run, u"Rate", {4, 5, 6});
      services.Series(run, u"Share", {7, 8, 9});
    }
  }
  // Reads one grid row from left to right, title cell included, as UTF-8 so that it can be
  // compared with plain string literals.
  std::vector<std::string> Row(CGraphTableDlg& d, int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < d.m_pGrid->GetColumnCount(); ++c)
      cells.push_back(CString(d.m_pGrid->GetItemText(r, c).c_str()).ToUtf8());
    return cells;
  }
};

TEST_F(graph_dialogs, SettingsTextsAndTheirDefaults) {
  struct settings_case {
    const char16_t* text;
    const char16_t* format;
    int width, height;
    const char16_t* row_title;
    BOOL transpose;
    float from;
  };
  // An empty text yields all the defaults, and a short one changes just the fields it gives. In
  // the last row the empty first field keeps "%.2f" while the width and height after it are still
  // read, and the quotes around the row title are stripped.
  const settings_case cases[] = {
      {u"", u"%.2f", 590, 344, u"", 0, -1.0f},
      {u"%.1f,400,300", u"%.1f", 400, 300, u"", 0, -1.0f},
      {u",400,300,1,\"@RUNNAME@\",1,2.5,7,0,-1,-1,1", u"%.2f", 400, 300, u"@RUNNAME@", 1, 2.5f},
  };
  for (const auto& c : cases) {
    GRAPH_TABLE_SETTINGS s;
    s.Parse(c.text);
    EXPECT_EQ(s.strNumberFormat, c.format);
    EXPECT_EQ(s.nWidth, c.width);
    EXPECT_EQ(s.nHeight, c.height);
    EXPECT_EQ(s.strRowTitle, c.row_title);
    EXPECT_EQ(s.bTranspose, c.transpose);
    // Exact comparison works here because 2.5 and -1 have exact float forms.
    EXPECT_EQ(s.fTimeFrom, c.from);
  }
}

TEST_F(graph_dialogs, TheValuesTableHoldsEveryRunAndSeries) {
  // The file name before the comma ties Share to the base run, so policy gets no Share row.
  Show(GRAPH_LINE, {u"Stock", u"Rate", u"base.qdf,Share"});
  CGraphTableDlg table(graph, u"%.1f", nullptr);
  ASSERT_TRUE(table.Create(CGraphTableDlg::IDD, screen->view));
  // Stops the test here, since everything below goes through the grid pointer.
  ASSERT_NE(table.m_pGrid, nullptr);
  // Two runs and three series, the one bound to a run file once: six lines
  // under the heading.
  EXPECT_EQ(table.m_pGrid->GetRowCount(), 6);
  // Row 0 holds the times, so the count of six is this row plus five series: Stock, Rate and Share
  // for base, then Stock and Rate for policy.
  EXPECT_EQ(Row(table, 0), (std::vector<std::string>{"Time", "0.0", "1.0", "2.0"}));
  EXPECT_EQ(Row(table, 1), (std::vector<std::string>{"Stock, base.qdf", "1.0", "2.0", "3.0"}));
  EXPECT_EQ(Row(table, 3), (std::vector<std::string>{"Share, base.qdf", "7.0", "8.0", "9.0"}));
  EXPECT_EQ(Row(table, 5), (std::vector<std::string>{"Rate, policy.qdf", "4.0", "5.0", "6.0"}));

  const CString all = table.ExportAllText();
  // The full export starts each line with a tab, which the range export doesn't. The 22 characters
  // reach just past the first line break, to show the tab on the second line too.
  EXPECT_EQ(all.Left(22), u"\tTime\t0.0\t1.0\t2.0\n\tSto");
  // Of the times 0, 1 and 2 only 1 lies between 0.5 and 1.5, so each line keeps one value: 2 for
  // Stock, 5 for Rate and 8 for Share. There is no line break after the last line.
  EXPECT_EQ(table.ExportRangeText(0.5f, 1.5f),
            u"Time\t1.0\nStock, base.qdf\t2.0\nRate, base.qdf\t5.0\nShare, base.qdf\t8.0\nStock, policy.qdf\t2.0\n"
            u"Rate, policy.qdf\t5.0");
  // A range beyond the last time, 2, still gives every row title, with no values after it.
  EXPECT_EQ(table.ExportRangeText(5.0f, 6.0f),
            u"Time\nStock, base.qdf\nRate, base.qdf\nShare, base.qdf\nStock, policy.qdf\nRate, policy.qdf");

  // Transposed: the x values run down the first column.
  table.m_bTranspose = TRUE;
  // Setting the flag alone doesn't change the grid; it has to be filled again.
  table.FillTable();
  // The counts swap over: one column for the times and five for the series, and a heading row
  // above the three times.
  EXPECT_EQ(table.m_pGrid->GetColumnCount(), 6);
  EXPECT_EQ(table.m_pGrid->GetRowCount(), 4);
  // With no time in range only the heading line is left, and here it does end in a line break.
  EXPECT_EQ(table.ExportRangeText(5.0f, 6.0f),
            u"Time\tStock, base.qdf\tRate, base.qdf\tShare, base.qdf\tStock, policy.qdf\tRate, policy.qdf\n");
  table.DestroyWindow();

  // No run: the table stays empty.
  services.runs.clear();
  CGraphTableDlg empty(graph, u"", nullptr);
  ASSERT_TRUE(empty.Create(CGraphTableDlg::IDD, screen->view));
  EXPECT_EQ(empty.m_pGrid->GetRowCount(), 0);
  empty.DestroyWindow();
}

// "Export range" asks for the times between the table's first and last
// (the library's own range dialog, as the main library wires it) and
// copies the columns between them; Cancel copies nothing.
TEST_F(graph_dialogs, TheValuesTableCopiesTheRangeTheDialogGives) {
  // The hook is static and so shared by every table; it is cleared at the end so that later tests
  // don't inherit it.
  CGraphTableDlg::s_askExportRange = AskExportRange;
  Show(GRAPH_LINE, {u"Stock"});
  CGraphTableDlg table(graph, u"%.1f", nullptr);
  ASSERT_TRUE(table.Create(CGraphTableDlg::IDD, screen->view));
  // Gives back an empty string if the clipboard can't be opened or holds no text. The text is
  // copied out before the block is unlocked, because the clipboard owns that memory.
  auto clipboard = [&] {
    std::string text;
    if (!OpenClipboard(table.GetSafeHwnd())) return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(GlobalLock(block));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
  };
  struct range_case {
    bool ok;
    std::string copied;
  };
  for (const range_case& c : {range_case{true, "Time\t1.0\nStock, base.qdf\t2.0\nStock, policy.qdf\t2.0"},
                              range_case{false, "before"}}) {
    SCOPED_TRACE(c.ok);
    // Puts known text on the clipboard for both passes: Cancel must leave it there, and OK must
    // replace it.
    CopyTextToClipboard(&table, u"before");
    std::u16string shown;
    plat_ui_rule rule = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                           // The two proposed values are recorded before they are
                                           // overwritten, each followed by a semicolon, so start
                                           // and end can be checked as one string.
                                           shown = u"";
                                           for (int id : {CExportRangeDialog::IDC_START, CExportRangeDialog::IDC_END}) {
                                             char16_t text[32] = {};
                                             GetWindowTextW(GetDlgItem(d, id), text, 32);
                                             shown += std::u16string(text) + u";";
                                           }
                                           // Both passes type the same range, so the button is the
                                           // only difference between them.
                                           SetWindowTextW(GetDlgItem(d, CExportRangeDialog::IDC_START), u"0.5");
                                           SetWindowTextW(GetDlgItem(d, CExportRangeDialog::IDC_END), u"1.5");
                                           delvo_test::click_item(d, c.ok ? IDOK : IDCANCEL);
                                         })},
                                         {}, 1);
    // Ties the rule to the range dialog's template.
    rule.template_id = CExportRangeDialog::IDD;
    plat_responder_add(rule);
    // The dialog opens and is answered inside this call, which is why the results can be checked
    // right after it and the lambda can refer to the locals above.
    table.SendMessage(WM_COMMAND, CGraphTableDlg::IDC_EXPORT_RANGE, 0);
    EXPECT_EQ(shown, u"0;2;");  // the table's first and last time proposed
    EXPECT_EQ(clipboard(), c.copied);
  }
  table.DestroyWindow();
  CGraphTableDlg::s_askExportRange = nullptr;
}

// The values table's number format comes from a screen file or a command's
// text: anything but one floating conversion shows the plain form, and no
// conversion ever reads an argument that is not there.
TEST_F(graph_dialogs, TheValuesTableFormatsOnlyWithAFormatItCanTrust) {
  Show(GRAPH_LINE, {u"Stock"});
  struct format_case {
    const char16_t* format;
    const char* second;  // the text of the value 2
  };
  // "%.1f%s" is refused whole because of its second conversion, and "%*.1f" because the star would
  // read a width from an argument of its own. Literal text around a single conversion is kept:
  // "x%.0fy" shows 2 as "x2y", and "%%" after one prints a percent sign. Refused texts, and the
  // empty one, show "2.00".
  const format_case cases[] = {
      {u"%.1f", "2.0"},        {u"%THOU.3f", "2.000"}, {u"%s", "2.00"},      {u"%n", "2.00"},
      {u"%.1f%s", "2.00"},     {u"%d", "2.00"},        {u"%%", "2.00"},      {u"%999999999.1f", "2.00"},
      {u"%.1f%%", "2.0%"},     {u"x%.0fy", "x2y"},     {u"%*.1f", "2.00"},   {u"", "2.00"},
  };
  for (const format_case& c : cases) {
    SCOPED_TRACE(CString(c.format).ToUtf8());
    CGraphTableDlg table(graph, c.format, nullptr);
    ASSERT_TRUE(table.Create(CGraphTableDlg::IDD, screen->view));
    ASSERT_NE(table.m_pGrid, nullptr);
    ASSERT_GE(table.m_pGrid->GetRowCount(), 2);
    const std::vector<std::string> stock = Row(table, 1);
    // A title and three times make four cells; this has to hold before cells 0 and 2 are read.
    ASSERT_EQ(stock.size(), 4u);
    EXPECT_EQ(stock[0], "Stock, base.qdf");
    // Cell 0 is the title and cell 1 the value at time 0, so cell 2 is Stock at time 1, which is
    // 2.
    EXPECT_EQ(stock[2], c.second);
    table.DestroyWindow();
  }
}

TEST_F(graph_dialogs, KeepingATimeRange) {
  CTrevikData data(-1, u"base", u"Stock", u"Time", 0, 0);
  const float t[] = {0, 1, 2, 3}, v[] = {5, 6, 7, 8};
  // The values come first and the times second.
  data.SetPoints(v, t, 4);
  // A range that holds no point answers 0 and leaves all four in place instead of emptying the
  // data.
  EXPECT_EQ(data.KeepTimeRange(10, 20), 0);
  EXPECT_EQ(data.nPoints, 4);
  // Both ends count as inside: times 1 and 2 stay and move to the front, so index 0 is now time 1
  // and index 1 has the value 7.
  EXPECT_EQ(data.KeepTimeRange(1, 2), 2);
  EXPECT_EQ(data.GetTime(0), 1.0f);
  EXPECT_EQ(data.GetValue(1), 7.0f);
  // Growing from two points to three succeeds, and the new last point reads as 0.
  EXPECT_EQ(data.SetSize(3), 1);
  EXPECT_EQ(data.GetValue(2), 0.0f);
}

// "Set Labels": the dialog's choice goes to every series of the chart;
// Cancel changes nothing.
TEST_F(graph_dialogs, DataLabelsDialog) {
  services.runs = {u"base"};
  Show(GRAPH_LINE, {u"Stock", u"Rate"});
  // The actions run in the order given, so the box is pressed and the style chosen before OK
  // closes the dialog.
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::act(plat_ui_action::press, CGraphDataLabels::IDC_SHOW),
                                       delvo_test::act(plat_ui_action::choose_item, CGraphDataLabels::IDC_STYLE, u"Label"),
                                       delvo_test::act(plat_ui_action::press, CGraphDataLabels::IDC_OK)},
                                      u"Data Labels", 1));
  COMMAND labels{24, u",500", 1};
  EXPECT_EQ(graph->ExecuteGraphAction(CString(), labels, screen->view, CString(), CString()), 1);
  EXPECT_EQ(graph->settings.bShowDataLabels, 1);
  EXPECT_EQ(graph->settings.nDataLabelStyle, 2);
  // The settings alone wouldn't show that the choice reached the chart, so each drawn series is
  // checked for it as well.
  for (int i = 0; i < Chart().SeriesCount(); ++i) {
    EXPECT_TRUE(Chart().Series(i).marks_visible);
    EXPECT_EQ(Chart().Series(i).marks_style, 2);
  }
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::act(plat_ui_action::press, CGraphDataLabels::IDC_CANCEL)},
                                      u"Data Labels", 1));
  // Cancel also answers 1. The labels were switched on by the first dialog, so a value still at 1
  // shows that the cancelled one didn't reset it.
  EXPECT_EQ(graph->ExecuteGraphAction(CString(), labels, screen->view, CString(), CString()), 1);
  EXPECT_EQ(graph->settings.bShowDataLabels, 1);
}

}  // namespace graph_test
