// Graph output records: made with their callbacks, sized, opened in a
// window or on a printer page, freed with their data.
#include "engine/analysis/graph_output.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/printing.h"

// Builds and tears down the output record that carries a graph, and settles its pixel size before
// it is opened. The record's tail holds only a pointer to a separately allocated graph_output,
// which graph_of reads back for the sizing and opening code. Sizing may come first through
// set_graph_size; otherwise open_graph_output supplies a default when the record is opened.
graph_line_settings graph_settings;

namespace {

// Clearing the pointer after the delete makes a repeated call harmless, as deleting null does
// nothing.
void destroy_graph(output_record* record) {
  auto** data = static_cast<graph_output**>(output_tail(record));
  delete *data;
  *data = nullptr;
}

}  // namespace

output_record* new_graph_output() {
  output_record* record = new_output_record(sizeof(graph_output*), OUTPUT_KIND_GRAPH);
  if (!record) return nullptr;
  *static_cast<graph_output**>(output_tail(record)) = new graph_output;
  record->prepare = open_graph_output;
  record->draw = paint_graph;
  record->destroy = destroy_graph;
  record->refresh = reload_live_graph;
  return record;
}

graph_output* graph_of(output_record* record) {
  // The kind is tested before the cast because only a graph record's tail holds this pointer.
  if (!record || record->kind != OUTPUT_KIND_GRAPH) return nullptr;
  return *static_cast<graph_output**>(output_tail(record));
}

void free_graph_output(output_record* record) {
  if (!record) return;
  destroy_graph(record);
  free_output_record(record);
}

void graph_font_template(font_desc fonts[GRAPH_FONT_COUNT]) {
  static const int8_t sizes[GRAPH_FONT_COUNT] = {12, 10, 8, 16, 12, 48};
  const char* face = engine_settings.fonts[0].face[0] ? engine_settings.fonts[0].face : "Times New Roman";
  for (int i = 0; i < GRAPH_FONT_COUNT; ++i) {
    fonts[i] = font_desc{};
    fonts[i].size = sizes[i];
    // The copy stops one byte short of the field, so the zeroed descriptor keeps its terminator.
    std::memcpy(fonts[i].face, face, std::min(std::strlen(face), size_t(FONT_FACE_BYTES - 1)));
  }
}

void set_graph_size(output_record* record, int size_mode, double custom_width, double custom_height) {
  graph_output* g = graph_of(record);
  if (!g) return;
  double w = 6, h = 4;  // inches
  switch (size_mode) {
    case 0:
      // One side too small drops both to 6 x 4. With centimetres set, 16 becomes about 6.3 inches
      // here and 16 cm again below.
      if (custom_width > 0.4 && custom_height > 0.4) {
        const double unit = engine_settings.size_centimeter[0] ? 1 / 2.54 : 1;
        w = custom_width * unit;
        h = custom_height * unit;
      }
      break;
    case 1: w = 4, h = 3; break;
    case 3: w = 8, h = 6; break;
    case 4: w = 30, h = 30; break;
    default: break;
  }
  g->width = gfx_cm_to_pixels(nullptr, w * 2.54, 1);
  g->height = gfx_cm_to_pixels(nullptr, h * 2.54, 0);
}

int open_graph_output(output_record* record) {
  graph_output* g = graph_of(record);
  if (!g) return 0;
  gfx_context* c = record->context;
  if (g->width == 0) {
    g->width = gfx_cm_to_pixels(c, 15.24, 1);
    g->height = gfx_cm_to_pixels(c, 10.16, 0);
  }
  // The orientation is applied before the page size is read; w and h are copies, so the stored
  // size stays unchanged.
  if (c && c->device_kind == GFX_PRINTER) prepare_printer_context(c, g->print_orientation);
  int w = g->width, h = g->height;
  if (c) gfx_page_size(c, &w, &h);
  return open_graph_target(record, c, -1, -1, w, h);
}
