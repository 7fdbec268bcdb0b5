// Bar graphs filled from runs: bars of elements at a time with sorting and
// groups of run copies, histograms over time, the page limit that turns
// bars into a line graph, and failures that leave nothing behind.
#include <string>
#include <vector>

#include "engine/analysis/bar_graph_build.h"
#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/output_window.h"

namespace {

const char* const BARS_MODEL =
    "{UTF-8}\n"
    "region : north, south, east ~~|\n"
    "sales[region] = 1, 2, 3 ~ Widget ~|\n"
    "stock = INTEG(1, 0) ~ Widget ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// An output whose opening only records that it was asked.
int opened_count = 0;
int fake_open(output_record*) {
  ++opened_count;
  return 1;
}

class BarGraphBuildTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("bars.qmf", settings_section(""), BARS_MODEL)), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("base")).c_str()), 1);
    ASSERT_EQ(run_command_text("MENU>RUN"), 1);
    ASSERT_EQ(run_command_text("SIMULATE>SETVAL|sales[north]=5"), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("more")).c_str()), 1);
    ASSERT_EQ(run_command_text("MENU>RUN"), 1);
    opened_count = 0;
    clear_shown_messages();
  }
  void TearDown() override {
    for (output_record* r : kept) free_bar_graph(r);
    CommandTest::TearDown();
  }
  // A bar output that opens without a window; kept for the checks.
  output_record* output(uint8_t display_mode = 0) {
    output_record* r = new_bar_graph_output();
    r->prepare = fake_open;
    bar_graph_of(r)->display_mode = display_mode;
    kept.push_back(r);
    return r;
  }
  bar_graph_request sales_request() {
    bar_graph_request q;
    q.prefix = "sales[";
    q.suffix = "]";
    q.elements = {"north", "south", "east"};
    q.times = {0};
    q.run_names = {dir.file("base"), dir.file("more")};
    q.category = "region";
    return q;
  }
  static std::vector<int> scaled(output_record* r) {
    const auto& s = bar_graph_of(r)->data->scaled;
    return {s.begin(), s.end()};
  }
  std::vector<output_record*> kept;
};

TEST_F(BarGraphBuildTest, BarsOfElementsInEveryRun) {
  output_record* r = output();
  ASSERT_EQ(build_bar_graph(r, sales_request()), 1);
  EXPECT_EQ(opened_count, 1);
  bar_graph_output* b = bar_graph_of(r);
  EXPECT_EQ(b->group_count, 3);
  EXPECT_EQ(b->run_count, 2);
  EXPECT_EQ(b->value_min, 0);
  EXPECT_EQ(b->value_max, 5);
  // Groups north, south, east; the runs inner: 1 5, 2 2, 3 3 over 0..5.
  EXPECT_EQ(scaled(r), (std::vector<int>{2000, 10000, 4000, 4000, 6000, 6000}));
  EXPECT_EQ(b->data->labels, (std::vector<std::string>{"north", "south", "east", "region"}));
  EXPECT_EQ(b->data->run_names.size(), 2u);
  EXPECT_TRUE(r->drawable);
}

TEST_F(BarGraphBuildTest, SortingReordersGroupsAndLabels) {
  bar_graph_request q = sales_request();
  q.sort = 2;  // by the second run, ascending: south 2, east 3, north 5
  output_record* r = output();
  ASSERT_EQ(build_bar_graph(r, q), 1);
  EXPECT_EQ(bar_graph_of(r)->data->labels, (std::vector<std::string>{"south", "east", "north", "region"}));
  EXPECT_EQ(scaled(r), (std::vector<int>{4000, 4000, 6000, 6000, 2000, 10000}));
  q.sort = -1;  // by the first run, descending: east 3, south 2, north 1
  r = output();
  ASSERT_EQ(build_bar_graph(r, q), 1);
  EXPECT_EQ(bar_graph_of(r)->data->labels, (std::vector<std::string>{"east", "south", "north", "region"}));
}

TEST_F(BarGraphBuildTest, GroupsOfRunCopies) {
  // Two groups of elements read in two copies of the two runs: groups of
  // four bars, group p holding element p of each group in each run.
  bar_graph_request q = sales_request();
  q.elements = {"north", "south", "east", "east"};
  q.run_names = {dir.file("base"), dir.file("more"), dir.file("base"), dir.file("more")};
  q.copies = 2;
  output_record* r = output();
  ASSERT_EQ(build_bar_graph(r, q), 1);
  bar_graph_output* b = bar_graph_of(r);
  EXPECT_EQ(b->group_count, 2);
  EXPECT_EQ(b->run_count, 4);
  // north 1 5, east 3 3 | south 2 2, east 3 3, over 0..5.
  EXPECT_EQ(scaled(r), (std::vector<int>{2000, 10000, 6000, 6000, 4000, 4000, 6000, 6000}));
}

TEST_F(BarGraphBuildTest, HistogramOverTime) {
  bar_graph_request q;
  q.elements = {"stock"};
  q.run_names = {dir.file("base")};
  q.category = "Value";
  output_record* r = output(1);
  bar_graph_of(r)->bins = 5;
  ASSERT_EQ(build_bar_graph(r, q), 1);
  bar_graph_output* b = bar_graph_of(r);
  // stock runs 0..10: five bins of 2 over 0..10 (centring five bins alone
  // would put the range at 2..12 and two values into an outer bin).
  EXPECT_EQ(b->group_count, 5);
  ASSERT_EQ(b->data->labels.size(), 6u);
  EXPECT_EQ(b->data->labels.front(), "0-2");
  EXPECT_EQ(b->data->labels.back(), "Value");
  EXPECT_EQ(b->data->labels[4], "8-10");
  EXPECT_EQ(b->value_min, 0);
  EXPECT_GE(b->value_max, 2);
}

TEST_F(BarGraphBuildTest, TwentyGroupsFitOnlyWhenPrintedOrForced) {
  output_record* r = output();
  bar_graph_output* b = bar_graph_of(r);
  b->group_count = 20;
  b->run_count = 1;
  b->value_min = 0;
  b->value_max = 1;
  int w = 0, h = 0;
  // 20 x 1.2 cm of bars is more than the 22.86 cm a screen page allows.
  EXPECT_EQ(bar_graph_size(r, 0, &w, &h), 0);
  EXPECT_EQ(bar_graph_size(r, 1, &w, &h), 0);
  r->printing = 1;
  EXPECT_EQ(bar_graph_size(r, 0, &w, &h), 1);
  r->printing = 0;
  b->group_count = 15;
  EXPECT_EQ(bar_graph_size(r, 0, &w, &h), 1);
  b->horizontal = 1;  // horizontal bars have the page's length for their groups
  b->group_count = 16;
  EXPECT_EQ(bar_graph_size(r, 0, &w, &h), 1);
}

TEST_F(BarGraphBuildTest, FailedOpeningLeavesNothing) {
  // Without a host window neither the bars nor their line form open: the
  // bar output and the runs the build opened are gone, and 709 is shown.
  close_unkept_runs(1);
  output_record* r = new_bar_graph_output();
  bar_graph_of(r)->force = 1;
  const int runs_before = find_loaded_run(dir.file("base").c_str());
  EXPECT_EQ(build_bar_graph(r, sales_request()), 0);
  EXPECT_TRUE(shown_number(709));
  EXPECT_EQ(find_loaded_run(dir.file("base").c_str()), runs_before);
}

}  // namespace
