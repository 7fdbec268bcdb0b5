// A graph that follows the run being simulated: its live series grow with
// the run in the same output, and a value beyond the range widens it.
#include <gtest/gtest.h>

#include "engine/analysis/bar_graph_build.h"
#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/windows/live_outputs.h"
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

// A graph of the Flexitune run follows every re-run in place: the same
// polylines take the new values, without a second preparation.
TEST_F(LiveGraphTest, FlexituneReRunsReloadTheGraphInPlace) {
  ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
  const live_output_services saved_live = live_output_links;
  const sim_output_services saved_sim = sim_output_links;
  install_live_graph_updates();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("tune") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO").c_str()), 1)
      << shown_errors_text();
  ASSERT_EQ(flexitune_state, 2);
  int run = find_loaded_run(flexitune_run_name());
  if (run < 0) run = open_run_file(dir.file("tune.qdf").c_str());
  ASSERT_GE(run, 0);
  graph_ptr r(new_graph_output());
  graph_output* g = graph_of(r.get());
  ASSERT_EQ(prepare_graph_series(r.get(), current_model, {"stock"}, {run}, nullptr, false), 1) << shown_errors_text();
  EXPECT_TRUE(g->follows_interactive);
  ASSERT_GT(g->live_slots[0], 0);
  EXPECT_EQ(g->polylines[0].points, 11);
  EXPECT_GE(g->polylines[0].capacity, 22);
  const double top = g->panels[0].y_max, bottom = g->panels[0].y_min;
  const int16_t* rows = g->polylines[0].y.data();
  r->drawable = 1;  // as an opened graph is
  ASSERT_TRUE(live_output_add(r.get()));
  // A slider move: the rate a half becomes a quarter, 10 x 1.25^10 = 93.1
  // at the last month, on the range the graph was prepared with.
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=0.25"), 1) << shown_errors_text();
  live_output_remove(r.get());
  EXPECT_EQ(g->polylines[0].points, 11);
  EXPECT_EQ(g->polylines[0].y.data(), rows) << "the polyline was made anew";
  EXPECT_EQ(g->panels[0].y_max, top);
  EXPECT_NEAR(g->polylines[0].y[10], 10000 * (top - 93.13) / (top - bottom), 2);
  end_interactive_run();
  live_output_links = saved_live;
  sim_output_links = saved_sim;
}

// Bars of the Flexitune run take each re-run's values at their time.
int bars_opened(output_record*) { return 1; }

TEST_F(LiveGraphTest, FlexituneReRunsReloadBarsInPlace) {
  ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
  const live_output_services saved_live = live_output_links;
  const sim_output_services saved_sim = sim_output_links;
  install_live_graph_updates();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("bars") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO").c_str()), 1)
      << shown_errors_text();
  ASSERT_EQ(flexitune_state, 2);
  output_record* r = new_bar_graph_output();
  r->prepare = bars_opened;
  bar_graph_request q;
  q.elements = {"stock", "inflow"};
  q.times = {10};
  q.run_names = {dir.file("bars.qdf")};
  q.category = "variable";
  ASSERT_EQ(build_bar_graph(r, q), 1);
  bar_graph_output* b = bar_graph_of(r);
  ASSERT_EQ(b->data->live_slots.size(), 2u);
  EXPECT_GT(b->data->live_slots[0], 0);
  EXPECT_EQ(live_output_count(), 1) << "the bars follow the re-runs";
  const double low = b->value_min, high = b->value_max;
  const int16_t before = b->data->scaled[0];
  // The rate 0.45: the stock at month 10 is 10 x 1.45^10 = 410.85 and the
  // inflow 0.45 of it, in the range the bars were made with (below it: 0).
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=0.45"), 1) << shown_errors_text();
  auto scaled = [&](double v) { return v < low ? 0.0 : v > high ? double(BAR_FULL) : BAR_FULL * (v - low) / (high - low); };
  EXPECT_NE(b->data->scaled[0], before);
  EXPECT_NEAR(b->data->scaled[0], scaled(410.85), 3) << low << " " << high;
  EXPECT_NEAR(b->data->scaled[1], scaled(0.45 * 410.85), 3) << low << " " << high;
  live_output_remove(r);
  free_bar_graph(r);
  end_interactive_run();
  live_output_links = saved_live;
  sim_output_links = saved_sim;
}

// A bar whose reference the run cannot be followed by (a lookup) says so
// and keeps no live slot; the others follow.
TEST_F(LiveGraphTest, BarsThatCannotFollowTheRunSaySo) {
  const std::string model = std::string(GROWTH_MODEL) + "shape((0,0),(10,10)) ~~|\n";
  ASSERT_EQ(load(write_model("shaped.qmf", settings_section(""), model.c_str())), 1);
  const live_output_services saved_live = live_output_links;
  const sim_output_services saved_sim = sim_output_links;
  install_live_graph_updates();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("bars") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO").c_str()), 1)
      << shown_errors_text();
  output_record* r = new_bar_graph_output();
  r->prepare = bars_opened;
  bar_graph_request q;
  q.elements = {"stock", "shape"};
  q.times = {10};
  q.run_names = {dir.file("bars.qdf")};
  q.category = "variable";
  clear_shown_messages();
  ASSERT_EQ(build_bar_graph(r, q), 1);
  bar_graph_output* b = bar_graph_of(r);
  ASSERT_EQ(b->data->live_slots.size(), 2u);
  EXPECT_GT(b->data->live_slots[0], 0);
  EXPECT_EQ(b->data->live_slots[1], 0);
  bool said = false;
  for (const shown_message& m : shown_messages())
    said |= m.text.find("shape") != std::string::npos &&
            m.text.find(delvo_test::longest_format_literal(message_text(217))) != std::string::npos;
  EXPECT_TRUE(said) << shown_errors_text();
  live_output_remove(r);
  free_bar_graph(r);
  end_interactive_run();
  live_output_links = saved_live;
  sim_output_links = saved_sim;
}

}  // namespace
