#pragma once
// The colour button (class "Trevik_colorbutton") and its palette popup
// (class "Trevik_color"): 64 fixed colours in 8 rows of 8 cells.
#include <cstdint>

#include "platform/win32/window.h"

// Private messages of the colour button.
constexpr UINT CBM_SET_COLOUR = WM_USER + 256;  // lParam colour; wParam non-zero: the flags too
constexpr UINT CBM_GET_COLOUR = WM_USER + 257;  // the colour
// Button flags.
constexpr uint16_t COLOUR_PRESSED = 1;
constexpr uint16_t COLOUR_NEAREST = 2;
constexpr uint16_t COLOUR_NONE_ALLOWED = 4;
constexpr COLORREF COLORREF_NONE = 0xFFFFFFFF;

constexpr int PALETTE_CELLS = 64;
constexpr int PALETTE_WIDTH = 162;
constexpr int PALETTE_HEIGHT = 114;
// The colour of cell `cell` (0-63); cell 0 is "none".
COLORREF palette_colour(int cell);
// The cell at a point of the popup's client area, -1 between cells.
int palette_cell_at(int x, int y);
// Where the popup goes for a button at (x, y) of height `height` (screen).
POINT palette_position(int x, int y, int height, bool above);

LRESULT colorbutton_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT coloring_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the popup for a button: the picked colour, -2 when nothing was picked.
int colour_palette_popup(HWND button, int x, int y, int height, int above, uint16_t flags, COLORREF colour);
