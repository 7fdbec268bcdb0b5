#pragma once
// The control values a run starts from: Time, FINAL TIME, TIME STEP and
// SAVEPER as the initial computation left them.
#include <cstdint>

// Above this many steps a run is refused: it is the largest count of saving
// times a run file can record, and saving every one of them would take tens
// of gigabytes even for a model of one variable.
constexpr double MOST_RUN_STEPS = 2147483647.0;

// Checks the control values in the shared run state (sim_time, sim_final_time,
// sim_dt, sim_saveper) before the first saving time. 0 when the run can go
// on; -1 when it is refused, after one message: 1016 for a value that is NA,
// infinite or not a number, 1071 for a TIME STEP that is not above 0, 1093
// for a FINAL TIME below the start time, 1081 for a run of more than
// MOST_RUN_STEPS steps. A TIME STEP below the float resolution of the run's
// times only warns (1070, with the time from which steps are lost).
int check_run_controls();

// The first time (a power of 2) at which the spacing of floats exceeds
// `step`: from there on a step of that size is lost or rounded.
double time_resolution_limit(float step);
