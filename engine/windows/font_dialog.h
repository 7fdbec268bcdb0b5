#pragma once
// The font selection dialog (template 164) on a font record, with its live
// sample (class "Trevik_font", dispfont_proc).
#include <cstdint>

#include "engine/foundation/settings_fonts.h"
#include "platform/win32/dialogs.h"

// 0 cancelled, 1 OK with the font as it was, 2 OK with a changed font; on
// OK the record takes the dialog's font. A non-zero `colour_mode` lets the
// colour also be none. `five_colours` (or null, which hides them) are the
// output's colours shown by 1723-1727 and stored back on OK.
int select_font_dialog(font_desc* font, int colour_mode, int32_t* five_colours = nullptr);
INT_PTR selfont_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Reads the dialog's font; false when its face or size cannot be read.
bool read_font_dialog(HWND dialog, font_desc* out);
