// The periods of a Gantt chart's series and the order of its rows.
#include <algorithm>
#include <cmath>

#include "engine/analysis/gantt.h"
#include "engine/foundation/na_value.h"

namespace {

int16_t position(double t, double start, double end) {
  if (t <= start || !(end > start)) return 0;
  if (t >= end) return int16_t(GANTT_AXIS_UNITS);
  return int16_t(std::clamp((t - start) * GANTT_AXIS_UNITS / (end - start), 0.0, double(GANTT_AXIS_UNITS)));
}

bool on(float v, float threshold) { return !is_na(v) && v > threshold; }

}  // namespace

std::vector<gantt_period> gantt_periods(const float* t, const float* v, int32_t n, double s, double e,
                                        float threshold, bool every) {
  std::vector<gantt_period> periods;
  if (n <= 0) return periods;
  // From the last point at or before the axis start.
  int32_t i = 0;
  for (int32_t k = 0; k < n && t[k] <= s; ++k) i = k;
  while (i < n) {
    while (i < n && !on(v[i], threshold)) ++i;
    if (i >= n || t[i] > e) break;
    const int32_t begin = i;
    while (i < n && on(v[i], threshold)) ++i;
    // Open at the last point, or ending past the axis: to the end.
    const double end_time = i >= n ? t[n - 1] : t[i];
    periods.push_back({position(t[begin], s, e), position(end_time, s, e)});
    // A row keeps its first periods only, never a count that wrapped.
    if (every && periods.size() == GANTT_MOST_PERIODS) break;
    if (i >= n || t[i] > e) break;
  }
  if (!every && periods.size() > 1) periods = {{periods.front().start, periods.back().end}};
  return periods;
}

void sort_gantt_rows(gantt_row* rows, size_t n) {
  for (size_t gap = n / 2; gap > 0; gap /= 2)
    for (size_t i = gap; i < n; ++i) {
      gantt_row moving = std::move(rows[i]);
      size_t j = i;
      for (; j >= gap && rows[j - gap].key > moving.key; j -= gap) rows[j] = std::move(rows[j - gap]);
      rows[j] = std::move(moving);
    }
}
