// The Table tool: time rows and the pairing of series with them, the lines
// it writes into its grid over time and at one time, re-runs that append,
// and runs it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/table_grid.h"
#include "engine/analysis/table_rows.h"
#include "engine/analysis/table_tool.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/window_classes.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// Runs small simulations of one model and compares the text of the grid that table_tool_output
// fills with values that follow from the model's equations. A grid test makes its runs, selects a
// workbench variable and sets the options before the call, then reads the lines through
// live_tool_grid. The grid stays with the tool record between calls, so a second call adds to it
// unless it is closed first. Two tests need no grid: one calls align_series_to_rows directly, the
// other sends the options through tool-set files. The index picks the tool table entry whose
// handler the base class saves, replaces and puts back.
constexpr int TABLE_INDEX = 4;

// A stock growing by 5 a month (10 a month with rate 1), a constant and a
// variable over two ranges.
const char* const TABLE_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * 10 ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "region : north, south ~~|\n"
    "product : a, b, c ~~|\n"
    "base[region] = 1, 10 ~ Widget ~|\n"
    "weight[product] = 1, 2, 3 ~ Dmnl ~|\n"
    "sales[region, product] = base[region] * weight[product] ~ Widget ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// Each test gets a freshly loaded model and a tool record of its own, which is not an entry read
// from a tool-set file. The tests therefore change options straight in that record.
class TableToolTest : public analysis_tool_test<TABLE_INDEX, install_table_tool> {
 protected:
  void SetUp() override {
    analysis_tool_test::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    ASSERT_EQ(load(write_model("table.qmf", settings_section(""), TABLE_MODEL)), 1);
    tool.name = "Table";
    table_tool_setup(0, &tool, nullptr, nullptr);
    // Set after table_tool_setup, so that the setup cannot replace it with its own choice.
    options()->scope = 2;  // the workbench variable alone
  }
  void TearDown() override {
    // The grid is closed while the tool record and the window classes still exist. A test that
    // made no grid gets null here and skips the close.
    if (grid_output* g = live_tool_grid(&tool)) close_table_grid(g);
    unregister_window_classes();
    analysis_tool_test::TearDown();
  }
  table_options* options() { return reinterpret_cast<table_options*>(tool.options.data()); }
  // Joins the commands with "&", the changes first so that they are in force when MENU>RUN
  // executes: "rate=1" for run b gives SETVAL, then RUNNAME, then RUN. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void make_run(const std::string& name, const std::string& changes = "") {
    std::string text = changes.empty() ? "" : changes + "&";
    text += "SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN";
    ASSERT_EQ(run_command_text(text.c_str()), 1) << shown_errors_text();
  }
  grid_output* grid() { return live_tool_grid(&tool); }
  static std::vector<std::string> cells(const grid_line& line) {
    std::vector<std::string> out;
    for (const output_cell& c : line.cells) out.push_back(grid_cell_text(line, c, false));
    return out;
  }
  int lines_labelled(const std::string& label) {
    int n = 0;
    for (const grid_line& l : grid()->lines) n += l.label == label;
    return n;
  }
  // Returns the first match, or null. The pointer goes into the grid's own vector, so it must not
  // be used after another call of the tool has appended lines.
  const grid_line* line_labelled(const std::string& label) {
    for (const grid_line& l : grid()->lines)
      if (l.label == label) return &l;
    return nullptr;
  }
  tool_record tool;
};

TEST(TableRowsTest, PairingTakesTheNearestPointWithinTheTolerance) {
  // Table times 0..10, a series saved at 0, 2.5, 5, 7.5 and 10, tolerance
  // 0.5: each table time takes a point within 0.5, each point serves once.
  std::vector<float> table(11);
  for (int i = 0; i <= 10; ++i) table[size_t(i)] = float(i);
  const float times[] = {0, 2.5f, 5, 7.5f, 10};
  const float values[] = {100, 125, 150, 175, 200};
  // The tolerance is a global and not an argument, so it has to be set before each pairing that
  // needs another value.
  table_row_tolerance = 0.5f;
  std::vector<float> out(11);
  align_series_to_rows(values, table.data(), 11, times, 5, out.data());
  const float na = na_value();
  // 2.5 lies 0.5 from both 2 and 3 and goes to 3; 7.5 goes to 8 in the same way. With five points
  // for eleven rows, six rows stay NA.
  const std::vector<float> expected = {100, na, na, 125, na, 150, na, na, 175, na, 200};
  for (size_t i = 0; i < out.size(); ++i) {
    if (is_na(expected[i])) EXPECT_TRUE(is_na(out[i])) << i;
    else EXPECT_EQ(out[i], expected[i]) << i;
  }
  // Two points equally near one table time: the later one wins and the
  // earlier is left for the time before.
  const float close_times[] = {0.75f, 1.25f};
  // Both points lie 0.25 from time 1, where the value 2 wins. The point at 0.75 is still within
  // 0.8 of time 0, so the value 1 lands there.
  const float close_values[] = {1, 2};
  const float two[] = {0, 1};
  float paired[2];
  table_row_tolerance = 0.8f;
  align_series_to_rows(close_values, two, 2, close_times, 2, paired);
  EXPECT_EQ(paired[1], 2);
  EXPECT_EQ(paired[0], 1);
  // An empty series pairs nothing.
  align_series_to_rows(close_values, two, 2, close_times, 0, paired);
  EXPECT_TRUE(is_na(paired[0]) && is_na(paired[1]));
}

TEST_F(TableToolTest, OptionsReadAndWriteBackUnchanged) {
  dir.write("plain.qts", one_entry_tool_set("Table|Values"));
  ASSERT_EQ(read_settings_file(dir.file("plain.qts").c_str(), 0), 1);
  tool_record* t = find_tool_by_name("Values");
  ASSERT_NE(t, nullptr);
  auto* o = reinterpret_cast<table_options*>(t->options.data());
  EXPECT_EQ(o->scope, 4);
  EXPECT_EQ(o->label_width, 30);
  EXPECT_EQ(o->cell_width, 14);
  EXPECT_EQ(o->maximum_lag, 40);
  EXPECT_EQ(t->callback, table_tool_output);
  EXPECT_EQ(t->display_word, 0x002D0030u);
  // The values differ from those just read, so an option lost in writing or reading shows up in
  // the checks after the second read.
  o->scope = 3;
  o->kind_filter[7] = 1;
  o->transposed = 1;
  o->interval = 2.5f;
  o->range_high = 9;
  o->single_time = 1;
  o->series_display = 2;
  o->maximum_lag = 12;
  // The doubled percent sign is for snprintf, which stores "%.2f".
  std::snprintf(o->display_pattern, sizeof o->display_pattern, "%%.2f");
  ASSERT_EQ(write_settings_file(dir.file("first.qts").c_str(), 0), 1);
  ASSERT_EQ(read_settings_file(dir.file("first.qts").c_str(), 0), 1);
  // Reading the file again may replace the records, so both pointers are fetched anew.
  t = find_tool_by_name("Values");
  ASSERT_NE(t, nullptr);
  o = reinterpret_cast<table_options*>(t->options.data());
  EXPECT_EQ(o->scope, 3);
  EXPECT_EQ(o->kind_filter[7], 1);
  EXPECT_EQ(o->interval, 2.5f);
  EXPECT_EQ(o->maximum_lag, 12);
  EXPECT_STREQ(o->display_pattern, "%.2f");
  EXPECT_EQ(t->display_word, 0x002D0070u) << "transposed";
  ASSERT_EQ(write_settings_file(dir.file("second.qts").c_str(), 0), 1);
  // Comparing the two files also covers the options that have no check of their own: what was read
  // back must be written in the same form.
  EXPECT_EQ(slurp(dir.file("first.qts")), slurp(dir.file("second.qts")));
}

TEST_F(TableToolTest, RowsAtTheIntervalAndASecondRunSavedAtOtherTimes) {
  make_run("a");
  // With rate 1 the stock is 10 + 10t, so run b saves 10, 35, 60, 85 and 110 at months 0, 2.5, 5,
  // 7.5 and 10.
  make_run("b", "SIMULATE>SETVAL|rate=1&SIMULATE>SETVAL|SAVEPER=2.5&SIMULATE>SETVAL|TIME STEP=0.5");
  ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
  options()->interval = 2;
  clear_shown_messages();
  ASSERT_EQ(table_tool_output(&tool, ""), 1) << shown_errors_text();
  ASSERT_NE(grid(), nullptr);
  const std::vector<grid_line>& lines = grid()->lines;
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(cells(lines[0]), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
  EXPECT_NE(lines[1].label.find("\"stock\""), std::string::npos) << lines[1].label;
  EXPECT_NE(lines[1].label.find("\t\\1\\"), std::string::npos) << "the second run's name in its colour";
  const grid_line* a = line_labelled("stock");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cells(*a), (std::vector<std::string>{"10", "20", "30", "40", "50", "60"}));
  EXPECT_EQ(a->colour, 1);
  // The second run's line directly follows the first run's, so it is found by position; its label
  // starts with " : " instead of the variable's name.
  const grid_line& b = lines[size_t(a - lines.data()) + 1];
  EXPECT_EQ(b.label.substr(0, 3), " : ");
  // The 85 of month 7.5 appears in the column for 8. Month 2.5 is just as far from 2, yet that
  // column stays empty, which agrees with the pairing test, where 2.5 goes to 3. Month 5 has no
  // column at this interval.
  EXPECT_EQ(cells(b), (std::vector<std::string>{"10", "--", "--", "--", "85", "110"}));
  EXPECT_EQ(b.colour, 2);

  // A re-run appends its lines under the same columns, no second header.
  const size_t before = lines.size();
  ASSERT_EQ(table_tool_output(&tool, ""), 1);
  // Everything but the one header line is repeated: 4 lines would become 7.
  EXPECT_EQ(grid()->lines.size(), 2 * before - 1);
  EXPECT_EQ(lines_labelled(lines[0].label), 1);
  EXPECT_EQ(lines_labelled("stock"), 2);
}

TEST_F(TableToolTest, AConstantShowsItsLabelAndOneValue) {
  make_run("a");
  make_run("b", "SIMULATE>SETVAL|rate=1");
  ASSERT_EQ(select_workbench_variable("rate", 0, -1, -1, 0, 0), 1);
  ASSERT_EQ(table_tool_output(&tool, ""), 1) << shown_errors_text();
  EXPECT_EQ(lines_labelled("rate\t0.5"), 1);
  bool second = false;
  // The length test comes first because substr(size - 2) would throw on a label shorter than two
  // characters. The whole && chain is evaluated before |= adds it to the result.
  for (const grid_line& l : grid()->lines) second |= l.label.size() > 3 && l.label.substr(0, 3) == " : " &&
                                                     l.label.substr(l.label.size() - 2) == "\t1";
  EXPECT_TRUE(second);

  // Transposed, later runs carry no label.
  close_table_grid(grid());
  options()->transposed = 1;
  ASSERT_EQ(table_tool_output(&tool, ""), 1);
  EXPECT_EQ(lines_labelled("\t1"), 1);
}

TEST_F(TableToolTest, TwoRangesAtOneTimeGiveOneHeaderAndARowPerElementAndRun) {
  make_run("a");
  make_run("b", "SIMULATE>SETVAL|base[south]=20");
  ASSERT_EQ(select_workbench_variable("sales", 0, -1, -1, 0, 0), 1);
  // sales depends on constants alone, so the numbers expected below are the same at whatever time
  // is chosen.
  options()->single_time = 1;
  options()->time_choice = 3;
  options()->chosen_time = 5;
  ASSERT_EQ(table_tool_output(&tool, ""), 1) << shown_errors_text();
  const std::vector<grid_line>& lines = grid()->lines;
  int headers = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  for (const grid_line& l : lines) {
    if (l.label == "sales[region,product]") {
      ++headers;
      EXPECT_EQ(cells(l), (std::vector<std::string>{"a", "b", "c"}));
    } else if (l.has_cells && !l.cells.empty() && l.cells[0].kind != GRID_CELL_TEXT) {
      // Lines without cells, or with text in their first cell, are passed over, so only rows of
      // numbers are collected. They keep the grid's order, which the final comparison checks too.
      rows.emplace_back(l.label, cells(l));
    }
  }
  EXPECT_EQ(headers, 1);

  // North has base 1 in both runs, so its two rows agree. South has 10 in run a and 20 in run b,
  // which the weights 1, 2, 3 turn into 10, 20, 30 and 20, 40, 60. The second run's rows have an
  // empty label.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"north", {"1", "2", "3"}}, {"", {"1", "2", "3"}}, {"south", {"10", "20", "30"}}, {"", {"20", "40", "60"}}};
  EXPECT_EQ(rows, expected);
}

TEST_F(TableToolTest, RefusalsLeaveNoGrid) {
  // No run selected: nothing, no message.
  ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
  clear_shown_messages();
  EXPECT_EQ(table_tool_output(&tool, ""), 0);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();

  // A first run that no longer opens has no saved times: 1730.
  make_run("gone");
  // The run is closed before its file is removed, so the tool cannot use a loaded copy and has to
  // try the file.
  close_unkept_runs(1);
  ASSERT_EQ(std::remove(dir.file("gone.qdf").c_str()), 0);
  clear_shown_messages();
  EXPECT_EQ(table_tool_output(&tool, ""), 0);
  EXPECT_TRUE(shown_number(1730)) << shown_errors_text();
  EXPECT_EQ(tool.current_output, nullptr);
}

TEST_F(TableToolTest, MoreThan8000RowsAreCutWithARecoveryPointArmed) {
  // Months 0 to 9000 saved one by one make 9001 times, 1001 more than the table takes.
  make_run("long", "SIMULATE>SETVAL|FINAL TIME=9000");
  ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
  clear_shown_messages();
  int result = 0;
  // The tool's own answer comes out through the captured variable, since the return value belongs
  // to the recovery wrapper. It starts at 0, so a call that was broken off could not pass as a
  // success.
  EXPECT_EQ(run_with_error_recovery([&] { result = table_tool_output(&tool, ""); }), 0);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(shown_number(1724)) << shown_errors_text();
  ASSERT_NE(grid(), nullptr);
  EXPECT_EQ(grid()->lines[0].cells.size(), 8000u);
  const grid_line* stock = line_labelled("stock");
  ASSERT_NE(stock, nullptr);
  ASSERT_EQ(stock->cells.size(), 8000u);
  // The last row kept is month 7999, where the stock is 10 + 5 * 7999 = 40005. The expected text
  // is made by format_number_text, so the check does not depend on how a number of that size is
  // written.
  EXPECT_EQ(grid_cell_text(*stock, stock->cells[7999], false), format_number_text(10 + 5 * 7999, 0, nullptr));
}

}  // namespace
