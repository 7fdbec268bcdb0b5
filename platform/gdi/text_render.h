#pragma once
// Text pixels: glyphs rendered by Cairo (grey antialiasing, no hinting)
// into an alpha mask, then blended in the text colour inside the clip. On a
// monochrome surface a pixel is set where coverage reaches one half. Only
// text is antialiased; geometry never is.
#include <vector>

#include "platform/gdi/font_metrics.h"
#include "platform/gdi/raster.h"

namespace gdi {

struct text_run {
  std::vector<text_char> chars;
  std::vector<int> advances;  // device pixels per character
  int width = 0;
};

// Advances of the font, or of `dx` (logical units per UTF-16 unit) when given.
text_run layout_run(const font_instance& f, const dc_state& st, const char16_t* text, int count, const int* dx);

// Draws the run with its baseline starting at device point (x, y), rotated
// by the font's escapement about that point, in `colour`, cut to `extra`
// (device) when given. Underline and strike-out included.
void render_run(target& t, const font_instance& f, const text_run& run, int x, int y, COLORREF colour,
                const RECT* extra);

}  // namespace gdi
