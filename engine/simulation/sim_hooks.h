#pragma once
// What a run tells its host, and the window work it lets run while it goes.
// Each may be unset.
#include <cstdint>

// Called with 0 when a run body starts and with 1 once a run is prepared; a
// zero answer to the latter counts as an error and stops the run.
extern int (*sim_start_callback)(int when);
// Called with 0 after a run body (its saved values are still in the run
// store then) and with 1 from end_run.
extern void (*sim_finished_callback)(int when);
// Runs the window work that is pending at a status update (the progress
// window's keys and buttons set stop_request from there). Unset: the status
// display's own dispatch.
extern void (*sim_window_work)();

// The engine's own outputs around a run body: the work-in-progress graphs
// are built as it starts and brought up to its last saved values when it
// ends. Unset until the output tools install them.
struct sim_output_services {
  void (*run_starting)();
  void (*run_body_done)();
  // A Flexitune re-run has new results: the live outputs reload in place.
  void (*interactive_rerun_done)();
};
extern sim_output_services sim_output_links;

// Shows a status-line message with the current time and lets pending window
// work run.
void sim_status_update(int message, double time);
