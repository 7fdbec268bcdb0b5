#pragma once
// The plain top-level window our host programs give the engine to draw its
// outputs into: a caption, a system menu and a client area of the asked size.
#include "platform/win32/window.h"

// Null when the window class cannot be registered or the window not made.
HWND make_plain_host_window(const char16_t* class_name, const char16_t* title, int x, int y, int client_width,
                            int client_height);
