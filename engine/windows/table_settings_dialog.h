#pragma once
// The conversion dialog of a table (template 231): the table's layout typed
// in, checked in a fixed order, with previews of one column and one row.
#include "engine/import/table_convert.h"
#include "platform/win32/window.h"

constexpr int TABLE_SETTINGS_TEMPLATE = 231;

// The dialog procedure, exported by name for hosts that run the dialog
// themselves.
extern "C" __attribute__((visibility("default"))) INT_PTR tab2qdf_proc(HWND dialog, UINT message, WPARAM wparam,
                                                                       LPARAM lparam);
// Fills the controls from the settings of the running conversion.
void fill_settings_dialog(HWND dialog);
// Checks the controls in order and takes them into the settings: 0, or the id
// of the first control that is missing or invalid (the settings then stay).
int read_settings_dialog(HWND dialog);
// Runs the dialog over a table and its settings: 1 accepted, 0 cancelled.
int run_table_settings_dialog(cell_table* table, table_settings* settings, const char* input_name);
