#pragma once
// What the strip-type tools share while they build their windows: the runs
// opened for them, a context to measure in, the grouping of the listed
// variables, and the prepare callbacks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/strip_output.h"

// The selected runs, opened for the tool while it builds (those it opened
// are closed again when the scope ends, whatever way it ends).
struct strip_run_scope {
  // False when no run is selected or none opens.
  bool open();
  ~strip_run_scope() { close(); }
  // Closes the runs opened here now (before a report that may not return).
  void close();
  std::vector<int> opened;
};
// The runs of the scope now open: loaded-run indices, shown names, kinds.
const std::vector<int>& strip_tool_runs();
std::vector<std::string> strip_tool_run_names();
const std::vector<char>& strip_tool_run_kinds();

// The tool's kind filter and walk options for the time it lists its
// variables; the engine-wide ones are given back after.
struct tree_walk_scope {
  tree_walk_scope(const uint8_t kinds[9], int initial, int dynamic);
  ~tree_walk_scope();
  uint8_t saved_kinds[9];
  int32_t saved_initial, saved_dynamic;
};

// A context to measure in: the given one, else one of the screen made here
// and given back by close() or the destructor.
struct measuring_context {
  explicit measuring_context(gfx_context* given);
  ~measuring_context();
  void close();
  gfx_context* c = nullptr;
  bool own = false;
};
// The context a tool command draws into (a printer page or an export), or
// null for a window.
gfx_context* tool_drawing_context();

// The entries of the listed variables by kind: time series (kinds 1 to
// 21, and constants too when `constants_as_strips`), constants (22 to 25)
// and lookups (26, when `lookups_as_strips`); every element an entry.
strip_window_plan plan_strip_entries(model_db model, tree_node* list, bool show_comments, bool lookups_as_strips,
                                     bool constants_as_strips);

int prepare_strip_output(output_record* record);
int prepare_sensitivity_output(output_record* record);
