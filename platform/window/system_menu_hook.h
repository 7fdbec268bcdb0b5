#pragma once
// DefWindowProcW opens a window's system menu (SC_KEYMENU with ' ', as
// Alt+Space sends it) through the menu module, which installs itself here:
// the window core knows nothing of menus.
#include "platform/win32/window.h"

using plat_system_menu_tracker = void (*)(HWND window);
void plat_set_system_menu_tracker(plat_system_menu_tracker tracker);
