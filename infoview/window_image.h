#pragma once
// A top-level window as it stands on the screen (frame, caption and every
// child painted), for saving as PNG.
#include <cairo.h>

#include <string>

#include "platform/win32/window.h"

// A new image the caller destroys; null for a bad window.
cairo_surface_t* trvinfo_window_image(HWND hwnd);
bool trvinfo_save_window_png(HWND hwnd, const std::string& path);
