#pragma once
// The run file writer: a chunk file that begins like a binary model file and
// carries the saved series of a run behind the model.
#include <cstdint>

#include "engine/simulation/run_store.h"

// Writes the run of the current model (sim_model, its final values in
// sim_values) from the run store into `file_name` (the run-file extension is
// added). The file handle when kept open, else 0 on success; -1 on failure
// (messages reported, no earlier file of that name lost).
int write_run_file(const char* file_name, const run_store_t* store, int keep_open);
