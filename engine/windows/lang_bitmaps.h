#pragma once
// Bitmaps of the language file as GDI bitmaps: the work-in-progress
// window's picture (4), the splash picture (6) and the monochrome fill
// patterns (12 onwards).
#include "platform/win32/gdi.h"

// A new bitmap the caller deletes, or null when the language file has no
// drawable bitmap of that number.
HBITMAP lang_bitmap_load(int number);
