#pragma once
// The sketch's shared resources: the tool cursors (loaded at start-up), the
// built-in pictures 1 to 50 that comments show (loaded when the first
// sketch opens, from the language file's bitmaps 28 to 77) and the
// arrowhead ratio fixed with them.
#include <cstdint>

#include "engine/simulation/engine_defaults.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"

constexpr int SKETCH_BUILTIN_BITMAPS = 50;
constexpr int SKETCH_FIRST_LANGUAGE_BITMAP = 28;
constexpr int SKETCH_TOOL_CURSORS = 48;

constexpr int FIRST_TOOL_ICON = 6001;
constexpr int LAST_TOOL_ICON = 6243;
// Toolbar icon `number` (FIRST_TOOL_ICON to LAST_TOOL_ICON) from the engine
// library, looked up at its first request at the icon size setting of the
// first icon looked up (until the resources are freed); null when the
// library does not carry it.
HICON sketch_tool_icon(int number);
// Loads the built-in pictures unless picture 1 is there already.
void load_sketch_bitmaps();
void free_sketch_resources();

// Picture n (1 to 50), null when it is not loaded.
HBITMAP sketch_builtin_bitmap(int32_t n);
// Its natural size; false (and 32 x 32) without it.
bool sketch_builtin_size(int32_t n, int32_t* width, int32_t* height);
// The cursor of tool slot `slot` (the standard arrow's record for the two
// slots without a cursor of their own), the cursors loaded from the language
// file at the first request; null for no such slot.
const engine_cursor* sketch_tool_cursor(int slot);
// The cursor kept in place 0 of the picture table.
const engine_cursor* sketch_picture_cursor();
// Half the arrowhead width over its length, as it was when the pictures
// loaded; 0 before.
extern double sketch_head_ratio;

// Copies picture n centred on (cx, cy) at `width` x `height` device pixels;
// two-colour pictures draw in `text_colour` on the context's background, or
// on `fill` when it is set (-1 none). `opaque` fills behind with the background.
void draw_builtin_sketch_bitmap(HDC dc, int32_t n, int cx, int cy, int width, int height, int32_t text_colour,
                                int32_t fill, bool colour, bool opaque);
