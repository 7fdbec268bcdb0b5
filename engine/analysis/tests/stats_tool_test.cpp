// The Stats tool: statistics against hand-computed values, percentiles and
// their headings, the fit of a second run, and the lines in its grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/stats_tool.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/window_classes.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

constexpr int STATS_INDEX = 5;

// A stock growing by 5 a month, a constant, and a flow swinging around 0.
const char* const STATS_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * 10 ~ Widget/Month ~|\n"
    "rate = 0.5 ~ 1/Month ~|\n"
    "swing = IF THEN ELSE(MODULO(Time, 2) = 0, 1, -1) ~ Widget ~|\n"
    "FINAL TIME = 9 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

TEST(StatsComputeTest, HandComputedValues) {
  const value_statistics s = compute_statistics({3, 1});
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.minimum, 1);
  EXPECT_EQ(s.maximum, 3);
  EXPECT_EQ(s.mean, 2);
  EXPECT_EQ(s.median, 2);
  EXPECT_EQ(s.deviation, 1);
  EXPECT_EQ(s.variation, 0.5f);
  // Odd counts take the middle value; NA values are left out.
  const value_statistics odd = compute_statistics({5, na_value(), 1, 4});
  EXPECT_EQ(odd.count, 3);
  EXPECT_EQ(odd.median, 4);
  // A mean of 0 has no coefficient of variation.
  EXPECT_TRUE(is_na(compute_statistics({-1, 1}).variation));

  // Percentiles in tenths of a percent: 250 and 975 of ten values take the
  // sorted values at indices 2 and 9.
  const value_statistics ten = compute_statistics({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  EXPECT_EQ(statistics_percentile(ten, 250), 3);
  EXPECT_EQ(statistics_percentile(ten, 975), 10);
  EXPECT_EQ(statistics_percentile(ten, 1000), 10);
  int32_t p[8] = {0, 975, 0, 250, 0, 0, 500, 0};
  EXPECT_EQ(sort_percentiles(p), 3);
  EXPECT_EQ(p[0], 250);
  EXPECT_EQ(p[1], 500);
  EXPECT_EQ(p[2], 975);
  EXPECT_EQ(p[3], 0);
}

TEST(StatsComputeTest, FitPairsPointsWithinTheTolerance) {
  // The first run 1, 2, 3 at 0, 1, 2; this run 1, 2, 5 at 0, 1.1, 2:
  // S = 4, Q = 14, P = 6, m = 3: R² = 1 - 4 / (14 - 12) = -1.
  const float ta[] = {0, 1, 2}, va[] = {1, 2, 3};
  const float tb[] = {0, 1.1f, 2}, vb[] = {1, 2, 5};
  float r2 = 0;
  EXPECT_EQ(fit_r_squared(va, tb, vb, 0.5f, &r2, 3, ta, 3), 3);
  EXPECT_FLOAT_EQ(r2, -1);
  // Against itself: 1. A point beyond the tolerance pairs nothing.
  EXPECT_EQ(fit_r_squared(va, ta, va, 0.5f, &r2, 3, ta, 3), 3);
  EXPECT_FLOAT_EQ(r2, 1);
  const float far[] = {0, 1.7f, 2};
  EXPECT_EQ(fit_r_squared(va, far, vb, 0.5f, &r2, 3, ta, 3), 2);
}

class StatsToolTest : public analysis_tool_test<STATS_INDEX, install_stats_tool> {
 protected:
  void SetUp() override {
    analysis_tool_test::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    ASSERT_EQ(load(write_model("stats.qmf", settings_section(""), STATS_MODEL)), 1);
    tool.name = "Stats";
    stats_tool_setup(0, &tool, nullptr, nullptr);
    options()->scope = 2;
  }
  void TearDown() override {
    if (grid_output* g = live_tool_grid(&tool)) close_table_grid(g);
    unregister_window_classes();
    analysis_tool_test::TearDown();
  }
  stats_options* options() { return reinterpret_cast<stats_options*>(tool.options.data()); }
  void make_run(const std::string& name, const std::string& changes = "") {
    std::string text = changes.empty() ? "" : changes + "&";
    text += "SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN";
    ASSERT_EQ(run_command_text(text.c_str()), 1) << shown_errors_text();
  }
  static std::vector<std::string> cells(const grid_line& line) {
    std::vector<std::string> out;
    for (const output_cell& c : line.cells) out.push_back(grid_cell_text(line, c, false));
    return out;
  }
  std::vector<const grid_line*> value_lines() {
    std::vector<const grid_line*> out;
    grid_output* g = live_tool_grid(&tool);
    for (size_t i = 1; g && i < g->lines.size(); ++i)
      if (g->lines[i].has_cells && !g->lines[i].cells.empty() && g->lines[i].cells[0].kind == GRID_CELL_INTEGER)
        out.push_back(&g->lines[i]);
    return out;
  }
  tool_record tool;
};

TEST_F(StatsToolTest, ColumnsPercentilesAndTheFitOfASecondRun) {
  make_run("a");
  make_run("b", "SIMULATE>SETVAL|rate=1");
  ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
  options()->percentiles[2] = 975;
  options()->percentiles[5] = 250;
  options()->fit_option = 1;
  options()->standard_form = 0;
  ASSERT_EQ(stats_tool_output(&tool, ""), 1) << shown_errors_text();
  grid_output* g = live_tool_grid(&tool);
  ASSERT_NE(g, nullptr);
  const std::vector<std::string> headings = cells(g->lines[0]);
  ASSERT_EQ(headings.size(), 11u);
  EXPECT_EQ(headings[7], "25%");
  EXPECT_EQ(headings[8], "98%");
  const std::vector<const grid_line*> lines = value_lines();
  ASSERT_EQ(lines.size(), 2u);
  // Run a: 10, 15, ..., 55 (ten values): mean 32.5, median 32.5, the
  // standard deviation √(Σv²/n - mean²) = √206.25 = 14.3614...; 25% takes
  // index 2 (20), 98% index 9 (55).
  const std::vector<std::string> a = cells(*lines[0]);
  EXPECT_EQ(a[0], "10");
  EXPECT_EQ(a[1], "10");
  EXPECT_EQ(a[2], "55");
  EXPECT_EQ(a[3], "32.5");
  EXPECT_EQ(a[4], "32.5");
  EXPECT_EQ(a[5], "14.3614");
  EXPECT_EQ(a[7], "20");
  EXPECT_EQ(a[8], "55");
  EXPECT_EQ(a[9], "1");
  EXPECT_EQ(a[10], "10");
  // Run b: 10, 20, ..., 100 against a's 10..55: S = Σ(5k)² for k = 0..9 =
  // 7125, Q - P²/m = 10 × 206.25 = 2062.5: R² = 1 - 7125 / 2062.5.
  const std::vector<std::string> b = cells(*lines[1]);
  EXPECT_EQ(b[9], format_text("%g", double(float(1 - 7125.0 / 2062.5))));
  EXPECT_EQ(b[10], "10");
  EXPECT_EQ(lines[1]->colour, 2);

  // A re-run keeps the columns of the grid even after the options change.
  options()->percentiles[0] = 500;
  ASSERT_EQ(stats_tool_output(&tool, ""), 1);
  EXPECT_EQ(cells(*value_lines().back()).size(), 11u);
}

TEST_F(StatsToolTest, AConstantAndASeriesOfMeanZero) {
  make_run("a");
  ASSERT_EQ(select_workbench_variable("rate", 0, -1, -1, 0, 0), 1);
  ASSERT_EQ(stats_tool_output(&tool, ""), 1) << shown_errors_text();
  std::vector<const grid_line*> lines = value_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(cells(*lines[0]), (std::vector<std::string>{"1", "0.5"}));

  ASSERT_EQ(select_workbench_variable("swing", 0, -1, -1, 0, 0), 1);
  ASSERT_EQ(stats_tool_output(&tool, ""), 1);
  lines = value_lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> swing = cells(*lines[1]);
  EXPECT_EQ(swing[3], "0");
  EXPECT_EQ(swing[6], "--");
}

}  // namespace
