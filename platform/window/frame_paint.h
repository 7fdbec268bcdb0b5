#pragma once
// The default drawing of a window's frame (WM_NCPAINT, WM_NCACTIVATE).
#include "platform/win32/window.h"

// Draws the borders, the caption (active or not) and the edges the window's
// styles give it into its window context; nothing for a frameless window.
void plat_paint_window_frame(HWND hwnd, bool active);
