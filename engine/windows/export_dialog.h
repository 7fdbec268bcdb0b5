#pragma once
// The run data export dialog (template 157): the output file, the format,
// the options, the save list, the points and the code page of an export of
// the run named.
#include <string>
#include <vector>

#include "platform/win32/window.h"

// Shows the dialog for `run_name` with `format` (0-5; another value: DAT)
// chosen. On OK `arguments` gets the eight export arguments (run, output,
// save list, options, interval, start, end, code page) and the result is
// the format code; `browsed` tells whether the output was chosen with the
// save dialog. -1 on cancel.
int ask_export_arguments(const std::string& run_name, int format, std::vector<std::string>* arguments,
                         bool* browsed);
// Sets what the dialog starts with, for a dialog made without asking (a
// picture of it).
void export_dialog_prepare(const std::string& run_name, int format);
INT_PTR ds_exp_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
