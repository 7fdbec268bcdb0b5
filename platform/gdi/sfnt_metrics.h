#pragma once
// What measuring text needs of a TrueType face, read from the font file's
// own tables (head, maxp, hhea, hmtx, OS/2, post and the Unicode character
// map) without FreeType: a program that measures text but draws none (a
// headless run sizing its progress window) then never binds FreeType nor
// the libraries it links. The reader answers exactly as FreeType does for
// the faces it takes: the character map FreeType would choose, a glyph
// index past the face's glyphs as 0, an advance in font units from the
// horizontal metrics. It takes only files it can read whole and in order
// (one face, every table it reads in the file and long enough, a sorted
// character map of format 4 or 12); for any other file it answers false
// and the face is measured through FreeType as before.
#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

struct sfnt_metrics {
  int units_per_em = 0;
  int glyph_count = 0;
  // hhea
  int ascender = 0, descender = 0, line_gap = 0, max_advance = 0;
  // OS/2
  int avg_char_width = 0, strikeout_position = 0, win_ascent = 0, win_descent = 0;
  // post
  int underline_position = 0, underline_thickness = 0;

  // The glyph of a character (0: none), as FT_Get_Char_Index answers.
  unsigned glyph(char32_t c) const;
  // The advance of a glyph in font units, as FT_Get_Advance answers with
  // FT_LOAD_NO_SCALE; false for a glyph the face does not have.
  bool advance(unsigned glyph, int* units) const;

  // hmtx's advances, numberOfHMetrics of them (the last one stands for the
  // glyphs after them).
  std::vector<uint16_t> advances;
  // The chosen character map's subtable, its format 4 or 12.
  std::vector<uint8_t> map;
  int map_format = 0;
};

// Reads the face at `path`; false when it is no file this reader takes.
bool read_sfnt_metrics(const std::string& path, sfnt_metrics& out);

}  // namespace gdi
