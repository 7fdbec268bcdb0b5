// Whole runs of small models: the values at every saving time in the run
// store and in the run file, the saving grid, the end of a run that does not
// fall on FINAL TIME, and a model left as it was.
#include "engine/simulation/tests/sim_test_support.h"

namespace {

using RunTest = SimTest;

// Euler with the engine's arithmetic: rates as floats, each value computed in
// double and stored as a float.
std::vector<float> euler_growth(float initial, float rate, float step, int steps_per_save, int saves) {
  std::vector<float> out{initial};
  float s = initial;
  for (int k = 0; k < saves; ++k) {
    for (int j = 0; j < steps_per_save; ++j) {
      float flow = rate * s;
      s = static_cast<float>(double(flow) * step + s);
    }
    out.push_back(s);
  }
  return out;
}

TEST_F(RunTest, OneStockSavesEverySaveperInStoreAndRunFile) {
  build(control_text(0, 10, 0.25, 1) + "stock = INTEG(flow, 1) ~~|\nflow = r * stock ~~|\nr = 0.1 ~~|\n");
  ASSERT_EQ(run({"stock", "flow", "r"}), 1) << errors_text();
  std::vector<float> expected = euler_growth(1, 0.1f, 0.25f, 4, 10);
  ASSERT_EQ(saved.time.size(), 11u);
  for (size_t k = 0; k < 11; ++k) {
    EXPECT_EQ(saved.time[k], float(k)) << k;
    EXPECT_FLOAT_EQ(saved.values[0][k], expected[k]) << "stock at " << k;
    EXPECT_FLOAT_EQ(saved.values[1][k], 0.1f * expected[k]) << "flow at " << k;
  }
  EXPECT_EQ(run_file_series("Time"), saved.time);
  EXPECT_EQ(run_file_series("stock"), saved.values[0]);
  EXPECT_EQ(run_file_series("flow"), saved.values[1]);
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_EQ(run_phase, 0);
}

struct grid_case {
  const char* name;
  double initial, final_time, step, saveper;
  std::vector<double> times;
};

const grid_case GRIDS[] = {
    {"SaveperEqualsStep", 0, 3, 1, 1, {0, 1, 2, 3}},
    // Tenths summed a thousand times would drift off the saving grid.
    {"TenthsOverLongRun", 0, 1000, 0.1, 100, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
    {"CoarseGridFromLaterStart", 2000, 2002, 0.0625, 0.5, {2000, 2000.5, 2001, 2001.5, 2002}},
    // FINAL TIME between steps: the run stops at the step within half a step.
    {"FinalBetweenStepsBelow", 0, 10, 3, 3, {0, 3, 6, 9}},
    {"FinalAtHalfStep", 0, 10, 4, 4, {0, 4, 8}},
    {"FinalBetweenThirds", 0, 1, 0.3, 0.3, {0, 0.3, 0.6, 0.9}},
    // SAVEPER not a multiple of TIME STEP: each save falls on the first step
    // that reaches the next saving time, counted from the last save.
    {"SaveperNotMultiple", 0, 6, 1, 1.5, {0, 2, 4, 6}},
};

class GridTest : public SimTest, public ::testing::WithParamInterface<grid_case> {};

TEST_P(GridTest, SavesFallOnTheGrid) {
  const grid_case& c = GetParam();
  build(control_text(c.initial, c.final_time, c.step, c.saveper) + "stock = INTEG(1, 0) ~~|\n");
  ASSERT_EQ(run({"stock"}), 1) << errors_text();
  ASSERT_EQ(saved.time.size(), c.times.size());
  for (size_t k = 0; k < c.times.size(); ++k) {
    EXPECT_FLOAT_EQ(saved.time[k], float(c.times[k])) << k;
    // The stock integrates 1, so it follows Time from the initial time.
    EXPECT_NEAR(saved.values[0][k], c.times[k] - c.initial, 1e-3 * (1 + c.times[k] - c.initial)) << k;
  }
  EXPECT_EQ(run_file_series("Time"), saved.time);
}

INSTANTIATE_TEST_SUITE_P(Grids, GridTest, ::testing::ValuesIn(GRIDS),
                         [](const ::testing::TestParamInfo<grid_case>& info) { return info.param.name; });

// The control values are numbers, so nothing saved differs from zero at the
// first saving time: a plain run, with nothing to say.
TEST_F(RunTest, ARunFromZeroWithNumbersForItsControlValuesShowsNoMessage) {
  build(control_text(0, 3, 1, 1) + "stock = INTEG(1, 0) ~~|\n");
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_EQ(delvo_test::shown_error_texts(0), std::vector<std::string>{});
  EXPECT_EQ(run_file_series("stock"), (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(RunTest, SaveperZeroKeepsOnlyWhatTheEndWrites) {
  build(control_text(0, 5, 1, 0) + "stock = INTEG(1, 0) ~~|\n");
  ASSERT_EQ(run({"stock"}), 1) << errors_text();
  EXPECT_TRUE(saved.time.empty());
}

TEST_F(RunTest, MissingControlVariableIsReportedAndNothingRuns) {
  build("FINAL TIME = 5 ~~|\nINITIAL TIME = 0 ~~|\nTIME STEP = 1 ~~|\nstock = INTEG(1, 0) ~~|\n");
  EXPECT_EQ(run(), 7);
  EXPECT_TRUE(shown("SAVEPER")) << errors_text();
  EXPECT_FALSE(run_file_exists());
  EXPECT_EQ(run_phase, 0);
}

TEST_F(RunTest, ModelKeepsItsValuesAndLookupsAfterARun) {
  build(control_text(0, 4, 1, 1) +
        "stock = INTEG(flow, 2) ~~|\nflow = tab(Time) ~~|\ntab((0,1),(2,3),(4,0)) ~~|\nk = 7 ~~|\n");
  model_parts* parts = model_parts_of(model);
  std::vector<float> values = parts->values;
  std::vector<uint8_t> lookups = parts->lookup_records;
  const handle_block lookup_block = lookup_value_block();
  ASSERT_EQ(run({"flow"}), 1) << errors_text();
  EXPECT_EQ(saved.values[0], (std::vector<float>{1, 2, 3, 1.5f, 0}));
  // Values compared bit for bit: NA stays NA.
  ASSERT_EQ(parts->values.size(), values.size());
  EXPECT_EQ(std::memcmp(parts->values.data(), values.data(), values.size() * sizeof(float)), 0);
  EXPECT_EQ(parts->lookup_records, lookups);
  EXPECT_EQ(lookup_value_block(), lookup_block);
}

}  // namespace

namespace {

TEST_F(RunTest, PreparedRunContinuesStepByStep) {
  build(control_text(0, 5, 1, 1) + "stock = INTEG(1, 0) ~~|\nx = 1 / (4 - Time) ~~|\n");
  delvo_test::scoped_current_directory here(folder.path());
  // Initial values only: the run stays prepared.
  ASSERT_EQ(simulate_setup_and_run(options(), 0, 1), 1) << errors_text();
  EXPECT_EQ(run_phase, 6);
  EXPECT_EQ(continue_time_loop(2), 1);
  EXPECT_EQ(sim_values[slot("stock")], 2);
  EXPECT_EQ(read_live_run_series(0, nullptr, 0, 0), 3);
  // The division by zero at time 4 ends the continuation, not the process.
  EXPECT_EQ(continue_time_loop(5), -1);
  EXPECT_EQ(sim_values[0], 4);
  EXPECT_FALSE(fault_trap_armed);
  end_run();
  EXPECT_EQ(run_phase, 0);
}

}  // namespace
