// GRAPH and BAR-GRAPH definitions built into outputs: custom tick labels,
// and definitions that make no output leaving no output or run behind.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/analysis/graph_definition.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

TEST(CustomTickLabels, ItemsGiveLabelsAndPositions) {
  struct tick_case {
    const char* text;
    bool is_x, made;
    std::vector<std::string> labels;
    std::vector<int32_t> positions;
    double minimum, maximum;
  };
  const tick_case cases[] = {
      {"0?50?100", true, true, {"", "", ""}, {0, 5000, 10000}, 0, 100},
      {"??0=none?50=half?100=all", true, true, {"none", "half", "all"}, {0, 5000, 10000}, 0, 100},
      {"0=low?10=high", false, true, {"low", "high"}, {10000, 0}, 0, 10},
      {"5", false, false, {}, {}, 0, 0},            // one item: the numeric labels stay
      {"3?3", true, false, {}, {}, 0, 0},           // no range
      {"", true, false, {}, {}, 0, 0},
  };
  for (const tick_case& c : cases) {
    std::vector<std::string> labels;
    std::vector<int32_t> positions;
    double lo = 0, hi = 0;
    ASSERT_EQ(parse_tick_labels(c.text, c.is_x, &labels, &positions, &lo, &hi), c.made) << c.text;
    if (!c.made) continue;
    EXPECT_EQ(labels, c.labels) << c.text;
    EXPECT_EQ(positions, c.positions) << c.text;
    EXPECT_EQ(lo, c.minimum);
    EXPECT_EQ(hi, c.maximum);
  }
}

class CustomGraphTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
    clear_shown_messages();
  }
  void TearDown() override {
    for (int index : sets_) free_graph_set(index);
    CommandTest::TearDown();
  }
  // The set of one definition text; its first definition's store offset.
  uint32_t definition(const std::string& text, const graph_set** set) {
    const std::string path = dir.file("d" + std::to_string(sets_.size()) + ".qcf");
    std::ofstream(path, std::ios::binary) << text;
    const int index = load_graph_set(0, path.c_str(), false, false, false);
    EXPECT_NE(index, 0) << text;
    sets_.push_back(index);
    *set = graph_set_at(index);
    return (*set)->items.empty() ? 0 : (*set)->items[0];
  }
  std::vector<int> sets_;
};

TEST_F(CustomGraphTest, GraphsThatCannotBeMadeLeaveNothing) {
  const graph_set* set = nullptr;
  // No run selected for display: 710.
  uint32_t plain = definition(":GRAPH g\n:VAR stock\n", &set);
  EXPECT_EQ(build_custom_graph(set, plain), nullptr);
  EXPECT_TRUE(shown_number(710)) << shown_errors_text();

  // A line whose run file does not open adds no series: 712.
  clear_shown_messages();
  uint32_t missing = definition(":GRAPH m\n:VAR stock\n:RUN " + dir.file("absent") + "\n", &set);
  EXPECT_EQ(build_custom_graph(set, missing), nullptr);
  EXPECT_TRUE(shown_number(712)) << shown_errors_text();
  EXPECT_FALSE(shown_number(710));

  // A run, but no window to open the graph in: 709, and the run it opened
  // for itself is closed again.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  close_unkept_runs(1);
  clear_shown_messages();
  plain = definition(":GRAPH g\n:VAR stock\n:SCALE\n:VAR inflow\n", &set);
  EXPECT_EQ(build_custom_graph(set, plain), nullptr);
  EXPECT_TRUE(shown_number(709)) << shown_errors_text();
  EXPECT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);
}

TEST_F(CustomGraphTest, BarGraphsWithoutRunsLeaveNothing) {
  const graph_set* set = nullptr;
  // Nothing selected and no run lines: no output and no message.
  uint32_t bars = definition(":BAR-GRAPH b\n:VAR stock\n", &set);
  EXPECT_EQ(build_custom_bar_graph(set, bars), nullptr);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();

  // Run lines that all name places beyond the selected runs: 219.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  close_unkept_runs(1);
  clear_shown_messages();
  bars = definition(":BAR-GRAPH b\n:VAR stock\n:RUN *5\n", &set);
  EXPECT_EQ(build_custom_bar_graph(set, bars), nullptr);
  EXPECT_TRUE(shown_number(219)) << shown_errors_text();
  EXPECT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);
}

}  // namespace
