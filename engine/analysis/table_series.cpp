// The series analyses of the Table tool: autocorrelation over lags and the
// power spectrum of each series, two grid lines each.
#include <vector>

#include "engine/analysis/series_analysis.h"
#include "engine/analysis/table_tool.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/run_values.h"
#include "engine/windows/grid_output.h"

namespace {
// Writes the analysis of one series as two grid lines of equal length, an axis line and the result
// below it. The display choice selects the autocorrelation, with lags in steps of the saving
// interval, or the power spectrum, with frequencies derived from the span of the times. A series
// that yields no result adds no line.
constexpr int MSG_LAGS = 1726, MSG_AUTOCORRELATION = 1727, MSG_FREQUENCIES = 1728, MSG_SPECTRUM = 1729;
constexpr int DISPLAY_AUTOCORRELATION = 2;
}  // namespace

void table_series_analysis(grid_output* grid, int run, int colour, int display, float maximum_lag,
                           const float* values, const float* times, int32_t count, int standard_form,
                           const char* pattern) {
  if (count <= 0) return;
  float dt = na_value();
  // A missing, NA or non-positive SAVEPER falls back to 1; the negated comparison also catches a
  // NaN.
  if (!run_value_at_time("SAVEPER", nullptr, run, &dt, nullptr, 0) || is_na(dt) || !(dt > 0)) dt = 1;
  // The analysis routines get a writable pointer, so they are given a copy and the caller's values
  // stay as they are.
  std::vector<float> work(values, values + count);
  if (display == DISPLAY_AUTOCORRELATION) {
    int32_t m = count;
    const float* r = series_autocorrelation(work.data(), &m, maximum_lag, dt);
    if (!r || m <= 0) return;
    std::vector<float> lags(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k) lags[size_t(k)] = float(k) * dt;
    grid_add_line(grid, message_text(MSG_LAGS), nullptr, lags.data(), nullptr, m, standard_form, pattern, 0, colour);
    grid_add_line(grid, message_text(MSG_AUTOCORRELATION), nullptr, r, nullptr, m, standard_form, pattern, 0, colour);
    return;
  }
  int32_t n = count;
  const float* spectrum = series_power_spectrum(work.data(), &n, 0);
  if (!spectrum || n <= 0) return;
  const int32_t m = n / 2;
  // A single point halves to zero, which would leave nothing to show and a zero divisor below.
  if (m <= 0) return;
  const double span = double(times[count - 1]) - times[0];
  // If 9 points over times 0 to 8 come back as n = 8, m is 4 and the unit is 9 / 16 / 4 =
  // 0.140625, so the line reads 0, 0.140625, 0.28125, 0.421875. Without a positive span the
  // frequencies are all 0.
  const double unit = span > 0 ? (double(count) / (2 * span)) / m : 0;
  std::vector<float> frequencies(static_cast<size_t>(m));
  for (int32_t k = 0; k < m; ++k) frequencies[size_t(k)] = float(k * unit);
  grid_add_line(grid, message_text(MSG_FREQUENCIES), nullptr, frequencies.data(), nullptr, m, standard_form, pattern,
                0, colour);
  grid_add_line(grid, message_text(MSG_SPECTRUM), nullptr, spectrum, nullptr, m, standard_form, pattern, 0, colour);
}
