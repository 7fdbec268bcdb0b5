#pragma once
// The Graph tool: the workbench variable (each chosen element of it) over
// time in every run selected for display, one line per element and run.
// Its options live in the tool's option record and are stored in a tool-set
// file as one option line and three text lines (title, footer, stamp).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct graph_options {
  font_desc fonts[6];  // legend, smaller legend, smallest legend, title, axes, stamp
  float width, height;  // custom size (size mode 0)
  uint8_t size_mode;    // 0 custom, 1 small, 2 medium, 3 large, 4 huge
  uint8_t graph_type;   // 0 lines, 1 cumulative, 2 stacked
  int8_t markers;       // 0 lines, above 0 marker symbols, -1 filled stacked areas
  uint8_t labels_between;
  uint8_t fixed_x_divisions;  // 1: the engine's division setting
  uint8_t reserved[11];       // stored and read back
  uint8_t unstored;
  uint8_t variable_selection;  // 2 the sketch's selection, 4 a panel per variable, 8 one panel
  uint8_t hide_parts;          // 1 legend, 2 title, 4 x-axis label
  uint8_t hide_empty;
};

// The tool-set handler of "Graph": mode 0 sets the defaults and reads the
// option line and the three text lines that follow, mode 1 writes them.
// The option record's size.
int graph_tool_setup(int mode, tool_record* record, FILE* out, char* line);
// Puts the handler into the tool table.
void install_graph_tool();
// The tool callback: runs the tool once on the workbench variable. 1 when a
// graph was made.
int run_graph_tool(tool_record* record, const char* option);

// The texts kept with the options (title, footer, stamp; "" unset).
const std::string& graph_tool_text(const tool_record* record, int which);
