#pragma once
// Text output records: the title, placement, font and lines of a text output
// window (the Units Check's report, custom reports). Where engine outputs
// open (a host window or a pending container) the record shows its lines in
// a text output window; without one it only keeps what it would show.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"

struct grid_output;
struct text_view;

struct text_output {
  std::string title;
  int32_t left = -1, top = -1, width = -1, height = -1;  // -1: default placement
  bool has_font = false;
  font_desc font{};
  std::vector<std::string> lines;  // finished lines
  std::string partial;             // text after the last line break
  // Called by free_text_output before the record goes (the Units Check sets
  // one that forgets its window).
  void (*destroy_action)(text_output* record) = nullptr;
  // A grid output standing behind the record: each line goes to the grid
  // instead (cut at tabs into cells while the document asks for it).
  grid_output* grid = nullptr;
  // The window showing the lines, or null; closing it frees the record.
  text_view* view = nullptr;
};

// A new text output record; -1 position values mean default placement.
text_output* open_text_output(const char* title, int32_t left, int32_t top, int32_t width, int32_t height, int,
                              const font_desc* font);
// Writes formatted text into the record: each line break ends a line. The
// number of bytes written; 0 without a record. A record with a grid hands
// each line, the last one too, to the grid as a label-only line.
int outwin_printf(int, text_output* record, int, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Frees the record (its destroy action first) and forgets it when it is the
// engine's current output record. 1.
int free_text_output(text_output* record);
// The text output records open now, oldest first.
const std::vector<text_output*>& open_text_outputs();
