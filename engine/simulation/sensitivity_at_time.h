#pragma once
// Values of a variable at one time across the simulations of a sensitivity
// run (a run of kind "S" or "s").
#include <cstdint>

// Reads the variable's value at `time` (on the named time base) of every
// simulation into `values` (room for `capacity`): a single-value entry gives
// one value per simulation; a series entry the value at the saved time
// nearest `time` (the later on a tie), NA values left out. The number of
// values written; 0 when the run is no sensitivity run, the variable is not
// stored in it, is a lookup or a text, or the time lies outside the run.
int32_t read_sensitivity_at_time(int run, const char* reference, const char* time_base, float time, float* values,
                                 int32_t capacity);
