// The table's pages inside the real library: the "Table" page, a format
// entry made in the format dialog, a values row changed in the row
// settings dialog and its substitutes, each seen in the grid's text.
#include <gtest/gtest.h>

#include "common/general_container.h"
#include "common/table_records.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "prop/tests/prop_graph_test_support.h"
#include "prop/tests/prop_host.h"
#include "tests/support/golden_image.h"

namespace prop_test {
namespace {

class TablePages : public PropHost {
 protected:
  TablePages() { graph_controls = true; }
  void open_table(int tab) {
    open_designer();
    ASSERT_TRUE(run_model(lib));
    pump();
    properties_of(20);
    const auto captions = tab_captions();
    ASSERT_GE(captions.size(), 7u);
    EXPECT_EQ(std::vector<std::u16string>(captions.end() - 3, captions.end()),
              (std::vector<std::u16string>{u"Table", u"Parameters", u"Formatting"}));
    // The strip may hold more tabs than it shows: its arrows bring the tab
    // into view.
    click_tab(tab);
    ASSERT_EQ(active_tab(), tab);
  }
  // A list button clicked.
  void press(int id) {
    click_item(id);
    advance(1000);  // the next click is no double click
  }
  // Row `row` of list `id` opened with a double click.
  void open_row(int id, int row) {
    double_click_row(id, row);
    advance(1000);
  }
  PROP_DELVOTABLE* record() { return static_cast<PROP_DELVOTABLE*>(block(20)->pTypeData); }
  std::vector<std::u16string> lines() { return table_lines(control_window(20)); }
};

constexpr char16_t first_line[] =
    u"Population, Current.qdf\t1000.0\t1040.0\t1081.6\t1124.9\t1169.9\t1216.7\t1265.3\t1315.9\t1368.6\t1423.3\t1480.2";

// The "Table" page writes each setting at once and the grid follows:
// transposed, the run's values stand in one column.
TEST_F(TablePages, TheTablePageTransposesTheGrid) {
  open_table(4);
  ASSERT_EQ(lines(), std::vector<std::u16string>{first_line});
  EXPECT_FALSE(IsWindowEnabled(page_item(1475)));  // editable: shown, never changed here
  EXPECT_FALSE(IsWindowEnabled(page_item(1828)));  // the default background
  click_item(1486);
  EXPECT_EQ(record()->bTranspose, 1);
  const auto transposed = lines();
  ASSERT_EQ(transposed.size(), 12u);
  EXPECT_EQ(transposed[0], u"Population, Current.qdf");
  EXPECT_EQ(transposed[2], u"1040.0");
  click_item(1595);
  EXPECT_EQ(record()->bDefaultBackground, 0);
  EXPECT_TRUE(IsWindowEnabled(page_item(1828)));
  choose(1498, 1);
  EXPECT_EQ(record()->nGridLines, 1);
  EXPECT_EQ(record()->bTranspose, 1);  // the whole page is read back: nothing else moved
}

// A new format entry: "Disable cell" with override clear greys the
// alignment and clears "Change alignment"; an empty description is stored
// as "No description"; the disabled cell shows its text in the grid.
// Cancel adds nothing.
TEST_F(TablePages, AFormatEntryDisablesACell) {
  open_table(6);
  on_dialog(191, [](HWND) {}, IDCANCEL);
  press(1187);
  EXPECT_EQ(record()->arrFormats.GetSize(), 0);
  on_dialog(
      191,
      [](HWND d) {
        choose_entry(d, 1500, 1);  // horizontal separator, then a column format
        choose_entry(d, 1500, 2);
        EXPECT_TRUE(enabled(d, 1507));
        EXPECT_FALSE(enabled(d, 1505));
        choose_entry(d, 1500, 5);  // autosize row: the size label stays as it was
        EXPECT_EQ(window_text(find_item(d, 1502)), u"Column width:");
        click_button(d, 1566);
        choose_entry(d, 1500, 9);
        cairo_surface_t* image = plat_window_image(d);
        EXPECT_TRUE(delvo_test::matches_golden(image, "prop_table_format_dialog", {24, 40}));
        cairo_surface_destroy(image);
        EXPECT_FALSE(enabled(d, 1503));
        EXPECT_EQ(SendMessageW(find_item(d, 1566), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_TRUE(enabled(d, 1836));
        set_item_text(d, 1497, u"");
        set_item_text(d, 1505, u"0");
        set_item_text(d, 1507, u"2");
        set_item_text(d, 1836, u"gone");
        click_button(d, IDOK);
      },
      0);
  press(1187);
  ASSERT_EQ(record()->arrFormats.GetSize(), 1);
  const PROP_DELVOTABLE_FORMAT& entry = *record()->arrFormats[0];
  EXPECT_EQ(entry.strDescription, CString(u"No description"));
  EXPECT_EQ(entry.nFormatType, 9);
  EXPECT_EQ(entry.nColumn, 2);
  EXPECT_EQ(entry.strDisabledText, CString(u"gone"));
  EXPECT_EQ(entry.bChangeAlignment, 0);
  EXPECT_EQ(item_text(page_item(1356)).empty(), true);  // a list box has no window text
  EXPECT_EQ(SendMessageW(page_item(1356), LB_GETCOUNT, 0, 0), 1);
  std::u16string expected = first_line;
  expected.replace(expected.find(u"1040.0"), 6, u"gone");
  EXPECT_EQ(lines(), std::vector<std::u16string>{expected});
}

// The row settings dialog: the number format and substitutes change the
// row's cells; a height that is not a number is refused with the
// framework's prompt and the row keeps its height; substitute values are
// kept at double precision, values that are not numbers are dropped.
TEST_F(TablePages, TheRowSettingsChangeTheCells) {
  open_table(5);
  record()->arrRows[0]->substitutes.values.Add(2.0);
  record()->arrRows[0]->substitutes.texts.Add(u"two");
  on_dialog(
      192,
      [](HWND d) {
        EXPECT_EQ(window_text(d), u"Substitute cell contents");
        char16_t text[64] = {};
        SendMessageW(find_item(d, 1515), LB_GETTEXT, 0, LPARAM(text));
        EXPECT_EQ(std::u16string(text), u"2.000000");
        click_button(d, 1512);
        set_item_text(d, 1516, u"1040");
        set_item_text(d, 1483, u"forty");
        click_button(d, 1512);
        set_item_text(d, 1516, u"abc");
        click_button(d, 1512);
        set_item_text(d, 1516, u"0.1");
        set_item_text(d, 1483, u"tenth");
        click_button(d, IDOK);
      },
      0);
  on_dialog(
      194,
      [](HWND d) {
        EXPECT_EQ(tab_texts(d, 1576), (std::vector<std::u16string>{u"General", u"Format"}));
        choose_entry(d, 1520, 2);  // run name: its edit, not the run number's
        EXPECT_TRUE(enabled(d, 1523));
        EXPECT_FALSE(enabled(d, 1528));
        choose_entry(d, 1520, 0);
        select_tab(d, 1576, 1);
        set_item_text(d, 1328, u"%.3f");
        set_item_text(d, 1373, u"x");
        // The fields after a refused one are not taken until it is mended.
        set_item_text(d, 1373, u"-1");
        click_button(d, 1511);
        click_button(d, 1510);
        click_button(d, IDOK);
      },
      0);
  plat_responder_clear_log();
  open_row(1356, 0);
  EXPECT_TRUE(message_shown(u"Enter a whole number."));
  const PROP_DELVOTABLE_VALUES_ROW& row = *record()->arrRows[0];
  EXPECT_EQ(row.strNumberFormat, CString(u"%.3f"));
  EXPECT_EQ(row.nHeight, -1);
  EXPECT_EQ(row.bOverrideEnabled, 1);
  ASSERT_EQ(row.substitutes.values.GetSize(), 3);
  EXPECT_EQ(row.substitutes.values[1], 1040.0);
  EXPECT_EQ(row.substitutes.texts[1], CString(u"forty"));
  EXPECT_EQ(row.substitutes.values[2], 0.1);  // not 0.1 at single precision
  EXPECT_EQ(row.substitutes.texts[2], CString(u"tenth"));
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].substr(0, 47), u"Population, Current.qdf\t1000.000\tforty\t1081.600");
}

// Cancel leaves the row as it was, whatever the pages wrote to the copy.
TEST_F(TablePages, CancelLeavesTheRowAlone) {
  open_table(5);
  on_dialog(194, [](HWND d) {
    select_tab(d, 1576, 1);
    set_item_text(d, 1328, u"%.4f");
  }, IDCANCEL);
  open_row(1356, 0);
  EXPECT_EQ(record()->arrRows[0]->strNumberFormat, CString(u"%.1f"));
  EXPECT_EQ(lines(), std::vector<std::u16string>{first_line});
}

// What the table's pages wrote survives the screen file: transposed, a
// row's number format and substitute, a disabled cell; saved and opened
// again, the new table reads back the settings and shows the same text.
TEST_F(TablePages, TheSettingsSurviveSavingTheScreen) {
  open_table(4);
  click_item(1486);  // transposed
  click_tab(5);
  on_dialog(
      192,
      [](HWND d) {
        click_button(d, 1512);
        set_item_text(d, 1516, u"1040");
        set_item_text(d, 1483, u"forty");
        click_button(d, IDOK);
      },
      0);
  on_dialog(
      194,
      [](HWND d) {
        select_tab(d, 1576, 1);
        set_item_text(d, 1328, u"%.2f");
        click_button(d, 1511);
        click_button(d, 1510);
        click_button(d, IDOK);
      },
      0);
  open_row(1356, 0);
  click_tab(6);
  on_dialog(
      191,
      [](HWND d) {
        choose_entry(d, 1500, 9);
        set_item_text(d, 1497, u"Third");
        set_item_text(d, 1505, u"3");
        set_item_text(d, 1507, u"0");
        set_item_text(d, 1836, u"n/a");
        click_button(d, IDOK);
      },
      0);
  press(1187);
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown[2], u"forty");
  EXPECT_EQ(shown[3], u"n/a");

  ASSERT_TRUE(save_and_reopen_screen());
  const PROP_DELVOTABLE* t = record();
  EXPECT_EQ(t->bTranspose, 1);
  ASSERT_EQ(t->arrRows.GetSize(), 1);
  const PROP_DELVOTABLE_VALUES_ROW& row = *t->arrRows[0];
  EXPECT_EQ(row.strNumberFormat, CString(u"%.2f"));
  ASSERT_EQ(row.substitutes.values.GetSize(), 1);
  EXPECT_EQ(row.substitutes.values[0], 1040.0);
  EXPECT_EQ(row.substitutes.texts[0], CString(u"forty"));
  ASSERT_EQ(t->arrFormats.GetSize(), 1);
  EXPECT_EQ(t->arrFormats[0]->strDescription, CString(u"Third"));
  EXPECT_EQ(t->arrFormats[0]->nFormatType, 9);
  EXPECT_EQ(t->arrFormats[0]->strDisabledText, CString(u"n/a"));
  EXPECT_EQ(lines(), shown);
}

}  // namespace
}  // namespace prop_test
