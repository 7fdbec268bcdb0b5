#pragma once
// Flexitune: the model is run once in full and then run again from the same
// start every time a slider (SIMULATE>SETVAL) changes a constant. The run
// stays prepared between re-runs: no new preparation, no code generation;
// each re-run starts from the working copies of the coming run.
#include <cstdint>
#include <string>

#include "engine/foundation/run_options.h"

struct command_entry;

// The start (run kind 5 of the menu run commands): the first, full run,
// which writes the run file and leaves the run prepared. 1, or 0 when it
// could not start (a save list: 2258).
int start_interactive_run(run_options& options);
// Requests: -2 end (the last re-run is written and the prepared run ended),
// 0 re-run without a run file, 1 and 2 re-run writing the run file. The
// re-run's result (1), 0 when Flexitune is off, -1 when abandoned.
int interactive_run_request(int request);
// Ends Flexitune when it is on and drops the working copies; 1.
int end_interactive_run();
// Ends it without the last re-run, for the engine's shutdown (the model may
// be gone already).
void abandon_interactive_run();
// After a change of the coming run's values while Flexitune is on: a re-run
// writing the run file, or, with automatic re-runs off, a change marked as
// waiting.
void interactive_refresh();
// FLEXITUNE>AUTO, GO and RESET.
int flexitune_command(const command_entry& command, int check_mode);

// Automatic re-runs switched off by FLEXITUNE>AUTO|0.
extern uint8_t flexitune_no_auto;
// A change waits for a re-run (automatic re-runs off).
extern uint8_t flexitune_change_waiting;

// The series of a slot collected by the last complete re-run, one value per
// saving time; the count written (without a destination: the count). -1 when
// there are none.
int flexitune_series(int32_t slot, float* destination, int32_t capacity);
// The same series by pointer, with the time axis (slot 0's series): the
// pointers stay valid until the next re-run. The count, 0 when there are
// none.
int flexitune_series_pointers(int32_t slot, const float** times, const float** values);
// The run name the re-runs write under; null while Flexitune is off.
const char* flexitune_run_name();
// Set while a run computes its initial values: the holds of the Flexitune
// set's inputs are suspended then (only inputs that count as constants
// hold), so that a held level starts from its initial value.
extern bool flexitune_holds_suspended;
// A count that changes with every re-run, so that what was kept of the run
// being written is known to be stale.
uint32_t interactive_rerun_count();
