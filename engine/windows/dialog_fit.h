#pragma once
// Fitting an engine dialog to the engine's dialog fonts: the window and
// every child scaled from the font the template gave to the chosen one, or
// to the fallback font when the chosen one makes the dialog larger than the
// screen.
#include "platform/win32/window.h"

// Mode -4: the small dialog font; mode > 0: the parent window's font (and
// the window is resized even when it then passes the screen's edge); any
// other: the dialog font. Returns the font given to the dialog; 0 when no
// font applies (no face set: the dialog keeps its own) and when the dialog
// was closed because nothing fits (messages 1860 and 1861).
HFONT fit_dialog_to_font(HWND dialog, int mode);
// The same for a dialog's WM_INITDIALOG: false only when the dialog was
// closed (it then skips its own opening); without a font to apply it keeps
// the template's font and opens as usual.
bool fit_dialog_or_close(HWND dialog, int mode);
// Moves and resizes every child (children's children too) by the factors
// (w1 / w0, h1 / h0) and gives each the font.
void rescale_dialog_children(HWND parent, HFONT font, int w0, int h0, int w1, int h1);
