// Bar heights, sorted bars, histograms and the rescaling of live bars.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/bar_graph_scale.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"

namespace {

class BarGraphScaleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(lang_file_load(0, nullptr), 1); }
  void TearDown() override {
    scratch_release_all();
    lang_file_load(1, nullptr);
  }
};

TEST_F(BarGraphScaleTest, ValueRangesOfBars) {
  const float na = na_value();
  struct range_case {
    std::vector<float> values;
    double min, max;  // given; BAR_RANGE_UNSET pairs for none
    uint8_t autoscale;
    double want_min, want_max;
  } cases[] = {
      {{-3, -1, na}, BAR_RANGE_UNSET, -BAR_RANGE_UNSET, 0, -3, 0},  // all negative: the axis ends at 0
      {{2, 12}, 0, 10, 0, 0, 10},                                   // a fixed range stays
      {{na, na}, BAR_RANGE_UNSET, -BAR_RANGE_UNSET, 0, 0, 0},       // nothing to show
  };
  for (const range_case& c : cases) {
    double min = c.min, max = c.max;
    uint8_t autoscale = c.autoscale;
    bar_value_range(c.values.data(), c.values.size(), &min, &max, &autoscale);
    EXPECT_LE(min, c.want_min) << c.values.size();
    EXPECT_EQ(max, c.want_max) << c.values.size();
  }
  // Autoscale widens a fixed range that the data leave, to round ends.
  std::vector<float> values = {1, 37};
  double min = 0, max = 10;
  uint8_t autoscale = 1;
  bar_value_range(values.data(), values.size(), &min, &max, &autoscale);
  EXPECT_LE(min, 1);
  EXPECT_GE(max, 37);
  EXPECT_EQ(max, double(int(max))) << "rounded";

  struct scale_case {
    float value;
    int16_t scaled;
  } scales[] = {{na, BAR_MISSING}, {-1, 0}, {0, 0}, {2.5f, 2500}, {10, 10000}, {11, 10000}};
  for (const scale_case& s : scales) EXPECT_EQ(scale_bar_value(s.value, 0, 10), s.scaled) << s.value;
  EXPECT_EQ(scale_bar_value(3, 3, 3), 0) << "an empty range scales by 1";
}

TEST_F(BarGraphScaleTest, SortedOrder) {
  const std::vector<float> keys = {3, na_value(), 5, 1};
  std::vector<int> order;
  sort_bar_order(keys.data(), int(keys.size()), 0, &order);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2})) << "a missing value is the smallest";
  sort_bar_order(keys.data(), int(keys.size()), 1, &order);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));
}

TEST_F(BarGraphScaleTest, LiveRescaleKeepsEveryBarAtItsValue) {
  // Stored in 0..10: 5, 0 and a missing bar. The range moves to -10..10.
  std::vector<int16_t> bars = {5000, 0, BAR_MISSING, 10000};
  rescale_stored_bars(bars.data(), bars.size(), 0, 10, -10, 10);
  EXPECT_EQ(bars, (std::vector<int16_t>{7500, 5000, BAR_MISSING, 10000}));
  // Only the top moves: the heights shrink by the span ratio.
  bars = {5000, 10000};
  rescale_stored_bars(bars.data(), bars.size(), 0, 10, 0, 20);
  EXPECT_EQ(bars, (std::vector<int16_t>{2500, 5000}));
}

TEST_F(BarGraphScaleTest, Histograms) {
  histogram_options options;
  histogram_result h = make_histogram({{0, 1, 2, 3, 4, 5, 6, 7}}, options, "Value");
  EXPECT_DOUBLE_EQ(h.min, 0);
  EXPECT_DOUBLE_EQ(h.max, 7.5);
  ASSERT_EQ(h.labels.size(), 11u);
  EXPECT_EQ(h.labels[0], "0-0.75");
  EXPECT_EQ(h.labels[9], "6.75-7.5");
  EXPECT_EQ(h.labels[10], "Value");
  EXPECT_EQ(h.heights, (std::vector<double>{1, 1, 1, 1, 0, 1, 1, 1, 0, 1}));
  EXPECT_FALSE(h.underflow || h.overflow);

  // A fixed range: values outside fall into the outer bins.
  options.value_min = 2;
  options.value_max = 5;
  options.bins = 3;
  h = make_histogram({{0, 1, 3, 9}, {2, 5}}, options, "");
  ASSERT_EQ(h.labels.size(), 6u);
  EXPECT_EQ(h.labels.front(), "<2");
  EXPECT_EQ(h.labels[4], ">5");
  // Groups with the runs inner: "<2", three bins, ">5".
  EXPECT_EQ(h.heights, (std::vector<double>{2, 0, 1, 1, 0, 0, 0, 1, 1, 0}));
  options.no_outer_bins = true;
  h = make_histogram({{0, 1, 3, 9}}, options, "");
  EXPECT_EQ(h.labels.size(), 4u);
  EXPECT_EQ(h.heights, (std::vector<double>{1, 0, 0}));

  // A cumulative fraction histogram ends at 1, the top of its axis.
  histogram_options cumulative;
  cumulative.fractions = cumulative.cumulative = true;
  h = make_histogram({{1, 2, 2, 3, 8}, {4, 4}}, cumulative, "");
  EXPECT_EQ(h.frequency_min, 0);
  EXPECT_EQ(h.frequency_max, 1);
  EXPECT_EQ(h.heights[h.heights.size() - 2], 1.0);
  EXPECT_EQ(h.scaled[h.scaled.size() - 2], BAR_FULL);
  EXPECT_EQ(h.scaled.back(), BAR_FULL);

  // Equal values widen the range around them; no data gives 0 to 100.
  h = make_histogram({{5, 5, 5}}, histogram_options{}, "");
  EXPECT_LT(h.min, 5);
  EXPECT_GT(h.max, 5);
  double total = 0;
  for (double v : h.heights) total += v;
  EXPECT_EQ(total, 3);
  h = make_histogram({{}}, histogram_options{}, "");
  EXPECT_LE(h.min, 0);
  EXPECT_GE(h.max, 100);
}

}  // namespace
