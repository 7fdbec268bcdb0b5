// A graph that follows the run being simulated: its live series grow with
// the run in the same output, and a value beyond the range widens it.
#include <gtest/gtest.h>

#include "engine/analysis/tests/graph_test_support.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

class LiveGraphTest : public CommandTest {
 protected:
  void TearDown() override {
    sim_finished_callback = nullptr;
    CommandTest::TearDown();
  }
};

output_record* followed = nullptr;
int followed_points = -1;
void update_at_end(int when) {
  if (when != 0 || !followed) return;
  update_live_graph(followed, 1);
  followed_points = graph_of(followed)->polylines[0].points;
}

TEST_F(LiveGraphTest, LiveSeriesGrowAndWidenTheRange) {
  ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
  struct room_case {
    int capacity;
    int points;      // after the run
    bool told_full;  // 716
  };
  const room_case cases[] = {{200, 11, false}, {6, 6, true}};  // 718 when full
  for (const room_case& c : cases) {
    graph_ptr r(new_graph_output());
    graph_output* g = graph_of(r.get());
    g->x_min = 0;
    g->x_max = 10;
    g->live_capacity = c.capacity;
    g->live_rescale = 15;
    g->panels.emplace_back();
    g->panels.back().series_count = 2;
    g->panels.back().y_max = 100;
    g->panels.back().y_min = 0;
    // A live stock and a constant drawn from values given beside it.
    ASSERT_GE(prepare_graph_series(r.get(), current_model, {"stock", "nothing here"}, {GRAPH_RUN_LIVE, GRAPH_RUN_LIVE},
                                   nullptr, false),
              0);
    ASSERT_EQ(g->live_slots.size(), 3u);
    EXPECT_GT(g->live_slots[0], 0);
    EXPECT_TRUE(shown_number(714)) << "a live reference that cannot be graphed";
    EXPECT_EQ(g->polylines[0].points, 0);
    clear_shown_messages();
    followed = r.get();
    followed_points = -1;
    sim_finished_callback = update_at_end;
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("live") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    sim_finished_callback = nullptr;
    followed = nullptr;
    // 10 x 1.5^10 = 576.7 is beyond 100: the range grows to 1.25 times the
    // span the data need, rounded.
    EXPECT_EQ(followed_points, c.points) << c.capacity;
    EXPECT_GE(g->panels[0].y_max, 1.25 * 576.6) << c.capacity;
    EXPECT_LE(g->panels[0].y_max, 1000) << c.capacity;
    EXPECT_EQ(shown_number(718), c.told_full) << shown_errors_text();
    EXPECT_FALSE(shown_number(714));
  }
}

// Within its ranges a live graph appends the points saved since the last
// update: the polyline grows in place and nothing is read twice.
output_record* appended = nullptr;
std::vector<int> appended_points;
double appended_max = 0;
void append_at_end(int when) {
  if (when != 0 || !appended) return;
  for (int pass = 0; pass < 2; ++pass) {
    update_live_graph(appended, 0);
    appended_points.push_back(graph_of(appended)->polylines[0].points);
  }
  appended_max = graph_of(appended)->panels[0].y_max;
}

TEST_F(LiveGraphTest, UpdatesWithinTheRangeAppendNewPoints) {
  ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
  graph_ptr r(new_graph_output());
  graph_output* g = graph_of(r.get());
  g->x_min = 0;
  g->x_max = 10;
  g->live_capacity = 40;
  g->live_rescale = 15;
  g->panels.emplace_back();
  g->panels.back().series_count = 1;
  g->panels.back().y_min = 0;
  g->panels.back().y_max = 1000;
  ASSERT_GE(prepare_graph_series(r.get(), current_model, {"stock"}, {GRAPH_RUN_LIVE}, nullptr, false), 0);
  appended = r.get();
  appended_points.clear();
  sim_finished_callback = append_at_end;
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("grow") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  sim_finished_callback = nullptr;
  appended = nullptr;
  // Eleven months, all inside 0 to 1000: appended once, the range kept.
  EXPECT_EQ(appended_points, (std::vector<int>{11, 11}));
  EXPECT_EQ(appended_max, 1000);
  EXPECT_EQ(g->polylines[0].live_read, 11);
  // The last month, 10 x 1.5^10 = 576.7, at its place in plot units.
  EXPECT_EQ(g->polylines[0].x[10], 10000);
  EXPECT_NEAR(g->polylines[0].y[10], 10000 - 5767, 2);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
}

}  // namespace
