// Fitting a strip output to its page: the largest of the three fonts at
// which the strips keep at least 60 % of their nominal height.
#include <algorithm>

#include "engine/analysis/strip_output.h"
#include "engine/windows/gfx_context.h"

namespace {

// Chooses the font and scales with which a strip output fits its page. Both fits try the fonts
// from the given index on, subtract the text lines from the page height and compare the rest with
// what the plots want. They stop at the first scale of at least 0.6, or keep the last font's
// result. The chosen font stays set, and the scales go to the context for the painter.
constexpr double SMALLEST_SCALE = 0.6;

int line_height(gfx_context* c) { return c ? c->line_height : 16; }

// The strip's height in pixels before scaling.
int nominal_strip_pixels(const gfx_context* c, const strip_output* s) {
  return strip_height_cache ? strip_height_cache : gfx_cm_to_pixels(c, s->strip_height / 10.0, 0);
}

void use_font(gfx_context* c, strip_output* s, int index) {
  s->font_index = uint8_t(index);
  if (c) gfx_set_font(c, &s->fonts[index], nullptr, 0, -1, 0, nullptr);
}

void keep_scales(gfx_context* c, double horizontal, double vertical) {
  if (!c) return;
  c->layout_scale_h = horizontal;
  c->layout_scale_v = vertical;
}

}  // namespace

double fit_strip_fonts(gfx_context* c, strip_output* s, int n, int constants, int runs, int* width, int* height,
                       int font_index) {
  double horizontal = 1, vertical = 0;
  for (int index = std::clamp(font_index, 0, STRIP_FONT_COUNT - 1); index < STRIP_FONT_COUNT; ++index) {
    use_font(c, s, index);
    const int fh = line_height(c);
    // Text lines that don't shrink: one per run, two per strip and one more. Two runs and three
    // strips at 16 pixels take 144.
    const int G = fh * (runs + 2 * n + 1);
    const int F = G + n * nominal_strip_pixels(c, s);
    // Each constant takes a name line and one line per two runs: three runs and two constants at
    // 16 pixels give 16 + 3 * 20 * 2 = 136.
    const int Q = constants ? fh + ((runs + 1) / 2 + 1) * (fh + 4) * constants : 0;
    const int h2 = constants ? fh : 0;
    const int w = std::max(1, gfx_cm_to_pixels(c, s->strip_width / 10.0, 1));
    const int requested = fh + F + Q;
    int W = w, H = requested;
    gfx_page_size(c, &W, &H);
    *width = W;
    *height = H;
    horizontal = double(W) / w;
    const int free_height = H - fh - h2 - G;
    // What may shrink is the plots and the constants list. Wanting 300 with 240 free gives 0.8.
    const int scaled = requested - fh - h2 - G;
    // Lookups only, or nothing to scale: the layout stands as it is.
    if (scaled <= 0)
      vertical = 1;
    else
      vertical = free_height > 1 ? double(free_height) / scaled : 0;
    if (vertical >= SMALLEST_SCALE) break;
  }
  keep_scales(c, horizontal, vertical);
  return vertical;
}

double fit_sensitivity_fonts(gfx_context* c, strip_output* s, int n, int runs, int* width, int* height,
                             int font_index) {
  double horizontal = 1, vertical = 0;
  for (int index = std::clamp(font_index, 0, STRIP_FONT_COUNT - 1); index < STRIP_FONT_COUNT; ++index) {
    use_font(c, s, index);
    const int fh = line_height(c);
    // One line more than the plain strip fit, matching the line of band labels; only the plots
    // shrink here, as no constants are counted.
    const int G = fh * (runs + 2 * n + 2);
    const int strips = n * nominal_strip_pixels(c, s);
    const int w = std::max(1, gfx_cm_to_pixels(c, s->strip_width / 10.0, 1));
    int W = w, H = G + strips + fh;
    gfx_page_size(c, &W, &H);
    *width = W;
    *height = H;
    horizontal = double(W) / w;
    const int free_height = H - fh - G;
    if (strips <= 0)
      vertical = 1;
    else
      vertical = free_height > 1 ? double(free_height) / strips : 0;
    if (vertical >= SMALLEST_SCALE) break;
  }
  keep_scales(c, horizontal, vertical);
  return vertical;
}
