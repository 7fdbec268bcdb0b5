// Models that use the stateful functions, run over several steps of 1 by the
// segment runners with Euler integration, against values worked out by hand.
#include "engine/equations/builtin_run_state.h"
#include "engine/equations/function_state.h"
#include "engine/equations/ordering.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/tests/codegen_test_support.h"
#include "engine/foundation/na_value.h"

namespace {

// Builds small models from equation text, generates their code and runs them in Euler steps of 1,
// comparing named variables with expected series. A table supplies the models; start() computes
// the values at Time 0 and step() advances to the next Time. The order is fixed: begin the
// built-in run, generate the code, start, then step, since later stages use the arena and the
// bindings set up by the earlier ones.
struct expected_series {
  const char* variable;
  std::vector<float> values;  // at Time 0, 1, 2, ...
};

struct model_case {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* text;
  // Series may differ in length: the run lasts as long as the longest, and a shorter one is not
  // compared after its last value.
  std::vector<expected_series> expected;
};

// In DelayChain the input becomes 10 at Time 2. DELAY1 with a delay of 2 passes on half its
// content per step, so contents of 10, 15 and 17.5 give 5, 7.5 and 8.75 from Time 3. In
// SmoothedInput, SMOOTH over 4 closes a quarter of the gap: 2.5, then 2.5 + 7.5 / 4 = 4.375.
const model_case CASES[] = {
    {"DelayChain",
     "input = STEP(10, 2) ~~|\nfixed = DELAY FIXED(input, 3, 1) ~~|\nd1 = DELAY1(input, 2) ~~|\n"
     "d3 = DELAY3(input, 3) ~~|\nlate = DELAY CONSTANT(input, 2, 7) ~~|\n",
     {{"fixed", {1, 1, 1, 0, 0, 10, 10}},
      {"d1", {0, 0, 0, 5, 7.5f, 8.75f}},
      {"d3", {0, 0, 0, 0, 0, 10, 10}},
      {"late", {7, 7, 0, 0, 10, 10}}}},
    {"SmoothedInput",
     "input = STEP(10, 2) ~~|\nsm = SMOOTH(input, 4) ~~|\nsm3 = SMOOTH3I(input, 3, 5) ~~|\n"
     "twice = 2 * SMOOTH(input, 4) ~~|\ntr = TREND(10, 4, 0) ~~|\nfc = FORECAST(10, 4, 2) ~~|\n",
     {{"sm", {0, 0, 0, 2.5f, 4.375f, 5.78125f}},
      {"tr", {0, 0, 0}},
      {"fc", {10, 10, 10}},
      {"sm3", {5, 5, 5, 0, 0, 10}},
      {"twice", {0, 0, 0, 5, 8.75f}}}},
    {"QueueWithBatches",
     "profile( (0,1),(1,1) ) ~~|\narrivals = 5 ~~|\ndepartures = IF THEN ELSE(Time >= 3, 4, 0) ~~|\n"
     "stock = QUEUE FIFO(arrivals, departures, profile, 6, 2) ~~|\noldest = QUEUE AGE OLDEST(stock) ~~|\n"
     "young = QUEUE QUANTITY AGED(stock, 0, 1.5) ~~|\n",
     {{"stock", {6, 11, 16, 21, 22, 23}},
      {"oldest", {2, 3, 4, 5, 5, 5}},
      {"young", {3, 5, 5, 5, 5, 5}}}},
    {"PipelineAndVariableDelay",
     "input = STEP(4, 1) ~~|\npipe = DELAY PIPELINE(input, 2, 3, 1) ~~|\nvar = DELAY VARIABLE(input, 2, 5) ~~|\n",
     {{"pipe", {3, 3, 0, 4, 4}}, {"var", {5, 5, 0, 4, 4}}}},
    {"ValuedItems",
     "profile( (0,1),(1,1) ) ~~|\nvalues( (0,2),(1,2) ) ~~|\n"
     "items = QUEUE ATTRIBUTE(3, 1, 10, 0, profile, values, 4, 1, 2) ~~|\n"
     "lowest = QUEUE VALUE MIN(items) ~~|\ntransit = QUEUE AGE OLDEST(items) ~~|\n",
     {{"items", {4, 6, 8, 10}}, {"lowest", {2, 2, 2, 2}}, {"transit", {2, 3, 3, 4}}}},
    {"ProfileRelease",
     "p : p1, p2 ~~|\nshares[p] = 1, 1 ~~|\nstart[p] = 2, 4 ~~|\n"
     "out = RELEASE PROFILE(2, shares[p1], start[p1], 2, 0) ~~|\n",
     {{"out", {3, 6, 2, 2}}}},
    {"ProfileDelayInSteadyState",
     "profile( (0,1),(1,1) ) ~~|\nout = DELAY PROFILE(profile, 5, 2, 5, 0) ~~|\n",
     {{"out", {5, 5, 5, 5, 5}}}},
    {"RateOfReturn",
     "flow = IF THEN ELSE(Time = 1, 110, 0) ~~|\nirr = RATE OF RETURN(flow, 1, -100, 1) ~~|\n",
     {{"irr", {na_value(), 0.1f, 0.1f}}}},
    {"Conveyor",
     "profile( (0,1),(1,1) ) ~~|\ninput = STEP(10, 1) ~~|\nbelt = DELAY CONVEYOR(input, 4, 0, profile, 0, 4) ~~|\n",
     {{"belt", {0, 0, 0, 0, 0, 10, 10}}}},
    {"Releases",
     "filled = RELEASE BATCH(3, 10, 0, 0, 0, 0) ~~|\nnpv = DISCOUNTED SUM(100, 0.1, 1, 0, 0) ~~|\n"
     "half = DISCOUNTED SUM(100, 0.1, 1, 0, 0) / 2 ~~|\n",
     {{"filled", {0, 0, 0, 0, 10, 0}},
      {"npv", {100, float(100 + 100 / 1.1), float(100 + 100 / 1.1 + 100 / 1.21)}},
      {"half", {50, float((100 + 100 / 1.1) / 2)}}}},
};

class StateModelTest : public CodegenTest, public ::testing::WithParamInterface<model_case> {
 protected:
  void TearDown() override {
    // The model, clock and phase are globals that outlive the fixture, so they are put back here
    // for the next case.
    end_builtin_run();
    sim_model = 0;
    sim_set_clock(0, 1);
    run_phase = 0;
    CodegenTest::TearDown();
  }
  // Initial values at Time 0 with a step of 1.
  void start() {
    interp_arena = pool.view();
    sim_model = model;  // vector arguments read their shapes from the run's model
    levels = model_word_of(model, MDB_LEVEL_SLOTS);
    sim_set_clock(0, 1);
    // Slot 0 holds Time. With a rate of 1 it is integrated by the same loop as the other levels.
    pool.value_cell(0) = 0;
    pool.rate_cell(0) = 1;
    begin_builtin_run(0);
    exec_comp_init();
    exec_comp_aux();
  }
  // One Euler step: delays, rates, the levels, the records, the auxiliaries.
  void step() {
    // Delays and rates must see the values of the old Time, so both run before any level changes.
    exec_comp_delay();
    exec_comp_rate();
    for (uint32_t s = 0; s < levels; ++s) pool.value_cell(s) += pool.rate_cell(s) * sim_dt;
    // The clock follows the integrated Time cell, and must be set before the auxiliaries are
    // computed for the new Time.
    sim_set_clock(pool.value_cell(0), sim_dt);
    apply_function_states();
    exec_comp_aux();
  }
  uint32_t levels = 0;
};

TEST_P(StateModelTest, ValuesOverSeveralSteps) {
  const model_case& c = GetParam();
  build(c.text);
  // The verifier refuses code for families the run has not bound.
  begin_builtin_run(0);
  ASSERT_EQ(generate_model_code(model, 0, pool), 1) << all_errors();
  start();
  size_t steps = 0;
  for (const expected_series& e : c.expected) steps = std::max(steps, e.values.size());
  for (size_t t = 0; t < steps; ++t) {
    if (t > 0) step();
    for (const expected_series& e : c.expected) {
      if (t < e.values.size()) {
        EXPECT_FLOAT_EQ(cell(e.variable), e.values[t]) << e.variable << " at Time " << t;
      }
    }
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Models, StateModelTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<model_case>& info) { return info.param.name; });

}  // namespace
