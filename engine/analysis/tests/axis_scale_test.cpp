// Axis ranges, divisions and the scaling of series into plot units.
#include "engine/analysis/axis_scale.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/windows/graph_window.h"

namespace {

struct range_case {
  double min, max, lower, upper;
};

TEST(AxisScale, NiceNumberRoundsStrictlyDownAndInclusivelyUp) {
  struct number_case {
    double value, span;
    int down;
    double result;
  } cases[] = {
      {100, 0, 1, 90}, {50, 0, 1, 40}, {0.95, 0, 0, 1}, {100, 0, 0, 100}, {0.073, 0, 0, 0.08}, {0, 0, 0, 0.1},
      // Far above its span: whole units where the span falls below one.
      {1005, 5, 0, 1010}, {1000, 5, 1, 1000},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(nice_number(c.value, c.span, c.down), c.result) << c.value << " span " << c.span << " down " << c.down;
}

TEST(AxisScale, NiceAxisRangeHoldsTheDataInReadableEnds) {
  const range_case cases[] = {
      {0, 0, 0, 0.1},
      {3, 97, 0, 100},
      {60, 97, 50, 100},
      {12, 13, 10, 20},
      {1000, 1005, 1000, 1010},
      {100.2, 100.7, 100, 101},
      {0, 0.73, 0, 0.8},
      {5000000, 5000100, 5000000, 5001000},
      // All-equal series.
      {5, 5, 4, 5},
      {0.5, 0.5, 0.4, 0.5},
      // Negative and mixed ranges.
      {-5, 3, -5, 5},
      {-10, 2, -10, 2},
      {-8, -3, -8, 0},
      {-8, -5, -8, -4},
      // Beyond single precision: the widest range there is.
      {-1e39, 1, -AXIS_LIMIT, AXIS_LIMIT},
  };
  for (const auto& c : cases) {
    double lower = 1234, upper = 1234;
    nice_axis_range(c.min, c.max, &lower, &upper);
    EXPECT_DOUBLE_EQ(lower, c.lower) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(upper, c.upper) << c.min << ".." << c.max;
  }
}

TEST(AxisScale, RoundAxisRangeRoundsOutwardToTheFirstUsefulDigit) {
  const range_case cases[] = {
      {3, 97, 3, 97},
      {0.3, 97.2, 0, 98},
      {0.12, 0.47, 0.12, 0.47},
      {-2.5, 7.4, -3, 8},
      {-7.4, -2.5, -8, -2},
      // An empty range falls back to the readable one.
      {5, 5, 4, 5},
  };
  for (const auto& c : cases) {
    double lower = 1234, upper = 1234;
    round_axis_range(c.min, c.max, &lower, &upper);
    EXPECT_DOUBLE_EQ(lower, c.lower) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(upper, c.upper) << c.min << ".." << c.max;
  }
}

TEST(AxisScale, XDivisionsFollowTheSpanOrTheSetting) {
  const std::pair<double, int> cases[] = {{100, 20}, {20, 20}, {1, 10}, {3, 15}, {0.5, 5}, {7, 7},
                                          {23, 23}, {41, 4},  {0, 8},  {-1, 8}, {10000, 8}};
  for (const auto& [span, divisions] : cases) EXPECT_EQ(automatic_x_divisions(span, 8), divisions) << span;
}

TEST(AxisScale, PlotUnitsTruncateFromTheTopAndLeft) {
  EXPECT_EQ(y_plot_units(0, -5, 5), 5000);  // the zero line of -5..5
  EXPECT_EQ(y_plot_units(5, -5, 5), 0);
  EXPECT_EQ(y_plot_units(-5, -5, 5), 10000);
  EXPECT_EQ(x_plot_units(1, 0, 3), 3333);
  // An empty range or a value far off does not overflow the 16 bits.
  EXPECT_EQ(x_plot_units(1, 1, 1), 0);
  EXPECT_EQ(y_plot_units(na_value(), 0, 1), 32767);
}

std::vector<std::pair<int, int>> scaled(const std::vector<float>& x, const std::vector<float>& y, double xmin,
                                        double xmax, double ymin, double ymax, int mode, int capacity = 0) {
  std::vector<int16_t> xo(2 * x.size() + 2, 12345), yo(2 * x.size() + 2, 12345);
  int n = scale_series_to_plot(x.data(), y.data(), int(x.size()), xmin, xmax, ymin, ymax, xo.data(), yo.data(), mode,
                               capacity);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < n; ++i) out.emplace_back(xo[i], yo[i]);
  // Nothing is written beyond what was counted.
  if (capacity > 0) {
    for (size_t i = size_t(capacity); i < xo.size(); ++i) EXPECT_EQ(xo[i], 12345) << "slot " << i;
  }
  return out;
}

using P = std::vector<std::pair<int, int>>;

TEST(SeriesClip, LinesAreClippedAtTheBoxWithBorderPoints) {
  // Leaves through the top and comes back.
  EXPECT_EQ(scaled({0, 1, 2}, {50, 150, 50}, 0, 2, 0, 100, 0), (P{{0, 5000}, {2500, -1}, {7500, -1}, {10000, 5000}}));
  // Entirely above the plot: no point at all.
  EXPECT_EQ(scaled({0, 1, 2}, {150, 160, 170}, 0, 2, 0, 100, 0), P{});
  // Crossing the whole plot from below to above: an entry and an exit.
  EXPECT_EQ(scaled({0, 2}, {-50, 150}, 0, 2, 0, 100, 0), (P{{2500, 10001}, {7500, -1}}));
  // Leaving through the right edge.
  EXPECT_EQ(scaled({0, 2}, {50, 50}, 0, 1, 0, 100, 0), (P{{0, 5000}, {10001, 5000}}));
  // A point exactly on a limit is inside.
  EXPECT_EQ(scaled({0, 1}, {0, 100}, 0, 1, 0, 100, 0), (P{{0, 10000}, {10000, 0}}));
  // Mode -1 is line mode too.
  EXPECT_EQ(scaled({0, 1, 2}, {50, 150, 50}, 0, 2, 0, 100, -1).size(), 4u);
}

TEST(SeriesClip, MissingValuesLeaveNoSegmentAndTheNeighboursJoin) {
  const float na = na_value();
  EXPECT_EQ(scaled({0, 1, 2}, {10, na, 30}, 0, 2, 0, 100, 0), (P{{0, 9000}, {10000, 7000}}));
  EXPECT_EQ(scaled({0, 1, 2, 3}, {na, na, 30, na}, 0, 3, 0, 100, 0), (P{{6666, 7000}}));
}

TEST(SeriesClip, PointsModeKeepsWhatIsInside) {
  EXPECT_EQ(scaled({0, 1, 2, 3}, {50, 150, 100, -1}, 0, 3, 0, 100, 1), (P{{0, 5000}, {6666, 0}}));
  EXPECT_EQ(scaled({0, 1, 2, 3}, {1, 2, 3, 4}, 0, 3, 0, 100, 1, 2).size(), 2u);
}

TEST(SeriesClip, CapacityStopsBeforeAStepThatWouldNotFit) {
  EXPECT_EQ(scaled({0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, 0, 4, 0, 100, 0, 3).size(), 3u);
  // The crossing needs two slots; with one left it is not taken.
  EXPECT_EQ(scaled({0, 1, 2}, {50, 150, 50}, 0, 2, 0, 100, 0, 3), (P{{0, 5000}, {2500, -1}}));
}

TEST(SortRows, MissingValuesGoLastAndTheRestAscend) {
  const float na = na_value();
  float a[] = {3}, b[] = {na}, c[] = {1}, d[] = {2}, e[] = {na};
  const float* rows[] = {a, b, c, d, e};
  ASSERT_EQ(sort_rows_by_column(5, rows, 0), 3);
  EXPECT_EQ(rows[0], c);
  EXPECT_EQ(rows[1], d);
  EXPECT_EQ(rows[2], a);
  const float* missing[] = {b, e};
  EXPECT_EQ(sort_rows_by_column(2, missing, 0), 0);
  const float* full[] = {a, c};
  EXPECT_EQ(sort_rows_by_column(2, full, 0), 2);
}

// Three times, of which the range keeps the last two; y range 0..100.
struct sensitivity_fixture {
  std::vector<float> times{0, 1, 2};
  std::vector<float> base{50, 50, 50};
  std::vector<std::vector<float>> runs;
  std::vector<int16_t> x, y;
  int scale(int* percents, int bands, bool mean) {
    std::vector<const float*> pointers;
    for (auto& r : runs) pointers.push_back(r.data());
    x.assign(3, 0);
    y.assign(size_t(3 * (2 + std::max(2 * bands, int(runs.size())))), 0);
    return scale_sensitivity_to_plot(times.data(), base.data(), 3, pointers.data(), int(pointers.size()), 1, 2, 0, 100,
                                     x.data(), y.data(), percents, bands, mean);
  }
};

TEST(SensitivityScale, BandsSpanTheCentralShareOfTheRuns) {
  const float na = na_value();
  sensitivity_fixture f;
  f.runs = {{0, 40, na}, {0, 0, na}, {0, 100, na}, {0, 60, na}, {0, 20, na}};
  int percents[] = {1200, 500, -3};
  ASSERT_EQ(f.scale(percents, 3, true), 2);
  EXPECT_EQ(percents[0], 1000);
  EXPECT_EQ(percents[2], 0);
  EXPECT_EQ(f.x[0], 0);
  EXPECT_EQ(f.x[1], 10000);
  EXPECT_EQ(f.y[0], 5000);            // base
  const int K = 2;
  auto cell = [&](int row, int k) { return f.y[size_t(row * K + k)]; };
  EXPECT_EQ(cell(1, 0), 5600);        // mean 44
  EXPECT_EQ(cell(1, 1), PLOT_CLAMP);  // every run missing
  EXPECT_EQ(cell(2, 0), 10000);       // band of 1000: minimum
  EXPECT_EQ(cell(3, 0), 0);           // and maximum
  EXPECT_EQ(cell(4, 0), 8000);        // the central half: 20
  EXPECT_EQ(cell(5, 0), 4000);        // to 60
  EXPECT_EQ(cell(6, 0), 6000);        // band of 0: the median, 40
  EXPECT_EQ(cell(7, 0), 6000);
  for (int row = 2; row < 8; ++row) EXPECT_EQ(cell(row, 1), PLOT_CLAMP) << row;
}

TEST(SensitivityScale, OneValueGivesEqualBandEndsAndRunsKeepTheirOrder) {
  const float na = na_value();
  sensitivity_fixture f;
  f.runs = {{0, na, 30}, {0, 70, na}};
  int percents[] = {500, 1000};
  ASSERT_EQ(f.scale(percents, 2, false), 2);
  const int K = 2;
  for (int row = 2; row < 6; ++row) {
    EXPECT_EQ(f.y[size_t(row * K)], 3000) << row;
    EXPECT_EQ(f.y[size_t(row * K + 1)], 7000) << row;
  }
  // Without percents every run is a row, missing values dropped.
  ASSERT_EQ(f.scale(nullptr, 0, false), 2);
  EXPECT_EQ(f.y[2 * K], PLOT_DROPPED);
  EXPECT_EQ(f.y[2 * K + 1], 7000);
  EXPECT_EQ(f.y[3 * K], 3000);
  EXPECT_EQ(f.y[3 * K + 1], PLOT_DROPPED);
  // Values far off are clamped, a missing base lies below the plot.
  f.base = {0, na, 1e9f};
  f.runs = {{0, -1e9f, 1e9f}};
  ASSERT_EQ(f.scale(nullptr, 0, false), 2);
  EXPECT_EQ(f.y[0], PLOT_CLAMP);
  EXPECT_EQ(f.y[1], -PLOT_CLAMP);
  EXPECT_EQ(f.y[2 * K], PLOT_CLAMP);
  EXPECT_EQ(f.y[2 * K + 1], -PLOT_CLAMP);
}

TEST(RequestedYRange, ADraggedRangeReplacesTheNextComputedOneOnce) {
  install_axis_request_link();
  ASSERT_NE(graph_window_links.request_y_range, nullptr);
  double lo = 1, hi = 2;
  EXPECT_FALSE(take_requested_y_range(&lo, &hi));
  EXPECT_EQ(lo, 1);
  graph_window_links.request_y_range(nullptr, -3.5f, 7.25f);
  EXPECT_TRUE(take_requested_y_range(&lo, &hi));
  EXPECT_EQ(lo, -3.5);
  EXPECT_EQ(hi, 7.25);
  EXPECT_FALSE(take_requested_y_range(&lo, &hi));
  remove_axis_request_link();
  EXPECT_EQ(graph_window_links.request_y_range, nullptr);
}

}  // namespace
