#pragma once
// One process-wide hook told of each window about to be destroyed, before
// its WM_DESTROY: the clipboard uses it to have a going owner render its
// delayed formats while it can still answer messages.
#include "platform/win32/window.h"

using plat_window_dying_hook = void (*)(HWND window);
void plat_set_window_dying_hook(plat_window_dying_hook hook);
