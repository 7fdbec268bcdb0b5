#pragma once
// The print options dialog (template 186) over the print settings, and the
// writing of what it changes back to the settings file.
#include <string>

#include "platform/win32/dialogs.h"

struct output_record;

// Shows the dialog for a print job of `output` (null: the general print
// set-up); 1 when closed with OK (the settings hold the dialog's values and
// are written to the settings file last read, when there is one), 0 when
// cancelled (nothing changes).
int print_options_dialog(output_record* output);
INT_PTR print_options_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Writes the print settings to a settings file in the form its reader
// reads them ("print_options", "size_options", "print_dimensions",
// "printer_name", "print_text_hndl", "size_centimeter"): each key's first
// line replaced, missing keys added at the end, every other line kept;
// through a temporary file renamed over it. False when it cannot be written.
bool write_print_settings(const std::string& path);
