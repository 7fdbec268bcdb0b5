// Function-state records: creation, advance and the turn into slot values,
// driven step by step as the integration step does.
#include <cmath>

#include "engine/equations/tests/state_test_support.h"

namespace {

// Runs function-state records without a compiled model. init_function_state creates a record at an
// index for a value slot and returns its first output, update_function_state feeds it the input of
// one step, and step_to moves the clock and turns the records into slot values. Within a step the
// update comes before step_to, because an input is dated by the clock at which it is fed. Tests
// that only look at the returned output or the record's queue set the clock themselves.
class FunctionStateTest : public StateRecordTest {
 protected:
  // One time step ending at `time`: the records become slot values.
  void step_to(float time) {
    sim_set_clock(time, sim_dt);
    apply_function_states();
  }
};

TEST_F(FunctionStateTest, CascadeOrderShrinksToTheTimeStep) {
  EXPECT_EQ(init_function_state(135, 0, 1, 0, 5, 3), 5);
  // A delay of 2 steps has room for two stages of one step each, so the order of 3 given at
  // creation cannot stand. Input and content are both 5, so the output stays 5 through the change.
  EXPECT_EQ(update_function_state(0, 5, 2, 0, 0), 5);
  EXPECT_EQ(state_record(0)->length, 2);
  EXPECT_TRUE(shown("reduced to 2")) << testing::PrintToString(messages());
  clear_shown_messages();
  // The messages were cleared just before, so one found after this second update would be a
  // repeated report.
  update_function_state(0, 5, 2, 0, 0);
  EXPECT_TRUE(messages().empty()) << "reported once";
}

// Going from 3 stages to 2, each new stage spans 1.5 old ones. Material adds up: 1 + 2/2 = 2 and
// 2/2 + 3 = 4. Values are averaged: (1 + 2/2) / 1.5 = 4/3 and (2/2 + 3) / 1.5 = 8/3. The fields
// hold the state one step later, when the first stage has emptied because nothing flowed in.
struct remap_case {
  int code;
  float c;
  float stage0, stage1, out;
};

// Stages (1, 2, 3) of a started order-3 cascade whose delay falls to 2 steps:
// material contents split by overlap ((2, 4), 6 in all), values averaged
// ((4/3, 8/3)); then one step with no input.
const remap_case REMAP[] = {
    {135, 3, 0, 3, 3},
    {145, 3, float(4.0 / 3 - 4.0 / 3), float(8.0 / 3 + (4.0 / 3 - 8.0 / 3)), float(8.0 / 3 + (4.0 / 3 - 8.0 / 3))},
};

TEST_F(FunctionStateTest, StartedCascadeKeepsItsContentWhenTheOrderShrinks) {
  for (const remap_case& c : REMAP) {
    init_function_state(c.code, 0, 1, 0, 0, 3);
    function_state* r = state_record(0);
    // Set by hand so that the record counts as one already running, whose stages must be carried
    // over when the order shrinks.
    r->started = 1;
    r->queue[0].value = 1;
    r->queue[1].value = 2;
    r->queue[2].value = 3;
    r->c = c.c;
    EXPECT_FLOAT_EQ(float(update_function_state(0, 0, 2, 0, 0)), c.out) << c.code;
    EXPECT_FLOAT_EQ(r->queue[0].value, c.stage0) << c.code;
    EXPECT_FLOAT_EQ(r->queue[1].value, c.stage1) << c.code;
  }
}

struct cascade_case {
  const char* name;
  int code;
  double initial, order, input, delay;
  std::vector<float> outputs;
};

// Smooth closes a quarter of the gap in each step: 0 + 10/4 = 2.5, then 2.5 + 7.5/4 = 4.375, then
// 4.375 + 5.625/4 = 5.78125. Delay3 has three stages of one step each, so the input of 3 first
// comes out in the third step. In the steady state inflow equals outflow and the output stays at
// 4.
const cascade_case CASCADES[] = {
    {"Smooth", 145, 0, 1, 10, 4, {2.5f, 4.375f, 5.78125f}},
    {"Delay3", 135, 0, 3, 3, 3, {0, 0, 3, 3}},
    {"Delay1InSteadyState", 135, 4, 1, 4, 2, {4, 4}},
};

TEST_F(FunctionStateTest, CascadesAdvanceStageByStage) {
  for (const cascade_case& c : CASCADES) {
    // Each case creates its record at index 0 again, so nothing of the case before may carry over.
    init_function_state(c.code, 0, 1, 0, c.initial, c.order);
    for (size_t i = 0; i < c.outputs.size(); ++i)
      EXPECT_FLOAT_EQ(float(update_function_state(0, c.input, c.delay, 0, 0)), c.outputs[i]) << c.name << " " << i;
  }
}

TEST_F(FunctionStateTest, BatchReleaseFormsItsBatchAndDeliversItOnce) {
  EXPECT_EQ(init_function_state(157, 0, 2, 0, 0, 0), 0);
  // With 3 coming in per step and a batch size of 10, the content reaches 12 in the fourth step. A
  // batch of 10 leaves and 2 stay behind, and the slot goes back to 0 in the next step.
  const float expected[] = {0, 0, 0, 10, 0, 0};
  for (int k = 0; k < 6; ++k) {
    update_function_state(0, 3, 10, 0, 0);
    step_to(float(k + 1));
    EXPECT_EQ(value(2), expected[k]) << "step " << k + 1;
  }
  EXPECT_EQ(state_record(0)->b, 8) << "2 kept from the batch, then 6 more";
}

TEST_F(FunctionStateTest, BatchReleaseCreatedWithAPendingBatch) {
  EXPECT_EQ(init_function_state(157, 0, 2, 3, 7, 1), 0) << "due at 3";
  EXPECT_EQ(init_function_state(157, 1, 3, 0, 8, 1), 8) << "already due: delivered as a rate now";
  step_to(1);
  EXPECT_EQ(value(2), 0);
  // The clock jumps from 1 to 3, the due time of the pending batch, and the batch must be gone
  // again one step later.
  step_to(3);
  EXPECT_EQ(value(2), 7);
  step_to(4);
  EXPECT_EQ(value(2), 0);
}

struct shorten_case {
  int code;
  std::vector<state_entry> queue;
};

// Inputs 1 and 2 due at 5 and 6, then 3 due at 3 after the delay shortened.
const shorten_case SHORTENED[] = {
    {STATE_INFORMATION_DELAY, {{3, 3}}},
    {131, {{3, 3}}},
    {130, {{3, 3}, {5, 1}, {6, 2}}},
    {STATE_MATERIAL_DELAY, {{3, 3}, {5, 1}, {6, 2}}},
};

TEST_F(FunctionStateTest, ShortenedDelayDropsLaterInformationButKeepsMaterial) {
  for (const shorten_case& c : SHORTENED) {
    init_function_state(c.code, 0, 1, 1, 0, 0);
    // An input fed at time k falls due at k plus its delay: 0 + 5 = 5, 1 + 5 = 6 and 2 + 1 = 3.
    // The third one thus overtakes the first two and has to go in front of them, as the queue is
    // kept in order of due time.
    const float delays[] = {5, 5, 1};
    for (int k = 0; k < 3; ++k) {
      sim_set_clock(float(k), 1);
      update_function_state(0, k + 1, 0, delays[k], 0);
    }
    const function_state* r = state_record(0);
    ASSERT_EQ(size_t(r->length), c.queue.size()) << c.code;
    for (size_t i = 0; i < c.queue.size(); ++i) {
      EXPECT_EQ(r->queue[i].time, c.queue[i].time) << c.code << " entry " << i;
      EXPECT_EQ(r->queue[i].value, c.queue[i].value) << c.code << " entry " << i;
    }
  }
}

TEST_F(FunctionStateTest, MaterialDelayCarriesItsInflowWhateverTheStep) {
  // DELAY MATERIAL of a constant inflow of 1 with a delay of 1 and a step of
  // 0.25: the outflow is 1 once the first inflow arrives, its initial
  // value 2 before.
  sim_set_clock(0, 0.25f);
  init_function_state(STATE_MATERIAL_DELAY, 0, 1, 1, 2, 0);
  for (int k = 0; k < 8; ++k) {
    update_function_state(0, 1, 0, 1, 0);
    step_to(0.25f * float(k + 1));
    // The input fed at time 0 is due at 1, which step_to reaches at k = 3. An inflow of 1 over a
    // step of 0.25 is a quantity of 0.25, so the slot has to show it as a rate again, 0.25 / 0.25
    // = 1.
    EXPECT_EQ(value(1), k < 3 ? 2 : 1) << "step " << k + 1;
  }
}

struct constrained_case {
  float input, output;
};

const constrained_case CONSTRAINED[] = {{7.3f, 7.6f}, {11.2f, 10}, {-4, 0}, {3.1f, 3}};

TEST_F(FunctionStateTest, ConstrainedLevelIsHeldCutAndDrawnToItsTarget) {
  EXPECT_EQ(init_simple_function_state(STATE_CONSTRAINED, 0, 1, 7.3, 0, 10, 0.5, 7.6, 0.2), 7.3);
  for (const constrained_case& c : CONSTRAINED) {
    // This record works on what its slot already holds, so the input is written there and no
    // update call is made. 11.2 is cut to the upper bound 10, -4 is raised to 0 and 7.3 goes to
    // the target 7.6.
    value(1) = c.input;
    apply_function_states();
    EXPECT_EQ(value(1), c.output) << c.input;
  }
}

TEST_F(FunctionStateTest, FixedDelayGivesItsInitialValueUntilTheFirstInputArrives) {
  init_function_state(STATE_FIXED_DELAY, 0, 1, 2, 9, 0);
  // With a delay of 2 the input fed at time 0 arrives at 2, so only the first step still shows the
  // initial 9. The delay is given at creation; the updates pass 0 for it.
  const float expected[] = {9, 1, 2, 3};
  for (int k = 0; k < 4; ++k) {
    update_function_state(0, k + 1, 0, 0, 0);
    step_to(float(k + 1));
    EXPECT_EQ(value(1), expected[k]) << "step " << k + 1;
  }
}

TEST_F(FunctionStateTest, DiscountedSumDiscountsEachPeriod) {
  EXPECT_EQ(init_function_state(162, 0, 1, 1, 0, 0), 0);
  // At a rate of 0.1 each flow is worth 100 at the start: 110 / 1.1 and 121 / 1.21. The sum
  // therefore grows by 100 per step.
  const double flows[] = {100, 110, 121};
  for (int k = 0; k < 3; ++k) {
    sim_set_clock(float(k), 1);
    EXPECT_NEAR(update_function_state(0, flows[k], 0.1, 0, 0), 100.0 * (k + 1), 1e-3) << k;
  }
}

TEST_F(FunctionStateTest, RateOfReturnOfAnInvestment) {
  // A rate of return needs flows of both signs, so a single payment of -100 gives NA. Once 110
  // comes back after one period, -100 + 110 / 1.1 = 0 and the rate is 0.1.
  EXPECT_TRUE(is_na(float(init_function_state(159, 0, 3, 1, -100, 1))));
  value(3) = na_value();
  sim_set_clock(1, 1);
  EXPECT_NEAR(update_function_state(0, 110, 0, 0, 0), 0.1, 1e-4);
  EXPECT_TRUE(is_na(float(init_function_state(159, 1, 4, 1, 100, 1)))) << "all positive";
  EXPECT_TRUE(is_na(float(update_function_state(1, 110, 0, 0, 0))));
}

TEST_F(FunctionStateTest, EvenReleaseReleasesItsInitialQuantities) {
  // Duration 4 in periods of 1: quantities (1.5, 1, 0.5, 0) for an outflow
  // of 2.
  EXPECT_EQ(init_function_state(161, 0, 1, 4, 2, 1), 2);
  // A steady input of 2 is released as 0.5 in each of 4 periods. The three earlier inputs still
  // owe 3 * 0.5 = 1.5 in the first period, then 1, then 0.5. The 2 returned at creation is that
  // 1.5 plus 0.5 from the current input.
  const float expected[] = {1.5f, 1, 0.5f, 0, 0};
  for (int k = 0; k < 5; ++k) {
    sim_set_clock(float(k), 1);
    EXPECT_FLOAT_EQ(float(update_function_state(0, 0, 0, 0, 0)), expected[k]) << "step " << k;
  }
}

TEST_F(FunctionStateTest, EvenReleaseSpreadsItsInput) {
  init_function_state(161, 0, 1, 2, 0, 1);
  // The input of 4 is spread over two periods, and its first half goes out in the very step it
  // comes in.
  const float inputs[] = {4, 0, 0}, expected[] = {2, 2, 0};
  for (int k = 0; k < 3; ++k) {
    sim_set_clock(float(k), 1);
    EXPECT_FLOAT_EQ(float(update_function_state(0, inputs[k], 0, 0, 0)), expected[k]) << "step " << k;
  }
}

// A vector of `n` elements over `cells`, claiming `length` in its dimension.
vector_arg vector_over(float* cells, uint32_t n, uint32_t length) {
  // The element count and the size of the dimension are set apart, so a test can build a vector
  // whose shape does not match its cells. The result points into the caller's array, which has to
  // outlive it.
  vector_arg v;
  v.first = v.base = cells;
  v.element_count = n;
  v.dimensions = 1;
  v.sizes[0] = length;
  return v;
}

TEST_F(FunctionStateTest, ReleaseProfileOfNothingSharesEqually) {
  // A profile that sums to 0 cannot be scaled to shares, since that would divide by 0. Each part
  // gets 1/2 instead, and the first quantity goes out at a rate of 2 / 0.5 = 4.
  float profile[] = {0, 0}, quantities[] = {2, 4};
  vector_arg p = vector_over(profile, 2, 2), q = vector_over(quantities, 2, 2);
  state_pointers pointers;
  pointers.vector1 = &p;
  pointers.vector2 = &q;
  // Period 2 in two parts of 1: the first part's 2 go out now, at the rate
  // of an input that would keep half of it.
  EXPECT_DOUBLE_EQ(init_function_state(160, 0, 1, 2, 0, 0, pointers), 4);
  EXPECT_TRUE(shown("equal shares")) << testing::PrintToString(messages());
  EXPECT_EQ(state_record(0)->queue[1].time, 0.5f);
  EXPECT_EQ(state_record(0)->queue[1].value, 4);
  EXPECT_TRUE(is_na(state_record(0)->c));
}

TEST_F(FunctionStateTest, ReleaseQuantitiesThatDoNotFitAreLeftAtZero) {
  float profile[] = {1, 3}, quantities[] = {2, 4};
  vector_arg p = vector_over(profile, 2, 2), q = vector_over(quantities, 2, 4);
  state_pointers pointers;
  pointers.vector1 = &p;
  pointers.vector2 = &q;
  init_function_state(135, 0, 1, 0, 0, 5);  // a larger record at the same index is reused
  EXPECT_DOUBLE_EQ(init_function_state(160, 0, 1, 2, 0, 0, pointers), 0);
  EXPECT_EQ(state_record(0)->length, 2);
  // The record made for order 5 is kept with its capacity, while the length follows the two parts
  // of the new profile.
  EXPECT_EQ(state_record(0)->capacity, 5);
  EXPECT_TRUE(shown("do not fit")) << testing::PrintToString(messages());
  // The shares are still worked out from the profile, 1 / (1 + 3) = 0.25; it is the quantities
  // that are dropped.
  EXPECT_EQ(state_record(0)->queue[0].time, 0.25f);
  EXPECT_EQ(state_record(0)->queue[0].value, 0);
}

TEST_F(FunctionStateTest, BadOrdersAndIndices) {
  EXPECT_EQ(init_function_state(135, 0, 1, 0, 2, -3), 2);
  EXPECT_EQ(state_record(0)->length, 1) << "a negative order is 1";
  // Every comparison with NaN is false, so a plain test for an order below 1 would let it through.
  EXPECT_EQ(init_function_state(145, 1, 1, 0, 2, std::nan("")), 2);
  EXPECT_EQ(state_record(1)->length, 1) << "an order that is no number is 1";
  // An order that is too large is refused instead of being cut to the limit: the result is NA and
  // no record is left at the index.
  EXPECT_TRUE(is_na(float(init_function_state(135, 2, 1, 0, 2, 1e9))));
  EXPECT_TRUE(shown("32000")) << testing::PrintToString(messages());
  EXPECT_EQ(state_record(2), nullptr);
  clear_shown_messages();
  // Updating an index without a record gives 0 and a message.
  EXPECT_EQ(update_function_state(3, 1, 1, 0, 0), 0);
  EXPECT_TRUE(shown("SPL1144"));
  EXPECT_TRUE(is_na(float(init_function_state(130, 99, 1, 0, 2, 0)))) << "outside the table";
}

TEST_F(FunctionStateTest, QueueGrowthIsReportedAndBounded) {
  function_state* r = make_state_record(0, 130, 1, 5);
  // The queue starts with room for 5 entries and has to grow many times. The test goes on using r,
  // so growth must leave the record itself where it is.
  for (int32_t i = 0; i < STATE_QUEUE_WARNING; ++i) ASSERT_TRUE(grow_state_queue(r, r->length, float(i)));
  EXPECT_TRUE(messages().empty());
  ASSERT_TRUE(grow_state_queue(r, r->length, 0));
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_TRUE(shown("5000"));
  while (r->length < STATE_QUEUE_LIMIT) ASSERT_TRUE(grow_state_queue(r, r->length, 0));
  // At the limit the call fails and the length stays as it was, so the caller has to check the
  // result.
  EXPECT_FALSE(grow_state_queue(r, r->length, 0));
  EXPECT_EQ(r->length, STATE_QUEUE_LIMIT);
  EXPECT_TRUE(shown("32000"));
}

TEST_F(FunctionStateTest, KeptStatesSurviveTheirBytes) {
  init_function_state(135, 0, 1, 0, 5, 3);
  update_function_state(0, 7, 3, 0, 0);
  init_simple_function_state(STATE_CONSTRAINED, 3, 2, 1, 0, 10, 0.5, 7.6, 0.2);
  keep_function_states();
  std::vector<uint8_t> bytes = encode_kept_function_states();
  // Bytes that are one short, or that were written for another number of records, must be turned
  // down as a whole.
  EXPECT_FALSE(decode_kept_function_states(bytes.data(), bytes.size() - 1, 8)) << "cut short";
  EXPECT_FALSE(decode_kept_function_states(bytes.data(), bytes.size(), 7)) << "another count";
  // Both the kept copies and the live records are cleared, so whatever is found below can only
  // have come from the bytes.
  drop_kept_function_states();
  reset_function_states();
  ASSERT_TRUE(decode_kept_function_states(bytes.data(), bytes.size(), 8));
  EXPECT_EQ(load_function_states(-1), 1);
  const function_state* r = state_record(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->length, 3);
  EXPECT_EQ(r->started, 1);
  // The first stage started at 5 and took in 7 while 5 moved on: with a delay of 3 over three
  // stages, each lasts one step, so it holds 5 + (7 - 5) / 1 = 7.
  EXPECT_FLOAT_EQ(r->queue[0].value, 5 + 2 / 1.0f);
  const function_state* c = state_record(3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->queue[0].time, 7.6f);
  // Indices that had no record when the states were kept stay empty after loading.
  EXPECT_EQ(state_record(1), nullptr);
  EXPECT_EQ(load_function_states(0), 0) << "no run files to read from";
}

}  // namespace
