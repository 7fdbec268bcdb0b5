#pragma once
// The inputs a run request names beyond its data runs: change files, the
// payoff definition and the Kalman filter. Each either takes effect or stops
// the request with its message; none is passed over.
#include <string>
#include <vector>

#include "engine/foundation/run_options.h"

// Reads the change files of the run into the working copies (made from the
// model when there are none); false after message 1102.
bool read_run_change_files(const run_options& options);
// Reads the payoff definition of a run of `kind` from the data runs named.
// A plain run only warns (1104 or 1105) and goes on without the elements
// that failed; a Kalman or optimiser run stops (1106 or 1107). False when
// the request must stop.
bool read_run_payoff(const run_options& options, char kind, const std::vector<std::string>& data_runs);
// The Kalman step of a run with its Kalman option on: false with its
// message when the run cannot be filtered.
bool prepare_run_kalman();
// Closes the filter's debug file and frees its storage after a Kalman run.
void end_run_kalman();
