// The control values a run starts from: a run whose times cannot be stepped
// through is refused before its first step with one message naming the
// cause, and writes no run file; times too large for TIME STEP only warn.
#include "engine/simulation/run_control.h"
#include "engine/simulation/sim_controls.h"
#include "engine/simulation/tests/sim_test_support.h"

namespace {

using ControlTest = SimTest;

struct control_case {
  const char* name;
  std::string controls;
  const char* message;  // the one message the refusal shows
};

const std::string STOCK = "stock = INTEG(1, 0) ~~|\n";

const control_case REFUSED[] = {
    // 1e39 is beyond the float range: an infinite FINAL TIME would never end.
    {"FinalTimeInfinite", control_text(0, 1e39, 1, 1), "FINAL TIME is not a number"},
    {"TimeStepInfinite", control_text(0, 10, 1e39, 1), "TIME STEP is not a number"},
    {"SaveperInfinite", control_text(0, 10, 1, 1e39), "SAVEPER is not a number"},
    {"TimeStepZero", control_text(0, 10, 0, 0), "TIME STEP must be greater than 0"},
    {"TimeStepNegative", control_text(0, 10, -1, 1), "TIME STEP must be greater than 0"},
    {"FinalBeforeInitial", control_text(10, 5, 1, 1), "The simulation was stopped by an error at time 10"},
    // More steps than a run file can count (and memory hold, saving each).
    {"TooManySteps", control_text(0, 1e30, 1, 1), "Make TIME STEP larger or the run shorter"},
};

class RefusedControlTest : public SimTest, public ::testing::WithParamInterface<control_case> {};

TEST_P(RefusedControlTest, IsRefusedWithOneMessageAndNoRunFile) {
  const control_case& c = GetParam();
  build(c.controls + STOCK);
  EXPECT_EQ(run(), 50);
  EXPECT_TRUE(shown(c.message)) << errors_text();
  // The cause comes first and alone: no internal message before it.
  ASSERT_FALSE(errors().empty());
  EXPECT_NE(errors()[0].find(c.message), std::string::npos) << errors_text();
  EXPECT_FALSE(shown("Internal error")) << errors_text();
  EXPECT_FALSE(run_file_exists());
  EXPECT_EQ(run_phase, 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, RefusedControlTest, ::testing::ValuesIn(REFUSED),
                         [](const ::testing::TestParamInfo<control_case>& info) { return info.param.name; });

TEST_F(ControlTest, AResumeWithoutAStoredStateIsRefused) {
  build(control_text(0, 10, 1, 1) + STOCK);
  options().resume = 1;
  EXPECT_EQ(run(), 50);
  EXPECT_TRUE(shown("Time is not a number")) << errors_text();
  EXPECT_EQ(run_phase, 0);
}

// Where floats are spaced wider than TIME STEP, steps are rounded away: the
// run goes on, warned once, with the time from which that happens.
TEST_F(ControlTest, TimeStepBelowTheResolutionOfTheTimesWarnsOnce) {
  build(control_text(16777200, 16777230, 1, 1) + STOCK);
  ASSERT_EQ(run(), 1) << errors_text();
  std::vector<std::string> shown_errors = errors();
  ASSERT_EQ(shown_errors.size(), 1u) << errors_text();
  EXPECT_NE(shown_errors[0].find("accuracy at time 1.67772e+07"), std::string::npos) << errors_text();
  EXPECT_TRUE(run_file_exists());
}

TEST_F(ControlTest, TimesWithinTheResolutionRunWithoutAWord) {
  build(control_text(16777000, 16777200, 1, 1) + STOCK);
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_EQ(time_resolution_limit(1.0f), 16777216.0);
  EXPECT_EQ(time_resolution_limit(0.125f), 2097152.0);
  EXPECT_EQ(time_resolution_limit(3.0f), 33554432.0);
}

}  // namespace

namespace {

// SAVEPER 0 turns saving off: the run is written without saved times, and
// its table is the header alone.
TEST_F(ControlTest, SaveperZeroWritesARunWhoseTableIsEmpty) {
  build(control_text(0, 5, 1, 0) + STOCK);
  ASSERT_EQ(run(), 1) << errors_text();
  delvo_test::scoped_current_directory here(folder.path());
  EXPECT_EQ(run_table_text("base"), "Time\n");
}

}  // namespace
