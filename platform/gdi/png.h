#pragma once
// Saving what was drawn as PNG: a whole surface, a bitmap, or the area a
// context can draw on. Paths are native (UTF-8); the file is written under a
// temporary name and renamed, so a failed save never leaves half a file.
#include <cairo.h>

#include <string>

#include "platform/win32/visual_types.h"

bool save_png(cairo_surface_t* surface, const std::string& path);
bool save_png(HBITMAP bitmap, const std::string& path);
// The context's drawable area (its clip rectangle on the surface).
bool save_png(HDC dc, const std::string& path);
