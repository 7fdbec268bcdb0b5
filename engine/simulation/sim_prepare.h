#pragma once
// The set-up of one run and its end.
//
// A run works on its own copies: the code generator lays the model's values,
// lookup records and texts out in the run's arena, and the lookup points are
// cloned for the run, so nothing a run computes reaches the loaded model; the
// model keeps its own vectors throughout, and end_run only drops the copies.
#include <cstdint>

#include "engine/equations/codegen.h"

struct mem_pool;

// Per-run preparation: the run pool, the value and rate vectors (in the
// run's arena), the save classes, the fixed variables' slots (message 1056
// for each missing), the built-ins' per-run state and the model's code.
// Errors are counted at level 5.
void prepare_run(int mode, const char* sensitivity_control, int keep_stored, const char* save_list);
// Resets the cached segment of every lookup record of the run.
void prepare_lookup_records();

// The arena of the run being made and its pool; valid while a run is prepared.
code_pool& sim_run_code();
extern mem_pool* sim_run_pool;

// Whether the run has reported errors (level-5 messages) since the counters
// were last cleared.
bool sim_errors_reported();
