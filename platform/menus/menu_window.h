#pragma once
// Pop-up menus as windows, for a display: a cascade of captionless pop-up
// windows drawn in the classic look that the user drives with the mouse and
// the keys. Used only when a presenter is installed; headless, the
// responder answers menus without any window.
#include "platform/window/modal_loop.h"
#include "platform/win32/menus.h"

struct plat_menu_windows;

// Opens `menu`'s window at screen point `at` (TPM_* alignment in `flags`)
// for `loop`, a loop of kind "menu" that is entered and not yet run: the
// loop's window becomes the menu's, its filter takes the mouse and keys,
// and a choice ends it with the command id (0: none). The owner hears
// WM_INITMENUPOPUP for each pop-up menu opened on the way. Null when the
// window cannot be made.
plat_menu_windows* plat_menu_windows_open(plat_modal& loop, HMENU menu, HWND owner, POINT at, UINT flags,
                                          bool system);
// Closes every window of the cascade and frees it.
void plat_menu_windows_close(plat_menu_windows* cascade);
// Tracks `menu` for `owner` at screen point `at` as TrackPopupMenu does
// (the responder's loop; windows on a display): the enabled command chosen,
// or 0.
UINT plat_menu_track(HMENU menu, HWND owner, POINT at, UINT flags);
