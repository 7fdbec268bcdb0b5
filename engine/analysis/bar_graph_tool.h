#pragma once
// The Bar Graph tool: the chosen elements of the workbench variable's
// varying subscript as groups of bars, one bar per displayed run, at a
// chosen time, or histograms of its values.
#include <cstdint>
#include <cstdio>

#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct bar_graph_options {
  font_desc fonts[2];  // 12 and 10 points in the engine's default face
  float given_time;    // the time of time mode 3
  float value_min, value_max;          // of histograms, NA from the data
  float frequency_min, frequency_max;  // of fraction histograms, NA free
  int32_t bins;        // at least 2 are used
  uint8_t time_mode;   // 0 initial, 1 final, 2 the model's special time, 3 given, 5 the whole run
  uint8_t horizontal;
  uint8_t display_mode;  // 0 bars, 1 histogram over time, 2 across simulations, 3 across elements
  uint8_t no_outer_bins;
  uint8_t fractions;
  uint8_t cumulative;
  int8_t sort;         // bars only: by run k, positive ascending, negative descending
  uint8_t unstored;
};

// The tool's handler in the tool table: the size of its option record; mode
// 0 sets the defaults, reads the option line that follows and installs the
// tool's run callback; mode 1 writes the option line to `out`.
int bar_graph_tool_setup(int mode, tool_record* record, FILE* out, char* line);
// Runs the tool once on the workbench variable and the displayed runs.
int bar_graph_tool_run(tool_record* record, const char* option);
// Puts the handler into the tool table.
void install_bar_graph_tool();
