#pragma once
// The variable chooser (template 244): a kind filter, a name pattern, the
// list of names, an element chooser and an information line. Run modally by
// select_variable_dialog; without an OK button the same procedure serves a
// browsing panel that makes the chosen name the workbench variable.
#include <cstdint>
#include <string>

#include "platform/win32/dialogs.h"

// What the caller sets before the dialog runs and reads after it; pattern,
// filter and place carry over from one use to the next.
struct variable_dialog_state {
  std::string title;        // empty: the template's title
  int options = 0;          // bit 0 strict names and a disabled element chooser; bit 1 ranges in pattern lists
  std::string information;  // the information variable ("" none)
  int kind_filter = 0;      // index into the filter table; below -1 that filter, locked
  std::string pattern;      // the last pattern typed ("" none)
  RECT place{};             // the window when it last closed (width 0 none)
  std::string result;       // the chosen name
};
extern variable_dialog_state variable_dialog;

// The kind filter table: label and kind (-1 all variables, -2 orphans).
struct kind_filter_row {
  const char* label;
  int kind;
};
int kind_filter_count();
const kind_filter_row& kind_filter_at(int index);

INT_PTR variable_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The chosen name (scratch memory), or null when cancelled. A kind code
// below 0 is used as its absolute value; kind 138 locks the filter to
// groups. An initial pattern holds for this run only.
const char* select_variable_dialog(const char* title, const char* initial_pattern, int kind_code, int keep_mode,
                                   int options, const char* information_variable);

// The entries of the element chooser for `variable`: "[range,range]", then
// every combination of elements, the last subscript fastest (at most
// `limit` entries; each within 511 bytes with the name in front).
std::vector<std::string> element_choices(const char* variable, size_t limit);

// The engine's selection list shown in the browsing panel (installed with
// the engine's dialogs).
void install_panel_list_links();
void remove_panel_list_links();
