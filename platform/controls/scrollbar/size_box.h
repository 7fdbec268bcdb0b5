#pragma once
// The size box of a "ScrollBar" with SBS_SIZEBOX or SBS_SIZEGRIP: dragging
// it resizes the top-level window it sits in, by the mouse's movement.
#include "platform/win32/window.h"

namespace plat_scroll {

// Each answers whether it handled the message (a size box's mouse input).
bool size_box_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace plat_scroll
