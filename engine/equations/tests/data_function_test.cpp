// Queries on the points of data variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/data_function.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/data_variables.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/tests/na_constant.h"

namespace {

// Sets up a small table of data points in the engine's global data axis and queries it for values
// near a time, neighbouring points, first and last times, counts and range statistics. The fixture
// fills the axis before it adds the variable, then sets the clock; TearDown undoes this because
// the state outlives a test. The last test needs none of it and checks the float sort alone.
constexpr int32_t D = 7, OTHER = 8;

// Data times 0 to 5, a time step of 0.5 and the points (1, 10), (3, 30),
// (4, 40) on slot D.
class DataFunctions : public testing::Test {
 protected:
  void SetUp() override {
    const float axis[] = {0, 1, 2, 3, 4, 5};
    add_data_times(axis, 6);
    data_axis.smallest_interval = 1;
    const float times[] = {1, 3, 4}, values[] = {10, 30, 40};
    add_data_variable(D, times, values, 3, DATA_MODE_INTERPOLATE);
    sim_set_clock(0, 0.5f);
  }
  void TearDown() override {
    free_data_variables();
    sim_set_clock(0, 1);
  }
};

TEST_F(DataFunctions, TheExampleTable) {
  // The point times 1, 3 and 4 are already on the axis, so adding the variable leaves its six
  // times as they were.
  ASSERT_EQ(data_axis.times.size(), 6u);
  // Interpolation at 2 gives 10 + (30 - 10) * (2 - 1) / (3 - 1) = 20. From 0.5 to 3.5 the values
  // are 10 and 30 with mean 20, and the deviation divides by the count: sqrt((100 + 100) / 2) =
  // 10. Dividing by the count less one would give 14.14.
  struct {
    const char* what;
    double got, expected;
  } cases[] = {
      {"value at 3", data_value_at_time(D, 3), 30},
      {"value at 2", data_value_at_time(D, 2), NA},
      {"value at 0.9", data_value_at_time(D, 0.9), 10},
      {"value at 1.2", data_value_at_time(D, 1.2), 10},
      {"value at NA", data_value_at_time(D, NA), 10},
      {"step after 2", data_value_step(D, 2, 1), 30},
      {"step before 2", data_value_step(D, 2, -1), 10},
      {"step at 2 interpolated", data_value_step(D, 2, 0), 20},
      {"step at NA", data_value_step(D, NA, 0), 10},
      {"step before the first point", data_value_step(D, 0, -1), 10},
      {"step after the last point", data_value_step(D, 5, 1), 40},
      {"first time", data_first_time(D), 1},
      {"last time", data_last_time(D), 4},
      {"count", data_point_count(D), 3},
      {"minimum", data_stat_in_range(163, D, 0.5, 3.5), 10},
      {"maximum", data_stat_in_range(164, D, 0.5, 3.5), 30},
      {"mean", data_stat_in_range(165, D, 0.5, 3.5), 20},
      {"standard deviation", data_stat_in_range(166, D, 0.5, 3.5), 10},
      {"median", data_stat_in_range(180, D, 0.5, 3.5), 20},
      {"ends exchanged", data_stat_in_range(165, D, 3.5, 0.5), 20},
      {"mean over all", data_stat_in_range(165, D, 0, 5), 80.0 / 3},
      {"median over all", data_stat_in_range(180, D, 0, 5), 30},
      {"from NA", data_stat_in_range(164, D, NA, 3.2), 30},
      // NA is below every time, so the exchange makes it the open start.
      {"to NA", data_stat_in_range(163, D, 2, NA), 10},
      {"no point in range", data_stat_in_range(165, D, 1.5, 2.5), NA},
      {"range after the points", data_stat_in_range(165, D, 4.5, 9), NA},
      {"deviation of one point", data_stat_in_range(166, D, 3, 3), NA},
      {"unknown statistic", data_stat_in_range(167, D, 0, 5), NA},
  };
  // Cases that expect NA pass here only because NA is an ordinary number equal to itself; a NaN
  // would fail the comparison.
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-12) << c.what;
}

TEST_F(DataFunctions, AVariableWithoutDataRecordIsNotData) {
  EXPECT_EQ(data_value_at_time(OTHER, 3), NA);
  EXPECT_EQ(data_value_step(OTHER, 3, 0), NA);
  EXPECT_EQ(data_first_time(OTHER), NA);
  EXPECT_EQ(data_last_time(OTHER), NA);
  // The count is the one query that answers 0 instead of NA when there is no data.
  EXPECT_EQ(data_point_count(OTHER), 0);
  for (int code : {163, 164, 165, 166, 180}) EXPECT_EQ(data_stat_in_range(code, OTHER, 0, 5), NA) << code;
}

TEST_F(DataFunctions, DeviationOfEqualValuesIsZeroNeverNaN) {
  // 38 equal values whose mean of squares rounds below the square of their
  // mean: the variance comes out a little below 0.
  std::vector<float> times, values;
  for (int i = 0; i < 38; ++i) {
    times.push_back(float(i));
    values.push_back(-3.760889768600464f);
  }
  add_data_variable(OTHER, times.data(), values.data(), 38, DATA_MODE_INTERPOLATE);
  ASSERT_EQ(data_point_count(OTHER), 38);
  // The square root of a variance slightly below 0 would be NaN, so the result has to be held at
  // exactly 0.
  EXPECT_EQ(data_stat_in_range(166, OTHER, 0, 37), 0);
}

TEST(SortFloats, ShellSortAscending) {
  std::vector<std::vector<float>> cases = {{}, {1}, {3, 1, 2}, {5, -1, 5, 0, 2.5f, -7, 5}, {2, 2, 1, 1}};
  for (std::vector<float> c : cases) {
    std::vector<float> expected = c;
    std::sort(expected.begin(), expected.end());
    // The sort works in place, so the loop takes each case by value. The empty case passes a count
    // of 0 with a data pointer that may be null.
    sort_floats(c.data(), int32_t(c.size()));
    EXPECT_EQ(c, expected);
  }
}

}  // namespace
