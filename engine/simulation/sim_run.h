#pragma once
// The simulation run: from a run request to a finished run with its run file
// written. Runs are synchronous, on the caller's thread.
#include <cstdint>

#include "engine/foundation/run_options.h"

// 1 success; 7 the run was not set up (its messages are reported); 50 the run
// started and failed; negative when `initial_only` and the initial values
// failed.
int simulate_setup_and_run(run_options& options, int mode, int initial_only);
// The end of every run, successful or not.
void end_run();
