#pragma once
// The workbench variable, the one variable the analysis tools work on, with
// a chosen element (or none: all elements) for each of its subscripts; the
// model's time base; and the variable selection list of the control panel,
// kept by the engine until the panel window exists.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

struct workbench_selection {
  model_db model = 0;            // the model the choice was made in
  int32_t variable = 0;          // symbol index; 0 none
  std::vector<int32_t> choices;  // per subscript position: element or range symbol, 0 no choice
  int32_t time_base = 0;         // symbol index of the time base; 0 Time itself
};
extern workbench_selection workbench;

// The selection list of the control panel: names in display form, each
// marked selected or not.
struct panel_list_entry {
  std::string name;
  bool selected;
};
extern std::vector<panel_list_entry> panel_long_list;
// Fills the selection list (each name marked `selected`) and shows it in the
// control panel, choosing the panel's first kind filter when `selected`; the
// number of names. Without names the list is emptied, and the panel's list
// made inactive (the panel activated) once, until it is filled again.
int fill_panel_long_list(const std::vector<std::string>& names, bool selected);
// The control panel's side, installed with the panel window; until then the
// engine only keeps the list.
struct panel_list_services {
  void (*show)(const std::vector<panel_list_entry>& entries, bool first_filter);
  void (*make_inactive)();
};
extern panel_list_services panel_list_links;

// Chooses from `text` (characters `start` to `end`; `end` < 0 the whole
// text): a variable becomes the workbench variable (1); a subscript range
// (mode 1) or a group puts its variables into the selection list (their
// count); 0 when nothing was found (2051, 2052 at level 8 for an unused
// range or an empty group). Modes 0 and -1 tell the callback window; modes of
// 0 and more refresh the tools that follow the workbench variable.
int select_workbench_variable(const char* text, int start, int end, int mode, int keep_marks, int name_scan);
// "name[element,?]": the display name with the chosen elements ("?" for a
// position without a choice); "" with no workbench variable.
std::string workbench_variable_name(int mode);
// After a model is loaded: the saved choice, else the first variable that is
// not hidden (2049 when there is none); then the time base.
void init_workbench_variable();
void select_time_base(model_db model);

// The selection list filled with `variables`, by kind (0 all; 5 also lists
// kind 24), by a wildcard pattern (2050 when nothing matches, unless quiet),
// and a group's members.
void fill_variable_list(model_db model, const std::vector<int32_t>& variables, bool selected);
int fill_variables_by_kind(model_db model, int selector);
int fill_variables_matching(model_db model, const char* pattern, bool ranges_too, bool quiet);
int group_members(model_db model, int32_t group, std::vector<int32_t>* out);

// Refreshing the tool outputs that follow the workbench variable belongs to
// the analysis tools; until they install it nothing is refreshed.
struct workbench_services {
  void (*refresh_tools)();
};
extern workbench_services workbench_links;
