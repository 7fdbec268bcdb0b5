#pragma once
// Reading a palette back. The device is true colour, so a palette changes no
// drawing; it keeps its entries for whoever asks what it holds.
#include "platform/win32/gdi.h"

// Copies up to `count` entries from `start` into `entries` and answers how
// many were copied; with null `entries`, the palette's number of entries. 0
// for no palette.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
