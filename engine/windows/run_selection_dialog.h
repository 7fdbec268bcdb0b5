#pragma once
// The run selection dialog (template 159): the run files of the current
// folder that are not displayed, beside the displayed runs; loading files,
// taking runs out of the display, choosing the leading runs, a run's
// information and deleting run files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/window.h"

// Runs the dialog modally; its result.
int open_runs_dialog();
extern "C" __attribute__((visibility("default"))) INT_PTR runs_sel_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                          LPARAM lparam);
// The displayed runs into the open dialog, the first `selected` of them
// selected; a count of -1 marks the lists stale until the next activation.
void show_run_list(const std::vector<std::string>& runs, int32_t count, int32_t selected);
// Rebuilds the file list of the open dialog after a run file was written; 1
// when there was a dialog to refresh.
int refresh_run_file_list();
// Puts the dialog behind the run list's seams (and takes it away).
void install_run_selection_links();
void remove_run_selection_links();
