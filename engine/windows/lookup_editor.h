#pragma once
// The lookup editor: a modal dialog in which the user changes the points of
// one lookup of the loaded model with the mouse on a plot or as numbers in a
// list. The result goes into the working copies of the coming run (the
// loaded model's own lookups are never written); during Flexitune every
// change reaches the prepared run at once and the model runs again.
#include "platform/win32/dialogs.h"

// Opens the editor for a lookup ("name" or "name[elements]"): 1 when closed
// with OK (the points then written back), 0 when cancelled or not opened
// ("Lost Lookup %s" for a name that is no lookup; a run in progress).
int edit_lookup_by_name(const char* name);

// The editor's dialog procedure (template 175).
extern "C" __attribute__((visibility("default"))) INT_PTR lookup_ed_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                          LPARAM lparam);
// The lookup change dialog (template 230): the model's lookups, one line per
// element; OK or a double-click opens the editor for the selected line.
extern "C" __attribute__((visibility("default"))) INT_PTR tab_change_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                           LPARAM lparam);
// Runs the lookup change dialog for one lookup (0: every lookup); 0 during a
// game.
int open_lookup_change_dialog(int32_t variable);

// Shows a message at the error level without leaving the running dialog.
void report_in_dialog(int number);
