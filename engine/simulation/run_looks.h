#pragma once
// A look at the run just written (its times for the displayed runs, its
// table) with the model it was written from, instead of the same model read
// back from the run file.
#include "engine/foundation/model_db.h"

// Opens a run as open_run_file does, for a look that ends before the caller
// returns: when the run is not loaded yet and its file is the one this
// engine last wrote (note_run_file_written), unchanged since, the model it
// was written from stands in for the one the file carries, which is then not
// read. *lent says so: the caller closes such a run before it returns, since
// it holds a model that is not its own.
int open_run_file_for_look(const char* run_name, bool* lent);
// Notes the run file just written (its path as run_file_path gives it) from
// `model`; a file not on disk, or written in the background, is not noted.
// The note goes when the model is freed.
void note_run_file_written(const char* path, model_db model);
// Notes the run just held in memory in place of the file `path`
// (run_held.h), from `model`, for the looks that follow.
void note_run_held(const char* path, model_db model);
// The times the noted file shows the displayed runs (first and last saved
// Time, INITIAL and FINAL TIME, the saving interval), taken from the live
// run as it was written (live_run_times) and kept with the note.
struct displayed_run_times;
void note_written_run_times(const displayed_run_times& times);
// Those times when `path` (as run_file_path gives it) is the noted file,
// unchanged since, and they were kept; false otherwise.
bool written_run_times(const char* path, displayed_run_times* out);
