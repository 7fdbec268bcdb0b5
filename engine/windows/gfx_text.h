#pragma once
// Texts on the engine's contexts: one anchored line, and text boxes that
// wrap names in sketches, controls and pop-ups (at most 32 lines).
#include <cstdint>

#include "engine/windows/gfx_context.h"

// Draws `text` anchored at (x, y): horizontal 'C' centres on x, 'R' ends at
// x, else starts there; vertical 'B' puts the cell's bottom at y, 'C'
// centres it, 'T' puts its top there, else the baseline is at y (either
// case). `cell` (may be null) gets the text's rectangle: the output record
// keeps it as the text's hot spot.
void gfx_text_at(gfx_context* c, int x, int y, char h_anchor, char v_anchor, const char* text, RECT* cell);

constexpr int GFX_TEXT_BOX_MAX_LINES = 32;

// Draws `text` into `rect` by the shape code (see gfx_text.cpp); `result`
// (may be null) gets the rectangle drawn into, else `rect` itself is inset
// in place. `window` (shape 0) is invalidated over the text; `x` places
// vertical text for shapes without a place of their own. Unless
// `font_selected`, the context's current font description is selected for
// the drawing. Returns the y below the last line (0 for an empty text).
int gfx_text_box(gfx_context* c, RECT* rect, int shape, const char* text, RECT* result, HWND window, int x,
                 bool font_selected);

// The lines a text box would draw, as UTF-8, for `available_width` pixels
// and `available_height` (the wrapping of gfx_text_box on its own).
struct gfx_wrap_result {
  int lines = 0;
  int pass = 1;
  int starts[GFX_TEXT_BOX_MAX_LINES] = {}, ends[GFX_TEXT_BOX_MAX_LINES] = {};  // UTF-16 positions
};

// height << 16 | width of `length` bytes of the UTF-8 text on `dc`.
int32_t text_extent_packed(HDC dc, const char* text, int length);
