// Sensitivity runs into plot units: the base series, the mean of the runs,
// and confidence bands from the runs sorted at every time.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/analysis/axis_scale.h"
#include "engine/foundation/na_value.h"

int sort_rows_by_column(int count, const float** rows, int column) {
  int n = count;
  for (int i = 0; i < count; ++i) {
    if (!is_na(rows[i][column])) continue;
    int k = i + 1;
    while (k < count && is_na(rows[k][column])) ++k;
    if (k == count) {
      n = i;
      break;
    }
    std::swap(rows[i], rows[k]);
  }
  for (int gap = n / 2; gap > 0; gap /= 2)
    for (int k = gap; k < n; ++k)
      for (int m = k; m >= gap && rows[m - gap][column] > rows[m][column]; m -= gap) std::swap(rows[m - gap], rows[m]);
  return n;
}

namespace {

int16_t clamped_y(double value, double ymin, double ymax) {
  double v = ymax == ymin ? 0 : (ymax - value) * 10000 / (ymax - ymin);
  if (std::isnan(v)) return PLOT_CLAMP;
  return int16_t(std::clamp(std::trunc(v), double(-PLOT_CLAMP), double(PLOT_CLAMP)));
}

}  // namespace

int scale_sensitivity_to_plot(const float* times, const float* base, int count, const float* const* runs,
                              int run_count, double xmin, double xmax, double ymin, double ymax, int16_t* x_out,
                              int16_t* y_out, int* percents, int band_count, uint8_t with_mean) {
  int K = 0;
  for (int i = 0; i < count; ++i)
    if (xmin <= times[i] && times[i] <= xmax) ++K;
  // Sorting works on a copy of the run pointers, so that the caller's runs
  // keep their order (and their colours).
  std::vector<const float*> sorted(runs, runs + std::max(run_count, 0));
  if (percents)
    for (int j = 0; j < band_count; ++j) percents[j] = std::clamp(percents[j], 0, 1000);
  int k = 0;
  for (int i = 0; i < count; ++i) {
    if (!(xmin <= times[i] && times[i] <= xmax)) continue;
    x_out[k] = x_plot_units(times[i], xmin, xmax);
    y_out[k] = clamped_y(base[i], ymin, ymax);
    if (with_mean) {
      double sum = 0;
      int found = 0;
      for (int s = 0; s < run_count; ++s)
        if (!is_na(runs[s][i])) {
          sum += runs[s][i];
          ++found;
        }
      y_out[K + k] = found ? clamped_y(sum / found, ymin, ymax) : PLOT_CLAMP;
    }
    if (percents) {
      int n = sort_rows_by_column(run_count, sorted.data(), i);
      for (int j = band_count - 1; j >= 0; --j) {
        int16_t* low = y_out + (2 + 2 * j) * K + k;
        int16_t* high = y_out + (3 + 2 * j) * K + k;
        if (n == 0) {
          // Every run missing here: the band's column lies below the plot.
          *low = *high = PLOT_CLAMP;
          continue;
        }
        int w = (1000 - percents[j]) / 2;
        *low = clamped_y(sorted[(n - 1) * w / 1000][i], ymin, ymax);
        *high = clamped_y(sorted[(n - 1) * (1000 - w) / 1000][i], ymin, ymax);
      }
    } else {
      for (int s = 0; s < run_count; ++s)
        y_out[(2 + s) * K + k] = is_na(runs[s][i]) ? PLOT_DROPPED : clamped_y(runs[s][i], ymin, ymax);
    }
    ++k;
  }
  return K;
}
