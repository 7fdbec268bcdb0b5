// Custom tables: a definition's text lines, variables with their runs and
// patterns in a grid with the time rows, widths kept in the definition, and
// a table whose items have no run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/custom_table.h"
#include "engine/analysis/table_grid.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/window_classes.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// The numbers are easy to follow by hand: the inflow is 0.5 * 10 = 5 each month, so stock is 10 +
// 5 * t, which gives 20 at month 2 and 60 at month 10.
const char* const CUSTOM_TABLE_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * 10 ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

class CustomTableTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    ASSERT_EQ(load(write_model("custom.qmf", settings_section(""), CUSTOM_TABLE_MODEL)), 1);
  }
  // The grid goes first, while the set it was built from and the window classes still exist. Both
  // members start as null or 0, so a test that stopped early or got no grid skips what it never
  // made.
  void TearDown() override {
    if (grid) close_table_grid(grid);
    if (index) free_graph_set(index);
    unregister_window_classes();
    CommandTest::TearDown();
  }
  // The first definition of a set read from `text`.
  uint32_t definition(const std::string& text) {
    dir.write("t.qcf", text);
    index = load_graph_set(0, dir.file("t.qcf").c_str(), false, false, false);
    // A failed load is recorded but does not stop the function. It then returns 0, and each caller
    // asserts on that before using the item.
    EXPECT_NE(index, 0) << shown_errors_text();
    const graph_set* set = graph_set_at(index);
    return set && !set->items.empty() ? set->items[0] : 0;
  }
  static std::vector<std::string> cells(const grid_line& line) {
    std::vector<std::string> out;
    // The line is passed along with the cell because the cell's text is worked out from both.
    for (const output_cell& c : line.cells) out.push_back(grid_cell_text(line, c, false));
    return out;
  }
  int index = 0;
  grid_output* grid = nullptr;
};

TEST_F(CustomTableTest, TextLinesVariablesAndTheirRunsInTheTimeRows) {
  // The run is made before the table is built, since the variables take their values from loaded
  // runs.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  // The definition gives seven lines: the time row, two text lines and four variables. Printing
  // every 2 from 0 to 10 makes six columns. In the second text line the tab parts the label from
  // its cell.
  const uint32_t item = definition(
      ":TABLE tab\n:TITLE Stock table\n:PRINT-EVERY 2\n:COMLINE\n:COMLINE left\tright\n"
      ":VAR stock\n:VAR rate\n:VAR missing\n:VAR stock\n:FORMAT %.1f\n");
  ASSERT_NE(item, 0u);
  const graph_set* set = graph_set_at(index);
  clear_shown_messages();
  grid = build_custom_table(set, item);
  ASSERT_NE(grid, nullptr) << shown_errors_text();
  EXPECT_EQ(grid->title, "Stock table");
  const std::vector<grid_line>& lines = grid->lines;
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(cells(lines[0]), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
  EXPECT_EQ(lines[1].label, "");
  EXPECT_FALSE(lines[1].has_cells);
  EXPECT_EQ(lines[2].label, "left");
  EXPECT_EQ(cells(lines[2]), std::vector<std::string>{"right"});
  EXPECT_EQ(lines[3].label, "stock");
  EXPECT_EQ(cells(lines[3]), (std::vector<std::string>{"10", "20", "30", "40", "50", "60"}));
  EXPECT_EQ(lines[4].label, "rate");
  // A constant fills one cell and is not repeated under each time. A name the model lacks keeps
  // its line too, with a single \"--\".
  EXPECT_EQ(cells(lines[4]), std::vector<std::string>{"0.5"});
  EXPECT_EQ(lines[5].label, "missing");
  EXPECT_EQ(cells(lines[5]), std::vector<std::string>{"--"});
  // The format applies to the entry it follows: the first stock line shows 10 and this one, for
  // the same variable, 10.0.
  EXPECT_EQ(cells(lines[6]), (std::vector<std::string>{"10.0", "20.0", "30.0", "40.0", "50.0", "60.0"}));
  // Widths of 0 are replaced in the definition and kept.
  const uint8_t* def = graph_set_record(set, item, TABLE_BYTES);
  EXPECT_EQ(rec_i16(def, TB_FIRST_CELLWIDTH), 30);
  EXPECT_EQ(rec_i16(def, TB_CELLWIDTH), 14);
}

// The definition is the same kind as above but no simulation was run, so the build must fail with
// message 1725 and return null.
TEST_F(CustomTableTest, ItemsWithoutARunGive1725AndNoGrid) {
  const uint32_t item = definition(":TABLE tab\n:VAR stock\n");
  ASSERT_NE(item, 0u);
  clear_shown_messages();
  grid = build_custom_table(graph_set_at(index), item);
  EXPECT_EQ(grid, nullptr);
  EXPECT_TRUE(shown_number(1725)) << shown_errors_text();
}

}  // namespace
