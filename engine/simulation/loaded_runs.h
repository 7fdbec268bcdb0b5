#pragma once
// The table of loaded runs: run files the engine has opened for reading.
// Runs are named by file name and referred to by their index in the table.
// Opening reads the header, the slot directory, the kind block and the time
// axes; values are read from the open file on each request.
#include <cstdint>

#include "engine/foundation/model_db.h"

// Opens a run file (a leading "@" is skipped, the run-file extension replaces
// any other, a name without folder lies in the model folder) or finds it
// already loaded: its index, -1 when the file cannot be read as a run
// (messages 1930, 1931 or those of the chunk layer).
int open_run_file(const char* run_name);
// Puts the loaded runs behind the file layer's seam; the engine's start does
// it, and the first run opened does it again after a test emptied the seam.
void install_loaded_run_links();
// The loaded run of that name (normalised as by opening, without the "@"
// rule); -1 when none is loaded or its file is closed.
int find_loaded_run(const char* run_name);
// 1, or 0 when there is no such run.
int close_loaded_run(int index);
// The same for a run its caller opened only to look at it: its model is kept
// for the next opening, which takes it instead of reading the model again
// when that opening is of the same file and the file's bytes the model was
// read from are still the same, byte for byte. Any other opening, and
// close_unkept_runs(1), drop it.
int close_loaded_run_keeping_model(int index);
// Closes a run at the end of a scope when the caller opened it for itself.
struct loaded_run_closer {
  int run;
  bool close;
  ~loaded_run_closer() {
    if (close) close_loaded_run(run);
  }
};
// The model stored in the run file (0 for an invalid index). Runs of one
// model share it.
model_db loaded_run_model(int index);
// A number given at each opening: a run opened again (after its file was
// written anew) has another one. -1 for no such run.
int loaded_run_opening(int index);
// The header count at 124: the larger of the saved-time and data-time counts.
int run_saved_time_count(int index);
// The header count at 112: the largest point count of the run's lookups.
int run_point_capacity(int index);
// The saved values of a value slot, one per saved time (NA where the run has
// none); the count written.
int read_run_slot_series(int index, int32_t slot, float* destination, int32_t capacity);
// The same for `count` slots at once, series after series, `times` floats
// apart in `destination`; got[i] the count written for slots[i]. The number
// of slots that gave values. With `single`, single[i] is set for a slot the
// run keeps one value of (a constant's): only the first of its series is
// written, the same value at every time.
int read_run_slots_series(int index, const int32_t* slots, int32_t count, float* destination, int32_t times,
                          int32_t* got, uint8_t* single);

// The kind letter, 0 for no such run.
char loaded_run_kind(int index);
// The file name without folder and extension (scratch memory); null for no
// such run.
const char* loaded_run_name(int index);
// The full path of the run file; null for no such run.
const char* loaded_run_path(int index);
// Number of entries of the table (free ones included).
int loaded_run_table_size();
// Copies the first 36 bytes of the sensitivity block; null unless the run is
// of kind "S" or "s".
uint8_t* run_sensitivity_header(int index, uint8_t* destination);

// Keep marks: an operation that opens runs for its own use calls
// reset_run_keep_flags first and close_unkept_runs(0) at its end.
void reset_run_keep_flags();
void close_unkept_runs(int all);

// Reads the single-value array (one float per value slot, up to `capacity`);
// the number of floats read, 0 on failure.
int read_run_single_values(int index, float* destination, int32_t capacity);

// The stored lookups of a run: its lookup records (52 bytes each, into
// `records` when given) and the lookup data chunk, which unless `keep`
// becomes the current model's lookup data (the records too, when the current
// model has as many lookups). The chunk, or 0 when the run has none or it
// cannot be read.
uint32_t load_run_lookups(int index, uint8_t* records, int keep);
// The run's text values: with `keep` 0 they become the current model's text
// values (when its text slots match the run's). The chunk (kept: the caller
// destroys it; installed: the model owns it), 0 on failure, or -1 as a
// handle when the run's model has no text values and `keep` is 0.
int64_t load_run_text_values(int index, int keep);
// Recorded point lists: this engine's models keep none, so there is nothing
// to read; 1.
int load_run_point_lists(int index);
