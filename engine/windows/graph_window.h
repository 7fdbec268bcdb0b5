#pragma once
// Graph outputs: their window ("Trevik_graphics", graphics_proc in
// engine_window_procs.h), the target a graph draws into (a window or a
// printed page), text hot spots the user selects, axis ranges dragged out,
// and copies and exports of the picture.
#include <string>

#include "engine/windows/output_record.h"
#include "platform/win32/metafile.h"

// Opens where the graph draws: with a printer or echoing context the page
// size becomes its fixed size (a printer starts its document and centres
// the drawing); otherwise a graph window titled with the record's title.
// 1 on success.
int open_graph_target(output_record* record, gfx_context* c, int x, int y, int width, int height);

// Copies the graph to the clipboard as an enhanced metafile (command 489).
// 1 when it was put there.
int copy_graph_output(HWND window, output_record* record);
// Exports to `path` (null: asked with the file dialog): a ".gtx" name gets
// the transfer format, any other a placeable metafile. 1 when written.
int export_graph_output(HWND window, output_record* record, const char* path);
// The 22-byte placeable header and the metafile's bits into `file`; the
// metafile is deleted. Units per inch from the copy's resolution.
int write_placeable_metafile(int width, int height, HMETAFILE metafile, FILE* file, int units_per_inch);

// The export size dialog (template 163): 1 when accepted, the context's
// fixed size then the entered size in pixels.
int ask_export_size(gfx_context* c, output_record* record);
INT_PTR exsize_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Hot spots: the one containing (x, y) (with `spot`, only that one, 10
// pixels' tolerance), 0 none; `offset` gets the bytes of its text left of x.
uint32_t hit_text_spot(output_record* record, int y, int x, uint32_t spot, int* offset);
int invert_text_spot_selection(output_record* record, HWND window, uint32_t spot, int from, int to);
void gfx_xor_guide_line(int position, HWND window);

// The mouse on a graph window (selection and axis dragging); true when
// handled. A button release or a key also ends a waiting local loop, with
// 0 for the release and the key's virtual-key code for a key.
bool graph_mouse_message(HWND window, output_record* record, UINT message, WPARAM wparam, LPARAM lparam);
// Puts back what a lost focus leaves: the selection inverted back, the
// drag forgotten.
void graph_forget_selection(HWND window, output_record* record);
// The selection shown again after a paint.
void graph_paint_selection(HWND window, output_record* record);

// What the graph windows ask of the tools around them; null until they
// exist.
struct graph_window_services {
  // The y-axis range the next drawing uses.
  void (*request_y_range)(output_record* record, float minimum, float maximum);
  // The two x values dragged out on the axis named `name`.
  void (*apply_x_range)(const char* name, float from, float to);
  // Offers the selected text as the workbench variable.
  void (*select_workbench_variable)(const char* text, int start, int end);
  // The model name around `offset` in `text`: its byte bounds.
  void (*word_bounds_at)(const char* text, int offset, int* start, int* end);
};
extern graph_window_services graph_window_links;
