#pragma once
// Two series paired by time, possibly from different runs (one variable
// against another, as x-y graphs show them).
#include <vector>

// Reads `first` from run `first_run` and `second` from `second_run` against
// the time base "Time" and keeps the points whose times agree within half
// the smallest spacing of either series, inside the current model's time-axis
// range (when it has one: a stop time after the start). The pairs' values go
// to `first_values` and `second_values`; the minimum and maximum of the
// second's paired values to the optional outputs. The number of pairs.
int read_run_series_against(const char* first, int first_run, std::vector<float>* first_values, const char* second,
                            int second_run, std::vector<float>* second_values, double* second_minimum = nullptr,
                            double* second_maximum = nullptr);
