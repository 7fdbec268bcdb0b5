// The chart's modal windows under the responder: the gradient editor (OK
// writes, Cancel keeps), the chart editor with its options, and the print
// previewer paging and printing to the recording printer.
#include <gtest/gtest.h>

#include "platform/chart/chart_editors.h"
#include "platform/chart/chart_preview.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/dialogs.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"

using namespace chart;
using delvo_test::act;
using delvo_test::rule;

namespace {

// Drives the chart's modal windows without a user. Each test first queues responder rules, that
// is, lists of actions for a window with a given title, and then opens the window with a call that
// returns once the actions have closed it. What the window did is checked afterwards on the chart,
// on the editor's `changed` flag or in the recording printer's log. State that exists only while a
// window is up is captured by callbacks placed among the actions. The fixture starts each test
// with no rules and an empty printer log, and sends printed output to a temporary folder.
class ChartDialogs : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    plat_responder_install();
    // Rules and the printer log outlive a single test, so leftovers must go before a test adds its
    // own.
    plat_responder_clear_rules();
    plat_clear_recording_printer_log();
    plat_profile_write("win.ini", "Printing", "Folder", prints_.path());
    plat_profile_write("win.ini", "Printing", "Resolution", "75");
  }
  void TearDown() override { plat_responder_clear_rules(); }
  delvo_test::scoped_registry root_;
  delvo_test::temp_dir prints_;
};

// Reads at most 127 characters, which is ample for the short page texts compared here.
std::u16string item_text(HWND dlg, int id) {
  char16_t text[128] = {};
  GetDlgItemTextW(dlg, id, text, 128);
  return text;
}

}  // namespace

TEST_F(ChartDialogs, GradientEditorWritesOnOkAndKeepsOnCancel) {
  CChartCtrl c;
  CChartSeries& s = c.Series(c.AddSeries(class_line));
  chart_object* g = series_gradient(s, 0);
  ASSERT_TRUE(g);
  // Not every number leads to a gradient on a line series; an unsupported one gives null instead
  // of an object.
  EXPECT_FALSE(series_gradient(s, 8));
  plat_ui_action colour = act(plat_ui_action::pick_colour);
  colour.value = RGB(10, 20, 30);
  // Pressing the start colour opens the colour picker from inside the editor, so its answer has to
  // be queued before the editor is shown.
  plat_responder_add(rule(PLAT_UI_COLOUR, {colour}));
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {act(plat_ui_action::press, gradient_visible), act(plat_ui_action::press, gradient_start),
                           act(plat_ui_action::set_text, gradient_balance, u"30"),
                           act(plat_ui_action::press, gradient_sub_visible), act(plat_ui_action::press, IDOK)},
                          u"Gradient Editor", 1));
  EXPECT_TRUE(EditGradient(HWND{}, *g));
  EXPECT_TRUE(s.body.gradient.visible);
  EXPECT_EQ(s.body.gradient.start, RGB(10, 20, 30));
  EXPECT_EQ(s.body.gradient.balance, 30);
  // The inner gradient is reached as object 206 of the outer one, and its number 4 is the visible
  // flag that the sub-gradient button sets.
  EXPECT_TRUE(as_number(g->object(206).get(4)));
  // Cancel after changes leaves everything as it was.
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {act(plat_ui_action::press, gradient_visible), act(plat_ui_action::set_text, gradient_balance, u"90"),
                           act(plat_ui_action::press, IDCANCEL)},
                          u"Gradient Editor", 1));
  EXPECT_FALSE(EditGradient(HWND{}, *g));
  EXPECT_TRUE(s.body.gradient.visible);
  // Still the 30 from the first pass, not the 90 typed before Cancel.
  EXPECT_EQ(s.body.gradient.balance, 30);
}

TEST_F(ChartDialogs, ChartEditorGreysWhatItsOptionsWithhold) {
  CChartCtrl c;
  c.Series(c.AddSeries(class_line)).title = u"first";
  // The key is set so that the clone can be shown not to inherit it.
  c.Series(0).key = u"owner's";  // a series an owner builds
  c.AddXY(0, 1, 2);
  CChartEditor e;
  e.SetChartLink(c.Link());
  e.object(7).put(2, false);  // no deleting
  e.object(7).put(5, false);  // no texts
  // Each flag starts as the opposite of what is expected, so the checks fail if the callback never
  // runs.
  bool delete_enabled = true, texts_enabled = true, delete_shown = false;
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([&](HWND dlg) {
                             // The controls exist only while the window is open, so their state is
                             // read here and compared after ShowModal returns.
                             delete_enabled = IsWindowEnabled(GetDlgItem(dlg, editor_delete));
                             delete_shown = IsWindowVisible(GetDlgItem(dlg, editor_delete));
                             texts_enabled = IsWindowEnabled(GetDlgItem(dlg, editor_header));
                           }),
                           act(plat_ui_action::set_text, editor_title, u"renamed"), act(plat_ui_action::press, editor_change),
                           act(plat_ui_action::press, editor_clone), act(plat_ui_action::press, editor_delete),
                           act(plat_ui_action::press, IDOK)},
                          u"Chart Editor", 1));
  EXPECT_EQ(e.ShowModal(HWND{}), IDOK);
  EXPECT_FALSE(delete_enabled);
  EXPECT_TRUE(delete_shown);  // greyed, not hidden
  EXPECT_FALSE(texts_enabled);
  // The actions press clone and then delete. One series plus its clone makes two, so the press on
  // the greyed button must have done nothing.
  ASSERT_EQ(c.SeriesCount(), 2);  // cloned, and not deleted
  EXPECT_EQ(c.Series(0).title, u"renamed");
  // The clone is the user's: a name of its own, no owner's key.
  EXPECT_EQ(c.Series(1).title, u"renamed (2)");
  EXPECT_EQ(c.Series(1).key, u"");
  EXPECT_EQ(c.Series(1).points.size(), 1u);
  EXPECT_TRUE(e.changed);
  // An editor with no chart linked to it throws instead of opening an empty window.
  CChartEditor none;
  EXPECT_THROW(none.ShowModal(HWND{}), chart_error);
}

// The list names the series as the legend does, a high-low's named low line
// on a line of its own; a series' kind, colour and visibility change, a new
// one is added, and the texts chosen one at a time are written back.
TEST_F(ChartDialogs, ChartEditorEditsSeriesAndTexts) {
  CChartCtrl c;
  c.SetSize(300, 200);
  c.Series(c.AddSeries(class_line)).title = u"own_0";
  c.AddXY(0, 1, 2);
  const int band = c.AddSeries(class_high_low);
  c.Series(band).title = u"own_1";
  c.Series(band).low_title = u"own_low";
  c.AddHighLow(band, 1, 5, 3);
  // Prefixes every text, with a different prefix for kind 2, the low line. The list can then only
  // match if the editor asks this callback for its names instead of showing the bare titles.
  c.on_legend_text = [](int kind, int, std::u16string& text) { text = (kind == 2 ? u"low " : u"shown ") + text; };
  c.Title(title_footer).lines = {u"old"};
  std::vector<std::u16string> listed;
  CChartEditor e;
  e.SetChartLink(c.Link());
  plat_ui_action colour = act(plat_ui_action::pick_colour);
  colour.value = RGB(10, 20, 30);
  plat_responder_add(rule(PLAT_UI_COLOUR, {colour}));
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([&](HWND dlg) {
                             // The list is copied before any other action, so it shows the names
                             // as the editor first filled them in.
                             const int n = int(SendDlgItemMessageW(dlg, editor_series_list, LB_GETCOUNT, 0, 0));
                             for (int i = 0; i < n; ++i) {
                               char16_t text[64] = {};
                               SendDlgItemMessageW(dlg, editor_series_list, LB_GETTEXT, WPARAM(i), LPARAM(text));
                               listed.push_back(text);
                             }
                           }),
                           act(plat_ui_action::choose_item, editor_kind, u"Bar"),
                           act(plat_ui_action::press, editor_colour), act(plat_ui_action::press, editor_visible),
                           act(plat_ui_action::choose_item, editor_series_list, u"low own_low"),
                           act(plat_ui_action::press, editor_visible),
                           act(plat_ui_action::choose_item, editor_class, u"Area"), act(plat_ui_action::press, editor_add),
                           act(plat_ui_action::choose_item, editor_text_choice, u"Footer"),
                           act(plat_ui_action::set_text, editor_header, u"new footer"),
                           act(plat_ui_action::choose_item, editor_text_choice, u"Left axis"),
                           act(plat_ui_action::set_text, editor_header, u"People"), act(plat_ui_action::press, IDOK)},
                          u"Chart Editor", 1));
  EXPECT_EQ(e.ShowModal(HWND{}), IDOK);
  // Two series give three lines, as the high-low series with a low title takes two.
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"shown own_0", u"shown own_1", u"low own_low"}));
  ASSERT_EQ(c.SeriesCount(), 3);
  // No series was chosen before the kind was changed, so this also shows that the editor opens
  // with the first series selected.
  EXPECT_EQ(c.Series(0).cls, class_bar);
  EXPECT_EQ(c.Series(0).colour, RGB(10, 20, 30));
  EXPECT_FALSE(c.Series(0).active);
  // The visible button acts on the chosen line of the list. On the low line it hides only that
  // line's pen, and the series itself stays active.
  EXPECT_TRUE(c.Series(1).active);
  EXPECT_FALSE(c.Series(1).low_pen.visible);
  // The class is picked first and the add button then uses it for the new series, which goes to
  // the end.
  EXPECT_EQ(c.Series(2).cls, class_area);
  // One text box serves all the texts, so the footer must be stored when the choice moves on to
  // the left axis, and the axis title when OK is pressed.
  EXPECT_EQ(c.Title(title_footer).lines, (std::vector<std::u16string>{u"new footer"}));
  EXPECT_EQ(c.Axis(axis_left).title, u"People");
  EXPECT_TRUE(e.changed);
  // A series switched off is neither drawn nor in the legend; the high-low's
  // low line has lost its entry with its pen.
  c.PrepareAxes();
  // Of three series the first is off, the high-low gives one entry without its low line, and the
  // new area gives the other.
  ASSERT_EQ(c.LegendEntries().size(), 2u);
  EXPECT_EQ(c.LegendEntries()[0].text, u"shown own_1");
  // Opened and closed with nothing touched: nothing changed.
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, IDOK)}, u"Chart Editor", 1));
  // The flag was still true from the first run, so ShowModal has to start it afresh each time.
  e.ShowModal(HWND{});
  EXPECT_FALSE(e.changed);
}

TEST_F(ChartDialogs, PreviewerPagesAndPrints) {
  CChartCtrl c;
  c.SetSize(200, 120);
  // The header also names the print job, as the StartDoc entry in the log shows.
  c.Title(title_header).lines = {u"Population"};
  c.AddSeries(class_line);
  for (int i = 0; i < 30; ++i) c.AddXY(0, i, i % 7);
  // Thirty points at ten a page make the three pages expected below.
  c.points_per_page = 10;
  CChartPreviewer p;
  p.SetChartLink(c.Link());
  std::vector<std::u16string> pages;
  // Answers the print dialog that the preview's print button opens, choosing the printer that only
  // logs.
  plat_responder_add(rule(PLAT_UI_PRINT, {act(plat_ui_action::choose_item, 0, u"Recording Printer")}, u"Print"));
  plat_responder_add(rule(PLAT_UI_DIALOG,
                          {delvo_test::run([&](HWND dlg) { pages.push_back(item_text(dlg, preview_page_text)); }),
                           act(plat_ui_action::press, preview_next), act(plat_ui_action::press, preview_next),
                           act(plat_ui_action::press, preview_next),
                           delvo_test::run([&](HWND dlg) { pages.push_back(item_text(dlg, preview_page_text)); }),
                           act(plat_ui_action::press, preview_print)},
                          u"Print Preview", 1));
  EXPECT_EQ(p.ShowModal(HWND{}), IDOK);
  // Next is pressed three times from page 1, but the third press has nowhere to go and the text
  // stays at page 3.
  EXPECT_EQ(pages, (std::vector<std::u16string>{u"Page 1 of 3", u"Page 3 of 3"}));
  EXPECT_EQ(c.current_page, 1);  // the chart's own page is left alone
  EXPECT_EQ(plat_recording_printer_log(),
            (std::vector<std::string>{"StartDoc Population", "StartPage 1", "EndPage 1", "StartPage 2", "EndPage 2",
                                      "StartPage 3", "EndPage 3", "EndDoc"}));
  // Closed without printing; cancelled printing keeps it open.
  plat_clear_recording_printer_log();
  // This also removes the answer to the print dialog, so the next attempt to print ends as
  // cancelled.
  plat_responder_clear_rules();
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, preview_print), act(plat_ui_action::press, preview_close)},
                          u"Print Preview", 1));
  // A finished print closes the preview with IDOK, as above. IDCANCEL shows that the window was
  // still open for the close button after printing was cancelled.
  EXPECT_EQ(p.ShowModal(HWND{}), IDCANCEL);
  // Not even a StartDoc may be logged when the print dialog is cancelled.
  EXPECT_TRUE(plat_recording_printer_log().empty());
}
