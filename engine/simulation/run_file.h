#pragma once
// The run file writer: a chunk file that begins like a binary model file and
// carries the saved series of a run behind the model.
//
// Column layout (kind letters "R", "P", "S"): behind the model part the slot
// directory (one word per value slot: a series record's offset, a single
// value's float bits, or 0), then a series record per saved value (behind
// the one of Time, the data time axis), then the data series. Time-major
// layout (lower-case letters, minimal-memory runs): a directory with a column
// map, the data series, then one row of the saved values per saving time.
#include <cstdint>
#include <string>

#include "engine/simulation/run_store.h"

// Writes the run of the current model (sim_model, its final values in
// sim_values, its save classes in sim_save_class) from the run store into
// `file_name` (the run-file extension replaces any other, and a name without
// folder lies in the model folder). When a minimal-memory run has its file
// open (begin_direct_run_file), that file is finished instead and `store` is
// not used. 0 on success; -1 on failure (messages reported at level 8 are
// caught here; the earlier file of that name is kept). Files are never kept
// open: `keep_open` is accepted and ignored.
int write_run_file(const char* file_name, const run_store_t* store, int keep_open);

// Minimal-memory runs write their saved values during the run: the file's
// header and model first (kind letter in lower case), then one row of the
// saved values per saving time; write_run_file then finishes it.
// `sensitivity_control` non-empty marks a sensitivity run ("s"); a non-zero
// `flag` asks for 32-bit counts from the start. 0 done, -1 failed (messages
// reported).
int begin_direct_run_file(const char* file_name, const char* sensitivity_control, int flag);
// Appends the live values of the saved slots as one row: 0 done, -1 failed.
int run_direct_save_step();

// What else goes into a run file: the payoff value (the command summary is
// the run control's, the run comment comes from the model's run options).
// Set by the parts that know it; cleared by nobody here.
extern float run_payoff_value;

// The comment block written behind the header: a 24-byte first item (item
// numbers of the command summary and of the comment, then 16 zero bytes),
// then both texts as items. The caller destroys it.
uint32_t run_comment_block();

// Takes the state of a stored run into the live values (sim_values) and the
// working copies of the coming run: its final values, lookups and text
// values. 1 when all were taken.
int resume_run_from_file(int run);
// Bases the coming run on a stored run at a time (NA: its final state, as for
// a resume). The run must be a simulation run (message 1220) of the current
// model (1221); a time outside it gives 1223. 1 when the state was taken.
int base_run_from_file(const char* run_name, double time);
