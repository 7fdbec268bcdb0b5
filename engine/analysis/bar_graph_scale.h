#pragma once
// The numbers behind a bar graph: the value range of bars and their heights
// in plot units, the order of sorted bars, histogram ranges, bins and
// frequencies, and the rescaling of stored bars when a live range moves.
#include <cstdint>
#include <string>
#include <vector>

// A bar that shows nothing (a missing value).
constexpr int16_t BAR_MISSING = 32767;
// The top of a bar's scale.
constexpr int32_t BAR_FULL = 10000;
// An end of a value range that is not set yet.
constexpr double BAR_RANGE_UNSET = 3.4028234663852886e38;

// The value range of bars. Ends that are unset (min BAR_RANGE_UNSET, max
// -BAR_RANGE_UNSET) or followed by autoscale take the extremes of the
// non-missing values; unset ends switch autoscale on; with autoscale a range
// the data left is rounded by nice_axis_range. Both ends below 0 put the
// maximum at 0. Values that are all missing leave a range of 0 to 0.
void bar_value_range(const float* values, size_t count, double* min, double* max, uint8_t* autoscale);
// The span that scales bars: max - min, 1 when it is 1e-5 or less.
double bar_span(double min, double max);
// A value in plot units of the range: missing BAR_MISSING, below it 0,
// above it BAR_FULL.
int16_t scale_bar_value(float value, double min, double max);

// The order that sorts `count` groups by `keys` (a missing value is the
// smallest), ascending or, with `descending`, descending: `order[i]` is the
// group shown at place i.
void sort_bar_order(const float* keys, int count, int descending, std::vector<int>* order);

// Rescales stored bars from the range old_min..old_max into new_min..new_max
// through the value each stood for; missing bars stay missing.
void rescale_stored_bars(int16_t* bars, size_t count, double old_min, double old_max, double new_min,
                         double new_max);

// A histogram of the values of each run.
struct histogram_options {
  double value_min = BAR_RANGE_UNSET;    // fixed lower end; BAR_RANGE_UNSET: from the data
  double value_max = -BAR_RANGE_UNSET;   // fixed upper end
  double frequency_min = BAR_RANGE_UNSET;  // lower end of a fraction axis; unset 0
  double frequency_max = -BAR_RANGE_UNSET; // upper end; unset: rounded from the data
  int bins = 10;                         // at least 2 are used
  bool no_outer_bins = false;            // values outside the range are left out
  bool fractions = false;                // heights as fractions of each run's values
  bool cumulative = false;
};
struct histogram_result {
  double min = 0, max = 0;            // the value range of the bins
  double frequency_min = 0, frequency_max = 0;
  int bins = 0;
  bool underflow = false, overflow = false;  // the outer bins are shown
  std::vector<std::string> labels;           // one per group, then the category label
  std::vector<double> heights;               // per group and run, runs inner: counts or fractions
  std::vector<int16_t> scaled;               // the same in plot units of the frequency axis
};
// Bins the values of every run (missing values are left out). The range not
// fixed by the options comes from the data (0 to 100 without data); equal
// ends y widen to 0.995 y - 0.5 .. y / 0.995 + 1; a range found from the data
// is widened to whole bins of a round width. The labels are "lo-hi" per bin,
// "<min" and ">max" for outer bins that hold values (unless left out), then
// `category`.
histogram_result make_histogram(const std::vector<std::vector<float>>& runs, const histogram_options& options,
                                const char* category);
