#pragma once
// Bitmaps of the language file as GDI bitmaps: the work-in-progress
// window's picture (4), the splash picture (6), the monochrome fill
// patterns (12 onwards) and the four bitmaps font set-up keeps.
#include "platform/win32/gdi.h"

// A new bitmap the caller deletes, or null when the language file has no
// drawable bitmap of that number.
HBITMAP lang_bitmap_load(int number);
// The same from a resource record (kind 10, freed here), or when `record`
// is null from resource `index`: two colours give a monochrome bitmap, any
// other a bitmap of the screen's kind (bit-field masks honoured). Null for a
// record whose sizes pass its length or that no loader draws.
HBITMAP lang_bitmap_from_record(void* record, int index);

// Font set-up keeps bitmaps 10, 9, 25 and 27 from its first call until the
// window classes go (unregister_window_classes); each is read when
// font_bitmap first asks for it. Loading again keeps those held; font_bitmap
// gives the held bitmap of a number, or null.
constexpr int FONT_BITMAP_COUNT = 4;
void load_font_bitmaps();
HBITMAP font_bitmap(int number);
void free_font_bitmaps();
