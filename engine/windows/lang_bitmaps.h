#pragma once
// Bitmaps of the language file as GDI bitmaps: the work-in-progress
// window's picture (4), the splash picture (6) and the monochrome fill
// patterns (12 onwards).
#include "platform/win32/gdi.h"

// A new bitmap the caller deletes, or null when the language file has no
// drawable bitmap of that number.
HBITMAP lang_bitmap_load(int number);
// The same from a resource record (kind 10, freed here), or when `record`
// is null from resource `index`: two colours give a monochrome bitmap, any
// other a bitmap of the screen's kind (bit-field masks honoured). Null for a
// record whose sizes pass its length or that no loader draws.
HBITMAP lang_bitmap_from_record(void* record, int index);
