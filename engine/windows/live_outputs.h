#pragma once
// The live list: Graph and Bar Graph outputs opened while interactive
// updating is on, redrawn whenever the model's values change.
#include "engine/windows/output_record.h"

constexpr int LIVE_OUTPUT_LIMIT = 32;
// The deferred-work bit that asks for a redraw once the simulation lets go.
constexpr uint32_t LIVE_REDRAW_PENDING = 0x04;

// The graph tools' redraws of a live output with the values so far, given
// the step flag; null until the graph tools are in place (the output is
// then locked and released without drawing).
struct live_output_services {
  int (*update_live_graph)(output_record* record, int step);
  int (*update_live_bar_graph)(output_record* record, int step);
  // Whether the current run is among the loaded runs (null: it is).
  bool (*current_run_loaded)();
  // Shows the current time in the time display dialog when one exists.
  void (*show_current_time)();
};
extern live_output_services live_output_links;
// Set while a simulation step holds the redraws off.
extern uint8_t live_redraw_deferred;

// Adds an output; false when the list is full (the output works but is not
// redrawn live).
bool live_output_add(output_record* record);
// Removes an output; the entries after it move up.
void live_output_remove(output_record* record);
int live_output_count();
output_record* live_output_at(int index);
// After an interactive change of the model: 0 when deferred or nothing is
// listed, else 1. An output whose redraw reports a plain (level 0) message
// leaves the list but stays open; one that cannot be locked within 50 ms is
// skipped this time.
int refresh_live_outputs(int step);
