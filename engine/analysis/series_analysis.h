#pragma once
// Analyses of one series of saved values, for the strip graphs and the
// tables: the autocorrelation over a range of lags and the power spectrum
// (magnitudes of the discrete Fourier transform).
#include <cstdint>

// The autocorrelations of `values` (`*count` points) at lags 0 .. m - 1 of
// `step`, m = trunc(max_lag / step + 0.5) + 1, at most the point count, at
// least 1. `*count` receives m. The result is a scratch array of 2 m floats
// whose first m hold the autocorrelations (the rest is the caller's); a
// series without variance gives 1 at lag 0 and 0 at every other lag. Null
// for an empty series (m 0).
float* series_autocorrelation(const float* values, int32_t* count, float max_lag, float step);

// The magnitudes of the Fourier transform of `values` (`*count` points,
// padded with zeros to N, the smallest power of two of at least 2 and not
// below the count). With `remove_mean` the mean is first taken from every
// value, in place. `*count` receives N; the result is a scratch array of
// 2 N floats whose first N hold the magnitudes (callers use the first N / 2).
// Null for an empty series.
float* series_power_spectrum(float* values, int32_t* count, int remove_mean);
