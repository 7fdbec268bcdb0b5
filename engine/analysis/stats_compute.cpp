// The statistics of the Stats tool: order statistics, moments, percentiles
// and the fit of one run against another.
#include <algorithm>
#include <cmath>

#include "engine/analysis/stats_tool.h"
#include "engine/foundation/na_value.h"

int sort_percentiles(int32_t p[8]) {
  int count = 0;
  for (int i = 0; i < 8; ++i)
    if (p[i]) p[count++] = p[i];
  for (int i = count; i < 8; ++i) p[i] = 0;
  // Shell sort of the compacted front: {900, 0, 100, 500, 0, 0, 0, 0} ends as {100, 500, 900, 0,
  // 0, 0, 0, 0} with count 3.
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i) {
      const int32_t moving = p[i];
      int j = i;
      for (; j >= gap && p[j - gap] > moving; j -= gap) p[j] = p[j - gap];
      p[j] = moving;
    }
  return count;
}

value_statistics compute_statistics(const std::vector<float>& values) {
  value_statistics s;
  s.minimum = s.maximum = s.mean = s.median = s.deviation = s.variation = na_value();
  for (float v : values)
    if (!is_na(v)) s.sorted.push_back(v);
  std::sort(s.sorted.begin(), s.sorted.end());
  const size_t n = s.sorted.size();
  s.count = int32_t(n);
  if (n == 0) return s;
  s.minimum = s.sorted.front();
  s.maximum = s.sorted.back();
  s.median = n % 2 ? s.sorted[n / 2] : float((double(s.sorted[n / 2 - 1]) + s.sorted[n / 2]) / 2);
  double sum = 0, squares = 0;
  for (float v : s.sorted) {
    sum += v;
    squares += double(v) * v;
  }
  const double mean = sum / double(n);
  // Divides by n, not n - 1: the values 1, 2, 3, 4 give 30 / 4 - 2.5 * 2.5 = 1.25. Rounding can
  // push it just below zero for equal values, hence the test before the root.
  const double variance = squares / double(n) - mean * mean;
  const double deviation = variance > 0 ? std::sqrt(variance) : 0;
  s.mean = float(mean);
  s.deviation = float(deviation);
  // A mean of about zero has no meaningful ratio: shown as missing.
  if (mean > 1e-5 * deviation || mean < -1e-5 * deviation) s.variation = float(deviation / mean);
  return s;
}

float statistics_percentile(const value_statistics& s, int32_t p) {
  if (s.sorted.empty()) return na_value();
  // No interpolation: of 10 values, p 500 picks index 5, and p 1000 gives 10, which is pulled back
  // to 9.
  int64_t index = int64_t(p) * int64_t(s.sorted.size()) / 1000;
  if (index > int64_t(s.sorted.size()) - 1) index = int64_t(s.sorted.size()) - 1;
  if (index < 0) index = 0;
  return s.sorted[size_t(index)];
}

int32_t fit_r_squared(const float* va, const float* tb, const float* vb, float tolerance, float* r_squared,
                      int32_t na_count, const float* ta, int32_t nb) {
  const double d = tolerance;
  double S = 0, Q = 0, P = 0;
  int32_t m = 0;
  // Both time lists must ascend, because j only moves forward.
  int32_t j = 0;
  for (int32_t i = 0; i < na_count && j < nb; ++i) {
    const double t = ta[i];
    while (j < nb && t > tb[j] + d) ++j;
    if (j >= nb) break;
    if (tb[j] > t + d) continue;
    while (j + 1 < nb && tb[j + 1] < t) ++j;
    if (j + 1 < nb && tb[j + 1] - t < t - tb[j]) ++j;
    const float a = va[i], b = vb[j];
    // Each point of this run is used at most once, even when its partner turns out to be missing.
    ++j;
    // A missing value on either side pairs nothing.
    if (is_na(a) || is_na(b)) continue;
    S += (double(a) - b) * (double(a) - b);
    Q += double(a) * a;
    P += a;
    ++m;
  }
  // Squared deviations of the first run's paired values about their mean. Values 1, 2, 3 against
  // 1, 2, 4 give S 1 and spread 14 - 36 / 3 = 2, so a fit of 0.5. A flat first run gives 0.
  const double spread = m > 0 ? Q - P * P / m : 0;
  *r_squared = m > 0 && spread > 0 ? float(1 - S / spread) : 0.0f;
  return m;
}
