// Faults during a run: the variable and time named, what was saved kept and
// written, the model left as it was, and the level-8 report made only after
// the run has ended.
#include "engine/foundation/na_value.h"
#include "engine/simulation/tests/sim_test_support.h"

namespace {

using FaultTest = SimTest;

// x divides by zero when Time reaches 5 and is finite before that. The lookup tab and the text
// label give the model lookup records and text values, so the tests can see whether a fault leaves
// those as they were too.
const char* const DIVIDING_MODEL =
    "stock = INTEG(x, 0) ~~|\nx = 1 / (5 - Time) ~~|\ntab((0,1),(10,2)) ~~|\ny = tab(Time) ~~|\n"
    "label :IS: 'unchanged' ~~|\n";

TEST_F(FaultTest, DivisionByZeroNamesTheVariableAndKeepsWhatWasSaved) {
  build(control_text(0, 10, 1, 1) + DIVIDING_MODEL);
  model_parts* parts = model_parts_of(model);
  // Copies, not references: the run works on the same model, so the state before it has to be held
  // apart to be compared afterwards. The text block is compared both by handle and by content.
  const std::vector<float> values = parts->values;
  const std::vector<uint8_t> lookups = parts->lookup_records;
  const handle_block texts = model_word_of(model, MDB_TEXT_VALUES);
  const std::string label = texts ? hblock_at(texts, parts->compile.text_slots.at(0)) : "";

  EXPECT_EQ(run({"x", "stock"}), 50);
  EXPECT_TRUE(shown("while computing x at time 5")) << errors_text();
  EXPECT_TRUE(shown("stopped by an error at time 5")) << errors_text();
  // Saved: times 0 to 4, then the state at the fault with x missing.
  EXPECT_EQ(saved.time, (std::vector<float>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(saved.values[0].size(), 6u);
  // At time 4, the last time before the fault, x = 1 / (5 - 4) = 1.
  EXPECT_FLOAT_EQ(saved.values[0][4], 1.0f);
  EXPECT_TRUE(is_na(saved.values[0][5]));
  EXPECT_EQ(run_file_series("Time"), saved.time);
  EXPECT_EQ(run_file_series("stock"), saved.values[1]);

  // The sizes must agree before the memcmp, which reads as many bytes as the earlier copy holds.
  ASSERT_EQ(parts->values.size(), values.size());
  EXPECT_EQ(std::memcmp(parts->values.data(), values.data(), values.size() * sizeof(float)), 0);
  EXPECT_EQ(parts->lookup_records, lookups);
  EXPECT_EQ(model_word_of(model, MDB_TEXT_VALUES), texts);
  if (texts) {
    EXPECT_EQ(std::string(hblock_at(texts, parts->compile.text_slots.at(0))), label);
  }
  EXPECT_EQ(run_phase, 0);
  EXPECT_FALSE(fault_trap_armed);
}

TEST_F(FaultTest, LevelEightReturnComesAfterTheRunIsWrittenAndEnded) {
  build(control_text(0, 10, 1, 1) + DIVIDING_MODEL);
  const std::vector<float> values = model_parts_of(model)->values;
  // The lambda drops the result of run, so what is tested is the level that
  // run_with_error_recovery returns. The checks below then look at the state left behind once
  // control is back here.
  int level = run_with_error_recovery([&] { run({"x"}); });
  EXPECT_EQ(level, LEVEL_RECOVER);
  EXPECT_EQ(run_phase, 0);
  EXPECT_EQ(sim_values, nullptr);
  EXPECT_EQ(run_file_series("Time"), (std::vector<float>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(std::memcmp(model_parts_of(model)->values.data(), values.data(), values.size() * sizeof(float)), 0);
  // The next run starts clean.
  options().run_name = "second";
  clear_shown_messages();
  // The model still divides by zero at time 5, so a second run that works normally ends in the
  // same 50, not in 1.
  EXPECT_EQ(run(), 50);
}

// The initial value of stock needs x, and x = 1 / Time has a zero divisor at time 0, so the fault
// comes before any step. It is told from a fault during the steps by a result below 0 instead of
// 50.
TEST_F(FaultTest, FaultInTheInitialValuesOfAnInitialOnlyRunIsNegative) {
  build(control_text(0, 10, 1, 1) + "stock = INTEG(0, x) ~~|\nx = 1 / Time ~~|\n");
  delvo_test::scoped_current_directory here(folder.path());
  EXPECT_LT(simulate_setup_and_run(options(), 0, 1), 0);
  EXPECT_TRUE(shown("while computing x at time 0")) << errors_text();
  EXPECT_TRUE(shown("stopped by an error at time 0")) << errors_text();
  EXPECT_EQ(run_phase, 0);
}

// One step takes wild from 3e+38 to 6e+38, beyond the largest float of about 3.4e+38. calm has a
// rate of 0 and is declared first, so the message has to pick out the level that overflowed.
TEST_F(FaultTest, OverflowInTheIntegrationNamesTheRunawayLevel) {
  build(control_text(0, 10, 1, 1) + "calm = INTEG(0, 1) ~~|\nwild = INTEG(3e+38, 3e+38) ~~|\n");
  EXPECT_EQ(run({"wild"}), 50);
  EXPECT_TRUE(shown("while integrating wild at time 1")) << errors_text();
  EXPECT_EQ(run_file_series("Time"), (std::vector<float>{0, 1}));
}

TEST_F(FaultTest, TimeStepNotAboveZeroAbandonsTheRun) {
  build(control_text(0, 10, 1, 1) + "stock = INTEG(1, 0) ~~|\n");
  // TIME STEP is a constant of the model; the run reads it from its copy.
  model_parts_of(model)->values.at(size_t(slot("TIME STEP"))) = 0;
  EXPECT_EQ(run(), 50);
  EXPECT_TRUE(shown("TIME STEP must be greater than 0")) << errors_text();
}

// Stop requests arrive through the window work of a status update.
struct stop_case {
  const char* name;
  int32_t request;
  int answer;  // to the question of request 1: 1 yes, 0 no, -1 cancel
  int result;
  std::vector<float> times;  // in the run file; empty: no run file
};

const stop_case STOPS[] = {
    {"AskAndGoOn", 1, -1, 1, {0, 1, 2, 3, 4, 5, 6}},
    {"AskAndKeep", 1, 1, 1, {0, 1, 2, 3}},
    {"AskAndDiscard", 1, 0, 50, {}},
    {"StopAndKeep", 2, 0, 1, {0, 1, 2, 3}},
    {"StopAndDiscard", 3, 0, 50, {}},
};

class StopTest : public SimTest, public ::testing::WithParamInterface<stop_case> {
 protected:
  // Static, so that the hook's lambda can read it without capturing anything; SetUp sets it anew
  // for each case.
  static inline int32_t request = 0;
  void SetUp() override {
    SimTest::SetUp();
    request = GetParam().request;
    sim_window_work = [] {
      // Time moves in steps of 1 from 0, so it equals 3 exactly and the comparison needs no
      // tolerance.
      if (run_phase == 6 && sim_values[0] == 3) stop_request = request;
    };
  }
};

TEST_P(StopTest, RequestAtTimeThree) {
  const stop_case& c = GetParam();
  build(control_text(0, 6, 1, 1) + "stock = INTEG(1, 0) ~~|\n");
  int asked = 0;
  question_responder = [&](const std::string&) {
    ++asked;
    return c.answer;
  };
  EXPECT_EQ(run(), c.result) << errors_text();
  // Only request 1 puts a question, and only once: after a cancel the run goes on to time 6
  // without asking again.
  EXPECT_EQ(asked, c.request == 1 ? 1 : 0);
  EXPECT_EQ(run_file_series("Time"), c.times);
  EXPECT_EQ(run_phase, 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, StopTest, ::testing::ValuesIn(STOPS),
                         [](const ::testing::TestParamInfo<stop_case>& info) { return info.param.name; });

// Request 2 keeps the run when it comes at time 3, but here, raised in phase 5 before any step, it
// gives 50 and leaves no run file.
TEST_F(SimTest, StopRequestPendingAtInitialTimeEndsTheRunBeforeItsFirstStep) {
  build(control_text(0, 6, 1, 1) + "stock = INTEG(1, 0) ~~|\n");
  sim_window_work = [] {
    if (run_phase == 5) stop_request = 2;
  };
  EXPECT_EQ(run(), 50);
  EXPECT_FALSE(run_file_exists());
}

}  // namespace
