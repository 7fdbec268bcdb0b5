// Graph series preparation: reading, cumulative and stacked transforms,
// ranges, marker lines, the series limit and the messages of bad input.
#include <gtest/gtest.h>

#include <memory>

#include "engine/analysis/graph_output.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// Two ways of feeding the preparation are tested here: literal points handed over through
// prepare(), and a model that is loaded, run and read back from its run file. Plot coordinates are
// integers from 0 to 10000 on both axes, with y counted from the top, so the largest value of a
// range sits at 0.
class GraphPrepareTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The settings are global and one test switches the zero line on, so a copy is kept and
    // TearDown puts it back for the tests that follow.
    saved_settings_ = graph_settings;
    clear_shown_messages();
  }
  void TearDown() override {
    graph_settings = saved_settings_;
    CommandTest::TearDown();
  }
  static graph_ptr graph(uint8_t type = GRAPH_LINES) {
    graph_ptr r(new_graph_output());
    graph_of(r.get())->graph_type = type;
    return r;
  }
  // The names and runs stay empty, so the presets are the sole source of values. The result is the
  // number of series found, or -1 when the preparation fails.
  static int prepare(output_record* r, const std::vector<preset_series>& presets, bool limit = true) {
    return prepare_graph_series(r, 0, {}, {}, &presets, limit);
  }
  static std::vector<int> ys(const series_polyline& p) { return {p.y.begin(), p.y.end()}; }
  static std::vector<int> xs(const series_polyline& p) { return {p.x.begin(), p.x.end()}; }
  graph_line_settings saved_settings_;
};

TEST_F(GraphPrepareTest, CumulativeSeriesIntegrateOverTime) {
  auto r = graph(GRAPH_CUMULATIVE);
  // The sum starts at 0 and gains 2 x 1 at each step.
  ASSERT_EQ(prepare(r.get(), {{{0, 1, 2}, {2, 2, 2}}}), 1);
  graph_output* g = graph_of(r.get());
  // 0, 2, 4 on a range of 0 to 4.
  EXPECT_EQ(g->panels[0].y_min, 0);
  EXPECT_EQ(g->panels[0].y_max, 4);
  // With y turned over, a value v lands at 10000 x (4 - v) / 4, so 2 gives 5000 and the final 4
  // gives 0.
  EXPECT_EQ(ys(g->polylines[0]), (std::vector<int>{10000, 5000, 0}));
  EXPECT_EQ(xs(g->polylines[0]), (std::vector<int>{0, 5000, 10000}));
}

TEST_F(GraphPrepareTest, StackedSeriesAddUpOrFailOnDifferentTimes) {
  auto r = graph(GRAPH_STACKED);
  // The second series is drawn on top of the first: 1 + 2 = 3 and 1 + 3 = 4, which also sets the
  // top of the range.
  ASSERT_EQ(prepare(r.get(), {{{0, 1}, {1, 1}}, {{0, 1}, {2, 3}}}), 2);
  graph_output* g = graph_of(r.get());
  EXPECT_EQ(g->panels[0].y_max, 4);
  EXPECT_EQ(ys(g->polylines[1]), (std::vector<int>{2500, 0}));  // 3 and 4

  // The two time lists agree on 0 to 10 and differ by the twelfth point alone, which is enough to
  // make stacking fail.
  std::vector<float> t11, t12, v11(11, 1), v12(12, 1);
  for (int i = 0; i < 12; ++i) {
    t12.push_back(float(i));
    if (i < 11) t11.push_back(float(i));
  }
  auto bad = graph(GRAPH_STACKED);
  // The panel is added beforehand so that it carries a name the error text can repeat.
  graph_of(bad.get())->panels.push_back(graph_panel{AXIS_LIMIT, -AXIS_LIMIT, "Widget", 2});
  EXPECT_EQ(prepare(bad.get(), {{t11, v11}, {t12, v12}}), -1);
  EXPECT_TRUE(shown_number(715));
  EXPECT_NE(shown_errors_text().find("Widget"), std::string::npos);
}

TEST_F(GraphPrepareTest, RangesZeroLineAndDivisions) {
  graph_settings.zero_line = 1;
  auto r = graph();
  // The top value 3 is rounded up to 5, which makes the range -5 to 5 and puts zero halfway, at
  // 10000 x 5 / 10 = 5000.
  ASSERT_EQ(prepare(r.get(), {{{0, 100}, {-5, 3}}}), 1);
  graph_output* g = graph_of(r.get());
  EXPECT_EQ(g->panels[0].y_min, -5);
  EXPECT_EQ(g->panels[0].y_max, 5);
  EXPECT_EQ(g->zero_line, 5000);
  EXPECT_EQ(g->x_divisions, 20);

  // Nothing to read: the y range 0 to 100 and no series.
  auto empty = graph();
  EXPECT_EQ(prepare(empty.get(), {{{}, {}}}), 0);
  // A panel exists even when no series was read, so indexing it here is valid.
  EXPECT_EQ(graph_of(empty.get())->panels[0].y_min, 0);
  EXPECT_EQ(graph_of(empty.get())->panels[0].y_max, 100);

  // A dragged y range is taken by the next graph once.
  request_y_axis_range(-1, 1);
  auto dragged = graph();
  // The values 10 to 20 lie wholly outside -1 to 1, so the checks below hold only if the requested
  // range wins over the data.
  ASSERT_EQ(prepare(dragged.get(), {{{0, 1}, {10, 20}}}), 1);
  EXPECT_EQ(graph_of(dragged.get())->panels[0].y_min, -1);
  EXPECT_EQ(graph_of(dragged.get())->panels[0].y_max, 1);
  // Same data again: the request was used up by the graph before, so the range comes from the
  // values.
  auto after = graph();
  ASSERT_EQ(prepare(after.get(), {{{0, 1}, {10, 20}}}), 1);
  EXPECT_EQ(graph_of(after.get())->panels[0].y_max, 20);
}

TEST_F(GraphPrepareTest, SeventeenSeriesShowSixteen) {
  std::vector<preset_series> presets(17, preset_series{{0, 1}, {1, 2}});
  auto r = graph();
  // The result still counts all 17 series, while series_count holds the 16 that were kept; the two
  // differ whenever the limit cuts.
  ASSERT_EQ(prepare(r.get(), presets), 17);
  EXPECT_TRUE(shown_number(717));
  EXPECT_NE(shown_errors_text().find("17"), std::string::npos) << shown_errors_text();
  EXPECT_EQ(graph_of(r.get())->series_count, 16);
  // Without the limit all are kept and nothing is said.
  clear_shown_messages();
  auto all = graph();
  ASSERT_EQ(prepare(all.get(), presets, false), 17);
  EXPECT_FALSE(shown_number(717));
  EXPECT_EQ(graph_of(all.get())->series_count, 17);
}

TEST_F(GraphPrepareTest, ConstantsSpanTheRunAndBadReferencesAreSaid) {
  ASSERT_EQ(load(write_model("graph.qmf", settings_section(""), GROWTH_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  int run = open_run_file(dir.file("a.qdf").c_str());
  ASSERT_GE(run, 0);
  auto r = graph();
  // Names and runs are matched by position, so the run is given once for each name.
  ASSERT_EQ(prepare_graph_series(r.get(), current_model, {"rate", "stock"}, {run, run}, nullptr, true), 2);
  graph_output* g = graph_of(r.get());
  // The constant becomes two points, first and last time.
  EXPECT_EQ(xs(g->polylines[0]), (std::vector<int>{0, 10000}));
  // The stock keeps its own saved points, months 0 to 10, beside the two points of the constant.
  EXPECT_EQ(g->polylines[1].points, 11);
  EXPECT_EQ(g->x_min, 0);
  EXPECT_EQ(g->x_max, 10);
  EXPECT_EQ(g->x_divisions, 10);

  // A live series that names no variable: said at level 0, the graph goes on.
  auto live = graph();
  // Only the stock counts towards the result, since the unknown name yields no series.
  EXPECT_EQ(prepare_graph_series(live.get(), current_model, {"no such thing", "stock"}, {GRAPH_RUN_LIVE, run},
                                 nullptr, true),
            1);
  EXPECT_TRUE(shown_number(714));
}

// A dataset run's series is drawn at its own times, as a simulation run's.
TEST_F(GraphPrepareTest, ADatasetRunIsDrawn) {
  ASSERT_EQ(load(write_model("graph.qmf", settings_section(""), GROWTH_MODEL)), 1);
  allow_write_folder(dir.path());
  // The rows are five months apart, unlike the model's monthly saving, so a count of three shows
  // that the dataset's own times were used. The model is loaded but not simulated here.
  dir.write("in.dat", "stock\n0 10\n5 20\n10 30\n");
  ASSERT_EQ(run_command_text(("MENU>DAT2QDF|" + dir.file("in.dat") + "|" + dir.file("ds")).c_str()), 1)
      << shown_errors_text();
  int run = open_run_file(dir.file("ds.qdf").c_str());
  ASSERT_GE(run, 0);
  auto r = graph();
  ASSERT_EQ(prepare_graph_series(r.get(), current_model, {"stock"}, {run}, nullptr, true), 1) << shown_errors_text();
  graph_output* g = graph_of(r.get());
  ASSERT_EQ(g->polylines[0].points, 3);
  EXPECT_EQ(g->x_min, 0);
  EXPECT_EQ(g->x_max, 10);
  EXPECT_EQ(xs(g->polylines[0]), (std::vector<int>{0, 5000, 10000}));
}

// An x-y graph draws a series against the x variable's values at the same
// times: inflow against stock, a straight line rising over the stock's
// range.
TEST_F(GraphPrepareTest, AnXYGraphPairsTheSeriesWithTheXVariable) {
  ASSERT_EQ(load(write_model("graph.qmf", settings_section(""), GROWTH_MODEL)), 1);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  int run = open_run_file(dir.file("a.qdf").c_str());
  ASSERT_GE(run, 0);
  auto r = graph();
  graph_output* g = graph_of(r.get());
  // Both fields must be set before the preparation, which reads them to choose what the x axis
  // shows.
  g->xy_mode = true;
  g->x_variable = "stock";
  ASSERT_EQ(prepare_graph_series(r.get(), current_model, {"inflow"}, {run}, nullptr, true), 1) << shown_errors_text();
  const series_polyline& line = g->polylines[0];
  ASSERT_EQ(line.points, 11);
  // The stock runs from 10 to 10 x 1.5^10 = 576.7. The bounds are inequalities because rounding
  // may widen the range.
  EXPECT_LE(g->x_min, 10);
  EXPECT_GE(g->x_max, 576);
  // Starts at 1 because each point is compared with the one before. Inflow is half the stock and
  // both grow every month, so strict order holds even after rounding to plot units: the smallest
  // stock step, 10 to 15, is about 83 units on a range of 600.
  for (int k = 1; k < line.points; ++k) {
    EXPECT_GT(line.x[size_t(k)], line.x[size_t(k - 1)]) << k;
    EXPECT_LT(line.y[size_t(k)], line.y[size_t(k - 1)]) << k;  // screen y grows downwards
  }
}

}  // namespace
