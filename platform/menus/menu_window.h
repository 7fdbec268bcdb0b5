#pragma once
// Pop-up menus as windows, for a display: a cascade of captionless pop-up
// windows drawn in the classic look that the user drives with the mouse and
// the keys. Used only when a presenter is installed; headless, the
// responder answers menus without any window.
#include <string>

#include "platform/window/modal_loop.h"
#include "platform/win32/menus.h"

struct plat_menu_windows;

// A menu opened from a window's menu bar: opened by the keyboard, its first
// item starts selected; Left on its first level, Right on an item without a
// pop-up menu and Esc on its first level end it without a command, and say
// so here, so that the bar moves to the next menu or keeps its selection.
enum class plat_menu_exit { none, escape, left, right };
struct plat_menu_from_bar {
  bool keyboard = false;
  // The bar item's text as it shows ("File"): the title of the menu's
  // window, so that what records the menu names it.
  std::u16string name;
  plat_menu_exit exit = plat_menu_exit::none;
};

// Opens `menu`'s window at screen point `at` (TPM_* alignment in `flags`)
// for `loop`, a loop of kind "menu" that is entered and not yet run: the
// loop's window becomes the menu's, its filter takes the mouse and keys,
// and a choice ends it with the command id (0: none). The owner hears
// WM_INITMENUPOPUP for each pop-up menu opened on the way. Null when the
// window cannot be made.
plat_menu_windows* plat_menu_windows_open(plat_modal& loop, HMENU menu, HWND owner, POINT at, UINT flags,
                                          bool system, plat_menu_from_bar* bar = nullptr);
// Closes every window of the cascade and frees it. A press outside the menu
// that closed it is then made again, so that it reaches the window under the
// mouse as if no menu had been open.
void plat_menu_windows_close(plat_menu_windows* cascade);
// Tracks `menu` for `owner` at screen point `at` as TrackPopupMenu does
// (the responder's loop; windows on a display): the enabled command chosen,
// or 0.
UINT plat_menu_track(HMENU menu, HWND owner, POINT at, UINT flags);
// The same for a menu of `owner`'s menu bar (see plat_menu_from_bar).
UINT plat_menu_track_from_bar(HMENU menu, HWND owner, POINT at, plat_menu_from_bar* bar);
// The mnemonic of a menu text ("&File": f; "&&" is an ampersand), lower case;
// 0 when it has none.
char16_t plat_menu_text_mnemonic(const std::u16string& text);
