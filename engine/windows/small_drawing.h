#pragma once
// Small drawing services of the engine's windows: a bitmap copied whole, and
// the banner line of the work-in-progress window and the about box.
#include <cstddef>

#include "platform/win32/gdi.h"

// Copies the whole bitmap to (x, y) of `dc`; nothing without a bitmap.
void blit_bitmap(HDC dc, int x, int y, HBITMAP bitmap);
// The engine's product name and version in the banner's words, cut to fit
// `size` bytes. Returns the buffer.
char* format_engine_banner(char* buffer, size_t size);
// An output record presented to its caller as it is.
void* present_output_record(void* record);
