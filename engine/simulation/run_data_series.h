#pragma once
// The series of a variable in a run file for the programming interface: any
// run kind (lookups give their points), NA points left out, and "payoff" as
// the run's payoff at its last saved time when the run stores no series of
// that name.
#include <cstdint>

// Copies at most `maximum` points into `times` and `values`; the number
// copied, or with `maximum` 0 the number available; 0 when the run cannot
// be opened or holds no such variable.
int32_t run_data_series(const char* run_name, const char* variable, const char* time_base, float* times,
                        float* values, int32_t maximum);
