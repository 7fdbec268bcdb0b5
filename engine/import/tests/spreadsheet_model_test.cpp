// Models that read their data, lookups, constants and subscript elements from
// workbooks and text tables when they are compiled and run: every value the
// run saves is its cell, and each way a read can fail reports its message.
#include <cstring>

#include "engine/equations/subscript_ranges.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/spreadsheet_dde_link.h"
#include "engine/windows/spreadsheet_links.h"
#include "engine/windows/spreadsheet_readers.h"
#include "engine/import/workbook.h"
#include "engine/simulation/tests/sim_test_support.h"
#include "tests/support/workbook_writer.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::sheet_spec;
using delvo_test::workbook_spec;

// Times 0 to 10 down column A of "Data" with two series beside them, the
// same times across row 1 of "Across" with one series below, a lookup in
// "Look", a 3 x 2 matrix written transposed in "Const" and element names in
// "Names".
workbook_spec sample_book() {
  workbook_spec book;
  sheet_spec data{"Data", {{"Time", "a", "b"}}};
  sheet_spec across{"Across", {{"Time"}, {"v"}}};
  for (int t = 0; t <= 10; ++t) {
    data.rows.push_back({std::to_string(t), std::to_string(100 + 3 * t), std::to_string(50 - t)});
    across.rows[0].push_back(std::to_string(t));
    across.rows[1].push_back(std::to_string(7 * t));
  }
  book.sheets.push_back(data);
  book.sheets.push_back(across);
  book.sheets.push_back({"Look", {{"x", "y"}, {"0", "1"}, {"5", "11"}, {"10", "31"}}});
  // m[north, one] = 1, m[north, two] = 2, m[south, one] = 3 ... read with
  // "B2*": the sheet's rows are the matrix's columns.
  book.sheets.push_back({"Const", {{"", "", ""}, {"", "1", "3", "5"}, {"", "2", "4", "6"}}});
  book.sheets.push_back({"Names", {{"north"}, {"south"}, {"east"}}});
  // A series whose cells all hold the missing value.
  book.sheets.push_back({"Empty", {{"Time", "e"}, {"0", "-1.2980742146337069e33"}, {"5", "-1.2980742146337069e33"}}});
  return book;
}

class SpreadsheetModelTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The spreadsheet readers are bound when the program starts: the engine
    // is never started here.
    delvo_test::write_xlsx(folder.file("book.xlsx"), sample_book());
    delvo_test::write_xls(folder.file("book.xls"), sample_book());
    std::string table = "Time\tv\n";
    for (int t = 0; t <= 10; ++t) table += std::to_string(t) + "\t" + std::to_string(1000 - 2 * t) + "\n";
    folder.write("table.tab", table);
  }
  void TearDown() override {
    close_spreadsheet_links(1);
    // A spreadsheet program that failed to start is not tried again in the
    // process: the next test tries afresh.
    spreadsheet_start_flags = 0;
    SimTest::TearDown();
  }
  std::string file(const char* name) { return folder.file(name); }

  // True when a shown message holds the longest literal part of message
  // `n`'s text (the text between its arguments).
  bool shown_number(int n) const {
    std::string longest = delvo_test::longest_format_literal(message_text(n));
    for (const shown_message& m : shown_messages())
      if (!longest.empty() && m.text.find(longest) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SpreadsheetModelTest, EverySavedValueIsItsCell) {
  std::string text = control_text(0, 10, 1, 1) +
                     "loc : GET XLS SUBSCRIPT('" + file("book.xlsx") + "', 'Names', 'A1', 'A2', '') ~~|\n"
                     "part : one, two ~~|\n"
                     "series : sa, sb ~~|\n"
                     "from xlsx[series] := GET XLS DATA('" + file("book.xlsx") + "', 'Data', 'A', 'B2') ~~|\n"
                     "from xls := GET DIRECT DATA('" + file("book.xls") + "', 'Across', '1', 'B2') ~~|\n"
                     "from tab := GET XLS DATA('" + file("table.tab") + "', '', 'A', 'B2') ~~|\n"
                     "shape( GET XLS LOOKUPS('" + file("book.xlsx") + "', 'Look', 'A', 'B2')) ~~|\n"
                     "matrix[loc, part] = GET XLS CONSTANTS('" + file("book.xls") + "', 'Const', 'B2*') ~~|\n"
                     "looked = shape(Time) ~~|\n"
                     "a = from xlsx[sa] ~~|\nb = from xlsx[sb] ~~|\nc = from xls ~~|\nd = from tab ~~|\n"
                     "south two = matrix[south, two] ~~|\n";
  build(text);
  ASSERT_EQ(run({"a", "b", "c", "d", "looked", "south two"}), 1) << errors_text();
  ASSERT_EQ(saved.time.size(), 11u);
  for (int t = 0; t <= 10; ++t) {
    SCOPED_TRACE(t);
    EXPECT_FLOAT_EQ(saved.values[0][size_t(t)], float(100 + 3 * t));
    EXPECT_FLOAT_EQ(saved.values[1][size_t(t)], float(50 - t));
    EXPECT_FLOAT_EQ(saved.values[2][size_t(t)], float(7 * t));
    EXPECT_FLOAT_EQ(saved.values[3][size_t(t)], float(1000 - 2 * t));
    float expected_lookup = t <= 5 ? 1 + 2.0f * float(t) : 11 + 4.0f * float(t - 5);
    EXPECT_FLOAT_EQ(saved.values[4][size_t(t)], expected_lookup);
    EXPECT_FLOAT_EQ(saved.values[5][size_t(t)], 4);
  }
  // The range's elements came from the sheet, in order.
  int32_t loc = model_builder::find_variable(model, "loc");
  ASSERT_NE(loc, 0);
  EXPECT_EQ(range_element_count(model, loc), 2);
  EXPECT_STREQ(var_name(model, range_element_at(model, loc, 0)), "north");
}

// Each way a read can fail: the compile pass (or the run set-up, for data
// variables) reports the reader's message and the caller's, and nothing is
// compiled (or run).
TEST_F(SpreadsheetModelTest, FailedReadsReportTheirMessages) {
  const std::string xlsx = file("book.xlsx");
  const std::string control = control_text(0, 10, 1, 1) + "pair : one, two ~~|\nside : left, right ~~|\n";
  struct failing_case {
    const char* what;
    std::string equation;
    std::vector<int> messages;
  } cases[] = {
      {"a range past the sheet's last column", "m[pair] = GET XLS CONSTANTS('" + xlsx + "', 'Const', 'F2')",
       {951, 520}},
      {"a matrix cut short by the sheet's edge", "m[pair, side] = GET XLS CONSTANTS('" + xlsx + "', 'Const', 'D2')",
       {968, 969, 520}},
      {"an empty cell in a matrix", "m[pair, side] = GET XLS CONSTANTS('" + xlsx + "', 'Const', 'A2')", {965, 520}},
      {"times named by a range name but data at a cell",
       "l( GET XLS LOOKUPS('" + xlsx + "', 'Look', 'times', 'B2'))", {958, 515}},
      {"a first data cell without its row", "l( GET XLS LOOKUPS('" + xlsx + "', 'Look', 'A', 'B'))", {959, 515}},
      {"a file that does not exist", "l( GET XLS LOOKUPS('" + file("none.xlsx") + "', 'Look', 'A', 'B2'))",
       {948, 515}},
      {"a sheet the workbook lacks", "l( GET XLS LOOKUPS('" + xlsx + "', 'Nothing', 'A', 'B2'))", {515}},
      {"times that hold no number", "l( GET XLS LOOKUPS('" + xlsx + "', 'Const', 'A', 'B2'))", {963, 515}},
      {"fewer columns than elements", "l[pair]( GET XLS LOOKUPS('" + xlsx + "', 'Look', 'A', 'B2'))", {961, 515}},
      {"the 1-2-3 program", "l( GET 123 LOOKUPS('" + xlsx + "', 'Look', 'A', 'B2'))", {950, 515}},
      {"an alias holding \"=\"", "l( GET XLS LOOKUPS('?book=x', 'Look', 'A', 'B2'))", {946, 515}},
      {"element names by the refused function", "r : GET 123 SUBSCRIPT('" + xlsx + "', 'Names', 'A1', '', '')",
       {2612}},
      {"a number where a text belongs", "m[pair] = GET XLS CONSTANTS('" + xlsx + "', 'Const', 5)", {954, 520}},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_shown_messages();
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model_db m = model_builder::build_model_from_text(control + c.equation + " ~~|\nx = 1 ~~|\n", "bad.mdl",
                                                      &problems, nullptr, options);
    ASSERT_NE(m, 0u) << (problems.empty() ? "" : problems[0].message);
    EXPECT_EQ(model_byte_of(m, MDB_BYTE_COMPILED), 0);
    for (int n : c.messages) EXPECT_TRUE(shown_number(n)) << n << "\n" << errors_text();
    close_spreadsheet_links(1);
    delvo_test::forget_equation_state();
    model_free(m);
  }
}

// A data variable whose sheet cannot be read stops the run at its set-up.
TEST_F(SpreadsheetModelTest, DataThatCannotBeReadStopsTheRun) {
  build(control_text(0, 10, 1, 1) + "d := GET XLS DATA('" + file("book.xlsx") + "', 'Data', 'A', 'B') ~~|\n"
        "x = d ~~|\n");
  EXPECT_NE(run({"x"}), 1);
  EXPECT_TRUE(shown_number(959)) << errors_text();
  EXPECT_TRUE(shown_number(515)) << errors_text();
  EXPECT_TRUE(shown_number(1226)) << errors_text();
  EXPECT_FALSE(run_file_exists());
}

// A data series without points is said once and leaves its variable
// missing; the run goes on.
TEST_F(SpreadsheetModelTest, DataWithoutPointsAreSaid) {
  build(control_text(0, 10, 1, 1) + "e := GET XLS DATA('" + file("book.xlsx") + "', 'Empty', 'A', 'B2') ~~|\n"
        "x = 1 ~~|\n");
  ASSERT_EQ(run({"x"}), 1) << errors_text();
  EXPECT_TRUE(shown("The data read for e have no points")) << errors_text();
}

// Links are reused for the same file and sheet, kept apart for numbers and
// texts, and direct links survive a closing that keeps them.
TEST_F(SpreadsheetModelTest, LinksAreSharedAndClosed) {
  int a = open_spreadsheet_link("Data", 0, file("book.xlsx").c_str(), LINK_DIRECT, 1, nullptr);
  int b = open_spreadsheet_link("DATA", 0, file("book.xlsx").c_str(), LINK_DIRECT, 1, nullptr);
  cells_as_text = true;
  int c = open_spreadsheet_link("Data", 0, file("book.xlsx").c_str(), LINK_DIRECT, 1, nullptr);
  cells_as_text = false;
  ASSERT_GE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  value_table* t = spreadsheet_request_range(c, "1,1,1,2", LINK_DIRECT, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(static_cast<const char* const*>(t->values)[1], "a");
  value_table* n = spreadsheet_request_range(a, "2,1,3,2", LINK_DIRECT, 1);
  ASSERT_NE(n, nullptr);
  // Columns as series: times 0, 1, then the first series 100, 103.
  EXPECT_EQ(n->series_count, 2);
  EXPECT_FLOAT_EQ(static_cast<const float*>(n->values)[3], 103);
  EXPECT_EQ(close_spreadsheet_links(0), 0);
  EXPECT_EQ(close_spreadsheet_links(1), 2);
  EXPECT_TRUE(dde_conversation_table().empty());
}

}  // namespace
