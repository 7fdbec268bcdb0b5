#pragma once
// The table of loaded runs: run files the engine has opened for reading.
// (The functions below are those that other parts of the engine and the
// host programs use; the rest of the table's interface joins them.)
#include <cstdint>

#include "engine/foundation/model_db.h"

// Opens a run file (the run-file extension is added, the name resolved
// against the model folder) or finds it already loaded: its index, -1 when the
// file cannot be read as a run.
int open_run_file(const char* run_name);
int find_loaded_run(const char* run_name);
int close_loaded_run(int index);
// The model stored in the run file (0 for an invalid index).
model_db loaded_run_model(int index);
// The header count at 124: the larger of the saved-time and data-time counts.
int run_saved_time_count(int index);
// The saved values of a value slot, one per saved time (NA where the run has
// none); the count written.
int read_run_slot_series(int index, int32_t slot, float* destination, int32_t capacity);
