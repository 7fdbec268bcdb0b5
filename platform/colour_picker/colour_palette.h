#pragma once
// The colour picker's drop-down palette: a pop-up grid of the 40 colours
// with optional automatic and dialog rows, run as a modal drop-down that
// ends with the chosen entry (-1: none).
#include "platform/win32/window.h"

namespace plat_colour_palette {

constexpr const char16_t* class_name = u"DelvoColourPalette";
// Shows the palette below `button` and runs it; the entry chosen or -1.
// `current` is the entry shown as selected (-1 none).
int run(HWND button, const char16_t* automatic_text, const char16_t* custom_text, int current);
// The rectangle of `entry` in the palette's client area (empty when the
// palette has no such row).
RECT entry_rect(HWND palette, int entry);

}  // namespace plat_colour_palette
