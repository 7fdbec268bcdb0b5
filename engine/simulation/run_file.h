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

// Minimal-memory runs write their saved values during the run: the file's
// header and model first (kind letter in lower case), then one row of the
// saved values per saving time; write_run_file then finishes it. Negative or
// -1 on failure (messages reported).
int begin_direct_run_file(const char* file_name, const char* sensitivity_control, int flag);
// Appends the live values of the saved slots as one row: 0 done, -1 failed.
int run_direct_save_step();
