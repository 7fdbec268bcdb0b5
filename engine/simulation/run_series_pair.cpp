// Two series of loaded runs paired by time.
#include "engine/simulation/run_series_pair.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/current_model.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_lines_data.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/text_variables.h"

namespace {

// Pairs the values of two series, possibly from different loaded runs, by walking both in time
// order. Each series is read whole, a tolerance is taken from the closest spacing in either, and
// both are trimmed to the model's time range. One forward pass then matches the points, so both
// series need ascending times.
struct series {
  std::vector<float> times, values;
};

series read_series(const char* reference, int run) {
  series s;
  // One more than the larger count, so a run with no points gives 1 and returns an empty series.
  const int room = std::max(run_saved_time_count(run), run_point_capacity(run)) + 1;
  if (room <= 1 || !reference) return s;
  s.times.assign(size_t(room), 0);
  s.values.assign(size_t(room), 0);
  int n = loaded_run_kind(run) == 'A'
              ? find_run_series_any(reference, run, s.values.data(), s.times.data())
              : read_run_series(reference, "Time", run, s.values.data(), s.times.data(), nullptr, nullptr, nullptr);
  // The reader's count is held to the buffers' size, and a negative one becomes an empty series.
  n = std::clamp(n, 0, room);
  s.times.resize(size_t(n));
  s.values.resize(size_t(n));
  return s;
}

// The minimum so far is passed in, so calls chain over several series; one with fewer than two
// points leaves it unchanged.
double smallest_spacing(const series& s, double smallest) {
  for (size_t i = 1; i < s.times.size(); ++i) smallest = std::min(smallest, double(s.times[i]) - double(s.times[i - 1]));
  return smallest;
}

// The indices [begin, end) of the points inside the time-axis range.
void inside_range(const series& s, double tolerance, size_t* begin, size_t* end) {
  *begin = 0;
  *end = s.times.size();
  const model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
  if (!parts) return;
  const double start = parts->settings.start_time, stop = parts->settings.stop_time;
  // Without a stop after the start, the full index range set above stands.
  if (!(stop > start)) return;
  while (*end > 0 && !(double(s.times[*end - 1]) - tolerance < stop)) --*end;
  while (*begin < *end && !(double(s.times[*begin]) + tolerance > start)) ++*begin;
}

}  // namespace

int read_run_series_against(const char* first, int first_run, std::vector<float>* first_values, const char* second,
                            int second_run, std::vector<float>* second_values, double* second_minimum,
                            double* second_maximum) {
  first_values->clear();
  second_values->clear();
  const series a = read_series(first, first_run), b = read_series(second, second_run);
  if (a.times.empty() || b.times.empty()) return 0;
  const double tolerance = smallest_spacing(b, smallest_spacing(a, 3.4028235e38)) / 2;
  size_t i, a_end, j, b_end;
  inside_range(a, tolerance, &i, &a_end);
  inside_range(b, tolerance, &j, &b_end);
  while (i < a_end && j < b_end) {
    const double ta = a.times[i], tb = b.times[j];
    // With times 0, 1, 2 against 0, 0.5, 1 the tolerance is 0.25: 0 pairs with 0, 0.5 is skipped,
    // 1 pairs with 1, and 2 is left over.
    if (ta < tb - tolerance) {
      ++i;
    } else if (tb < ta - tolerance) {
      ++j;
    } else {
      first_values->push_back(a.values[i++]);
      second_values->push_back(b.values[j++]);
    }
  }
  // With no pairs the minimum and maximum outputs keep the caller's values.
  if (!second_values->empty()) {
    const auto [low, high] = std::minmax_element(second_values->begin(), second_values->end());
    if (second_minimum) *second_minimum = *low;
    if (second_maximum) *second_maximum = *high;
  }
  return int(second_values->size());
}
