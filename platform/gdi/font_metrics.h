#pragma once
// A font as drawn: the DejaVu face, its pixel size and Windows-style
// metrics. Metrics come from the font's own tables, unhinted, and every
// advance is rounded to whole pixels, so a text measures the same on every
// machine and layouts are in integers as on Windows.
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_faces.h"

namespace gdi {

struct font_instance {
  face fc;
  family fam = family::sans;
  double em = 0;  // pixels per em
  int ascent = 0, descent = 0, height = 0, internal_leading = 0, external_leading = 0;
  int ave_width = 0, max_width = 0;
  int weight = FW_NORMAL;
  bool italic = false, underline = false, strike_out = false;
  int escapement = 0;  // tenths of a degree
  int underline_pos = 0, underline_thickness = 1;  // below the baseline, pixels
  int strike_pos = 0;                              // above the baseline
  LOGFONTW log{};
  // Whole-pixel advance of a character.
  int advance(char32_t c) const;
  unsigned glyph(char32_t c) const;
};

// The font for `log` at the heights of a context's mapping (device pixels).
// False when the DejaVu face cannot be loaded.
bool make_instance(const LOGFONTW& log, const dc_state* st, font_instance& out);
// The font selected in the context (its default font when none).
bool current_instance(dc& d, font_instance& out);

// Characters of UTF-16 text, with the unit index where each begins.
struct text_char {
  char32_t c;
  int unit;
  int units;  // 1, or 2 for a surrogate pair
};
std::vector<text_char> decode_units(const char16_t* text, int count);

// Width of the text in whole pixels.
int text_width(const font_instance& f, const std::vector<text_char>& chars);

TEXTMETRICW text_metrics(const font_instance& f);

}  // namespace gdi
