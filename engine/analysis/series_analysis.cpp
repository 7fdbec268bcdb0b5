// Autocorrelation and power spectrum of a series.
#include "engine/analysis/series_analysis.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/foundation/memory.h"

namespace {

// Computes the autocorrelation and the spectrum of a series into zeroed scratch buffers. Both
// entry points take the length through count and put the result's length back there. An empty
// series gives null and a count of 0, while a failed allocation gives null and leaves count alone.
// The buffers have twice the result's length, and the part past count stays zero.
float* scratch_floats(int64_t count) {
  float* out = static_cast<float*>(scratch_alloc(static_cast<size_t>(count) * sizeof(float)));
  if (out) std::memset(out, 0, static_cast<size_t>(count) * sizeof(float));
  return out;
}

// In-place radix-2 transform of `n` complex points (interleaved real and
// imaginary parts), X_k = sum of x_j e^(+2 pi i jk / n): bit-reversal
// reordering, then butterflies whose twiddle factors come from the
// trigonometric recurrence of each stage's angle.
void fourier_transform(std::vector<double>& data, int64_t n) {
  const int64_t length = 2 * n;
  // Both i and j count from 1, hence the - 1 in the subscripts; j is the bit-reversed partner, and
  // j > i swaps each pair once. For n = 8, point 1 (i = 3) trades with point 4 (j = 9).
  for (int64_t i = 1, j = 1; i < length; i += 2) {
    if (j > i) {
      std::swap(data[size_t(j - 1)], data[size_t(i - 1)]);
      std::swap(data[size_t(j)], data[size_t(i)]);
    }
    int64_t m = n;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  for (int64_t step = 2; step < length; step <<= 1) {
    const int64_t stride = step << 1;
    const double theta = 2.0 * M_PI / static_cast<double>(step);
    const double half = std::sin(0.5 * theta);
    // wpr is cos(theta) - 1 written with the half angle, which keeps its digits when theta is
    // small.
    const double wpr = -2.0 * half * half, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int64_t m = 1; m < step; m += 2) {
      for (int64_t i = m; i <= length; i += stride) {
        const int64_t j = i + step;
        const double tr = wr * data[size_t(j - 1)] - wi * data[size_t(j)];
        const double ti = wr * data[size_t(j)] + wi * data[size_t(j - 1)];
        data[size_t(j - 1)] = data[size_t(i - 1)] - tr;
        data[size_t(j)] = data[size_t(i)] - ti;
        data[size_t(i - 1)] += tr;
        data[size_t(i)] += ti;
      }
      const double t = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + t * wpi + wi;
    }
  }
}

}  // namespace

float* series_autocorrelation(const float* values, int32_t* count, float max_lag, float step) {
  const int64_t n = values && count && *count > 0 ? *count : 0;
  if (n == 0) {
    if (count) *count = 0;
    return nullptr;
  }
  // Lags beyond the series, and steps that are no steps, take every point.
  double lags = static_cast<double>(max_lag) / static_cast<double>(step) + 0.5;
  int64_t m = n;
  // A max_lag of 10 at step 0.5 gives 20.5, cut to 20, so m is 21 with lag 0 counted.
  if (std::isfinite(lags) && step > 0) {
    lags = std::trunc(lags);
    if (lags < static_cast<double>(n)) m = lags < 0 ? 1 : static_cast<int64_t>(lags) + 1;
  }
  if (m > n) m = n;
  double sum = 0, squares = 0;
  for (int64_t k = 0; k < n; ++k) {
    sum += values[k];
    squares += static_cast<double>(values[k]) * values[k];
  }
  const double mean = sum / static_cast<double>(n);
  const double variance = squares / static_cast<double>(n) - mean * mean;
  float* out = scratch_floats(2 * m);
  if (!out) return nullptr;
  out[0] = 1.0f;
  // A flat series is correlated with nothing: 0 beyond lag 0, never a
  // division by its zero variance.
  if (variance > 0) {
    for (int64_t j = 1; j < m; ++j) {
      double s = 0;
      for (int64_t k = j; k < n; ++k) s += (values[k] - mean) * (values[k - j] - mean);
      // Divided by the n - j products summed, not by n, so results can pass 1 in size: for 1, 2, 3
      // the mean is 2, the variance 2/3, and lag 2 gives -1 / 1 / (2/3) = -1.5.
      out[j] = static_cast<float>(s / static_cast<double>(n - j) / variance);
    }
  }
  *count = static_cast<int32_t>(m);
  return out;
}

float* series_power_spectrum(float* values, int32_t* count, int remove_mean) {
  const int64_t n = values && count && *count > 0 ? *count : 0;
  if (n == 0) {
    if (count) *count = 0;
    return nullptr;
  }
  if (remove_mean) {
    double sum = 0;
    for (int64_t k = 0; k < n; ++k) sum += values[k];
    const float mean = static_cast<float>(sum / static_cast<double>(n));
    // The mean is taken out of the caller's own array, which stays changed.
    for (int64_t k = 0; k < n; ++k) values[k] -= mean;
  }
  // The transform needs a power of two: 5 values become 8 points, the added ones zero, and 1 value
  // becomes 2.
  int64_t size = 2;
  while (size < n) size <<= 1;
  std::vector<double> data(static_cast<size_t>(2 * size), 0.0);
  for (int64_t k = 0; k < n; ++k) data[size_t(2 * k)] = values[k];
  fourier_transform(data, size);
  float* out = scratch_floats(2 * size);
  if (!out) return nullptr;
  for (int64_t k = 0; k < size; ++k)
    out[k] = static_cast<float>(std::hypot(data[size_t(2 * k)], data[size_t(2 * k + 1)]));
  *count = static_cast<int32_t>(size);
  return out;
}
