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
// not used. How the run is written follows run_output_mode (below). 0 on
// success; -1 on failure (messages reported at level 8 are caught here; a
// new file that fails leaves the earlier file of that name as it was).
// With `keep_open` the finished file stays open for update (its header's
// kind-block word, in a run without a kind block, then holds the offset
// behind the run data) until close_kept_run_file, or until the next run file
// is written; a continuation of that file writes through it.
int write_run_file(const char* file_name, const run_store_t* store, int keep_open);
// A run file written to the background (vfile_background_writes) keeps the
// memory it gathered its points in for the next one; this frees it.
void release_run_file_rooms();

// How the next write_run_file writes its run, set by the game before its
// runs and put back to 0 by every write:
//  0  the whole run in the column layout;
//  1  a stepped run (a game) in the full-length form: every saved value's
//     record holds one value per saved time (all-ones bitmap) and is sized
//     for the run's saved-time capacity (preset_run_capacity, else the
//     model's "MAX TIMES", else the saving times from INITIAL TIME to FINAL
//     TIME plus 2, else 102), so that later intervals are written into it;
//  2  continuing such a file in place: each record's count is rewritten and
//     the new saved times are written from the last saved one on (the first
//     new one, which repeats that time, overwrites it); more saved times
//     than the capacity holds give message 1235.
extern uint8_t run_output_mode;
// The capacity the next stepped file is given (0: worked out as above);
// used once.
void preset_run_capacity(int64_t capacity);
// Closes a file write_run_file kept open; nothing when there is none.
void close_kept_run_file();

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

