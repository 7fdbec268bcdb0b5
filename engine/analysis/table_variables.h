#pragma once
// What the Table and Stats tools share: the list of variables they show
// (by scope, or the levels of a run that move), the selected runs opened
// for one run of a tool, and the lines written in a run's colour.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/document_tree_node.h"
#include "engine/foundation/model_db.h"

struct grid_output;

// Scopes of the variable list.
constexpr int TABLE_SCOPE_CAUSES = 0;  // the workbench variable and what its equations use
constexpr int TABLE_SCOPE_USES = 1;    // the workbench variable and what uses it

struct table_list_request {
  int scope = 4;
  uint8_t cause_options[2] = {1, 1};  // initial, dynamic: passed to the cause tracing of scope 0
  uint8_t kind_filter[9] = {1, 1, 1, 1, 1, 1, 0, 0, 0};
  bool range_mode = false;  // the levels of the first run that move
  float range_low = 0, range_high = 0;
  int first_run = -1;  // the loaded first run (range mode)
};
// The list: one node per variable or element, each with its element names
// (a node without names gets its own text). `title` receives the title of
// scopes 3, 4 and 5; `shown_scope` the scope the header names (-1 other,
// when a sketch scope fell back to the workbench variable). Null when empty.
tree_node* build_table_variable_list(model_db model, const table_list_request& request, std::string* title,
                                     int* shown_scope);

// The runs selected for display, opened for a tool's run; those it opened
// itself are closed again when it goes.
struct table_runs {
  std::vector<std::string> names;  // as the run list holds them
  std::vector<std::string> shown;  // the runs' own names
  std::vector<char> kinds;
  std::vector<int> runs;           // loaded-run indices, -1 when it did not open
  std::vector<int> opened;
  table_runs() = default;
  table_runs(const table_runs&) = delete;
  table_runs& operator=(const table_runs&) = delete;
  ~table_runs();
  void close();
};
// Opens every selected run; false when none is selected.
bool open_selected_runs(table_runs* runs);

// The colour escape of run i in a label ("\\0\\" to "\\;\\").
std::string run_colour_escape(int run_index);
// Writes a line through the document and gives the grid line it made
// `colour`.
void docprintf_coloured(grid_output* grid, int colour, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The element names of a node (its own text when it has none).
int node_element_names(const tree_node* node, char*** names);
// A name as the table label shows it under its variable's name line: from
// the first "[" on, the whole name when `short_label` is false.
std::string element_label(const char* name, bool short_label);
