#pragma once
// DefWindowProcW opens a window's system menu (SC_KEYMENU with ' ', as
// Alt+Space sends it) through the menu module, which installs itself here:
// the window core knows nothing of menus.
#include "platform/win32/window.h"

using plat_system_menu_tracker = void (*)(HWND window);
void plat_set_system_menu_tracker(plat_system_menu_tracker tracker);

// A window's menu bar on a display: the menu module draws it into the frame
// (`bar` in window coordinates), tracks a press on it (HTMENU) and the keys
// that reach it (SC_KEYMENU: `key` 0 for Alt or F10 alone, else the
// character typed with Alt). Headless the bar's room stays empty, as before.
struct plat_menu_bar_hooks {
  void (*paint)(HWND window, HDC window_dc, const RECT& bar) = nullptr;
  void (*track)(HWND window, POINT screen) = nullptr;
  void (*keys)(HWND window, char16_t key) = nullptr;
};
void plat_set_menu_bar_hooks(plat_menu_bar_hooks hooks);
plat_menu_bar_hooks plat_menu_bar();
