// Values of a loaded run by time: the nearer point or the interpolation
// between points, the tolerance at both ends, constants at any time, NA
// points dropped, and data points placed on an axis.
#include "engine/foundation/na_value.h"
#include "engine/foundation/current_model.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/run_file_test_support.h"

namespace {

class RunValuesTest : public RunFileTest {
 protected:
  // Saved times 0, 2, 4, 6 with stock 10, 20, 30, 40; late 0, 0, 7, 7.
  int write_run() {
    build();
    for (int i = 0; i < 4; ++i)
      save_at(2.0f * i, {{"stock", 10.0f * (i + 1)}, {"late", i >= 2 ? 7.0f : 0.0f}});
    EXPECT_EQ(finish("values"), 0);
    return open_run_file(path("values").c_str());
  }
};

struct at_time_case {
  const char* variable;
  float time;
  int mode;
  float expected;  // NA for a missing value
};

TEST_F(RunValuesTest, ValueAtATime) {
  int run = write_run();
  ASSERT_GE(run, 0);
  // The tolerance at the ends is (6 - 0) / (2 x 4) = 0.75.
  const at_time_case cases[] = {
      {"stock", 2, 0, 20},          // on a saved time
      {"stock", 3, 0, 30},          // halfway: the later point
      {"stock", 2.9f, 0, 20},       // nearer the earlier point
      {"stock", 3, 1, 25},          // interpolated
      {"stock", 2.5f, 1, 22.5f},
      {"stock", 6.7f, 0, 40},       // past the end within the tolerance
      {"stock", 6.8f, 1, na_value()},  // past the end beyond it
      {"stock", -0.7f, 0, 10},      // before the start within the tolerance
      {"stock", -0.8f, 0, na_value()},
      {"rate", 100, 0, 0.25f},      // a constant at any time
      {"late", 1, 1, 0},
  };
  for (const at_time_case& c : cases) {
    float result = -1;
    EXPECT_EQ(run_value_at_time(c.variable, nullptr, run, &result, &c.time, c.mode), 1) << c.variable << c.time;
    EXPECT_EQ(__builtin_bit_cast(uint32_t, result), __builtin_bit_cast(uint32_t, c.expected))
        << c.variable << " at " << c.time << " mode " << c.mode << ": " << result;
  }
  float result = -1;
  EXPECT_EQ(run_value_at_time("stock", nullptr, run, &result, nullptr, 0), 1);
  EXPECT_EQ(result, 40);
  EXPECT_EQ(run_value_at_time("no such thing", nullptr, run, &result, nullptr, 0), 0);
}

TEST_F(RunValuesTest, SeriesByNameWithTimesAndConstants) {
  int run = write_run();
  ASSERT_GE(run, 0);
  std::vector<float> values(8), times(8);
  double low = 0, high = 0;
  ASSERT_EQ(read_run_series("stock", nullptr, run, values.data(), times.data(), &low, &high, nullptr), 4);
  EXPECT_EQ(std::vector<float>(times.begin(), times.begin() + 4), (std::vector<float>{0, 2, 4, 6}));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 6);
  // A constant is one point at the first saved time.
  ASSERT_EQ(read_run_series("rate", "Time", run, values.data(), times.data(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(values[0], 0.25f);
  float constant = 0;
  EXPECT_EQ(read_run_constant("rate", run, &constant), 1);
  EXPECT_EQ(constant, 0.25f);
  EXPECT_EQ(read_run_constant("stock", run, &constant), 0);
  // An unknown time base gives nothing.
  EXPECT_EQ(read_run_series("stock", "Decade", run, values.data(), times.data(), nullptr, nullptr, nullptr), 0);
}

TEST_F(RunValuesTest, LookupPointsTextValuesAndTheNonZeroTest) {
  int run = write_run();
  ASSERT_GE(run, 0);
  std::vector<float> x(8), y(8);
  ASSERT_EQ(read_run_lookup_points("shape", run, x.data(), y.data()), 3);
  EXPECT_EQ(std::vector<float>(x.begin(), x.begin() + 3), (std::vector<float>{0, 5, 10}));
  EXPECT_EQ(std::vector<float>(y.begin(), y.begin() + 3), (std::vector<float>{0, 10, 0}));
  // A lookup has no series of its own: the points come instead.
  EXPECT_EQ(get_run_series("shape", nullptr, run, y.data(), x.data(), nullptr, nullptr, nullptr), 3);
  const char* text = read_run_text_value("label", run);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(read_run_text_value("stock", run), nullptr);
  EXPECT_EQ(run_variable_nonzero(run, "stock"), 1);
  EXPECT_EQ(run_variable_nonzero(run, "rate"), 1);
  EXPECT_EQ(run_variable_nonzero(run, "shape"), 0);
}

TEST_F(RunValuesTest, StateAtATimeTakesTheNearestSavedTime) {
  int run = write_run();
  ASSERT_GE(run, 0);
  std::vector<float> state(values.size(), -1.0f);
  ASSERT_GT(read_run_state_at_time(run, state.data(), 4.2, 1), 0);
  EXPECT_EQ(state[slot("stock")], 30);
  EXPECT_EQ(state[slot("late")], 7);
  EXPECT_EQ(state[slot("rate")], 0.25f);
  EXPECT_EQ(read_run_state_at_time(run, state.data(), 9.0, 1), 0);
}

struct mapping_case {
  const char* name;
  std::vector<float> times;
  std::vector<float> values;
  std::vector<float> kept_values;
  uint8_t bits;
};

TEST(MapDataToSaveTimes, PointsFallOnTheAxisWithinAThirdOfTheStep) {
  const float axis[] = {0, 1, 2, 3};
  const mapping_case cases[] = {
      {"exact", {0, 2}, {5, 6}, {5, 6}, 0b0101},
      {"within_tolerance", {0.3f, 2.9f}, {5, 6}, {5, 6}, 0b1001},
      // Two points a tenth of a step apart: the later one stays.
      {"close_points", {1.0f, 1.1f}, {5, 6}, {6}, 0b0010},
      // Beyond the last axis point there is no bit to set; nothing is written past the map.
      {"beyond_the_axis", {3, 9}, {5, 6}, {5}, 0b1000},
  };
  for (const mapping_case& c : cases) {
    std::vector<float> t = c.times, v = c.values;
    auto n = static_cast<int32_t>(t.size());
    uint8_t bitmap[2] = {0, 0};
    ASSERT_TRUE(map_data_to_save_times(t.data(), v.data(), &n, bitmap, axis, 4, 1.0f)) << c.name;
    v.resize(static_cast<size_t>(n));
    EXPECT_EQ(v, c.kept_values) << c.name;
    EXPECT_EQ(bitmap[0], c.bits) << c.name;
    EXPECT_EQ(bitmap[1], 0) << c.name;
  }
}

}  // namespace

namespace {

// A run's stored state goes into the working copies of the coming run, as
// a based run, a game's step back and a resumed game take it: its final
// values, or those at the nearest saved time; its lookups and texts.
class RunStateTest : public RunValuesTest {
 protected:
  void TearDown() override {
    current_model = 0;
    RunValuesTest::TearDown();
  }
};

TEST_F(RunStateTest, ABaseRunTakesTheStoredStateIntoTheCopies) {
  int run = write_run();
  ASSERT_GE(run, 0);
  current_model = model;
  const std::vector<float> finals = values;
  handle_block own_points = model_word_of(model, MDB_LOOKUP_POINTS);
  handle_block own_texts = model_word_of(model, MDB_TEXT_VALUES);
  ASSERT_TRUE(ensure_run_changes(0));
  EXPECT_EQ(load_base_run_into_changes(path("values").c_str(), double(na_value())), 1);
  // The stored lookups and texts go to the working copies only.
  EXPECT_EQ(model_word_of(model, MDB_LOOKUP_POINTS), own_points);
  EXPECT_EQ(model_word_of(model, MDB_TEXT_VALUES), own_texts);
  EXPECT_STREQ(working_text(0), "hello");
  ASSERT_GE(run_changes()->values.size(), finals.size());
  for (size_t s = 0; s < finals.size(); ++s) EXPECT_EQ(run_changes()->values[s], finals[s]) << "slot " << s;
  EXPECT_STREQ(read_run_text_value("label", run), "hello");

  ASSERT_EQ(load_base_run_into_changes(path("values").c_str(), 2.2), 1);
  EXPECT_EQ(run_changes()->values[size_t(slot("stock"))], 20);
  EXPECT_EQ(run_changes()->values[size_t(slot("rate"))], 0.25f);
  clear_shown_messages();
  EXPECT_EQ(load_base_run_into_changes(path("values").c_str(), 50.0), 0);
  EXPECT_TRUE(shown(MSG_RUN_BASE_TIME));
  clear_run_changes();
}

}  // namespace
