#pragma once
// Showing the definitions of the current model's graph set: graphs, bar
// graphs and tables through the output tools, reports as text outputs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "engine/simulation/graph_sets.h"

// The output tools that build graphs, tables and bar graphs from a
// definition; each gives the new output (null when none). Until they are
// installed, each request is recorded (custom_output_requests) and counts as
// shown.
struct custom_build_services {
  void* (*build_custom_graph)(const graph_set* set, uint32_t definition);
  void* (*build_custom_table)(const graph_set* set, uint32_t definition);
  void* (*build_custom_bar_graph)(const graph_set* set, uint32_t definition);
};
extern custom_build_services custom_build_links;

// The text outputs that show reports: one opened with a title, place (-1:
// the default) and font, then written to. The text outputs install these
// when they are linked in; until then a report shows nothing.
struct report_output_services {
  void* (*open)(const char* title, int32_t left, int32_t top, int32_t width, int32_t height, const font_desc* font);
  void (*write)(void* output, const char* text);
};
extern report_output_services report_output_links;

struct custom_output_request {
  uint8_t kind = 0;
  std::string name;
  int16_t left = 0, top = 0, width = 0, height = 0;
};
std::vector<custom_output_request>& custom_output_requests();

// The temporary output record of a CUSTOM command whose option begins with
// "!": it is the current output record while the command's output is shown,
// and a definition shown before leaves its earlier output in it.
struct custom_output_target {
  void* earlier_output = nullptr;
};
extern custom_output_target* current_custom_target;

// Shows the definition called `name` (mode 1: only when it is a WIP one), or
// without a name the definition at store offset `item`, or every WIP
// definition. The number of outputs shown.
int show_custom_graph(const char* name, uint32_t item, int mode);
// The name the user chose from the current set's definitions; null when the
// set is empty or the choice cancelled.
const char* choose_custom_graph(const char* prompt);
// The position of the definition that showed `output` (its reference cleared);
// the number of definitions when none did.
int graph_set_item_index(const void* output);
// Writes the report at store offset `definition` into a new text output.
void* show_custom_report(const graph_set* set, uint32_t definition);
// The output last shown for a definition (null: none).
void* shown_output(const graph_set* set, uint32_t definition);
