#pragma once
// Input and output objects of a sketch view (comments with flags bit 3): a
// slider for a constant (kind 0), a graph or report (1) or a tool's output
// (2). On the loaded model's own sketch a slider gets a slider window in the
// surface; everything else, and every object on printers and copies or in
// another model's sketch, is drawn as its placeholder figure.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/windows/sketch_record.h"

// The object's text "n,rest" with variable n's display name put for n.
std::string sketch_reference_text(model_db model, const char* text);
// Minimum, maximum and step of a slider text ("%lg,%lg,%lg" behind the
// variable's name; 0, 100 and 0 when missing).
void sketch_slider_range(const char* rest, double* min, double* max, double* step);

// Makes the windows of the view's input objects (`refresh_only`: keeps the
// windows there are). Nothing unless windows are wanted (state 1 or 2) and
// the sketch is the loaded model's.
void update_sketch_io_windows(output_record* record, bool refresh_only);
// Destroys the windows; state 1, so the next drawing makes them again.
void close_sketch_io_windows(output_record* record);

// Draws an input/output object after its outline (pass 1 normal, 2 selected).
void draw_sketch_io_object(output_record* record, uint8_t* node, int32_t colour, int pass);
// The placeholder figures: a slider's frame, an output's icon with its text.
void draw_io_object_frame(output_record* record, const uint8_t* node);
void draw_sketch_output_icon(output_record* record, const uint8_t* node, const char* text);

// Graphs, reports (kind 1) and tool outputs (kind 2) in the surface: made at
// `box` (surface pixels) with the surface as the pending container. An old
// window is moved to the box; with `refresh_only` a graph is shown again only
// when it follows the run and a tool is not run again. Gives the object's
// window: the new one (the old one is sent the close command), else the old
// one, else null.
HWND show_sketch_io_output(output_record* record, const uint8_t* node, const std::string& text, int32_t variable,
                           const RECT& box, HWND old_window, bool refresh_only);
// On a printer or copy: the output shown in `window` draws itself into `box`
// (the context's pixels, inside the object's frame). False when there is no
// such output or it stayed locked.
bool print_sketch_io_output(output_record* record, HWND window, const RECT& box);
// The loaded model's shown sketch: its outputs refreshed in place.
void refresh_sketch_io_windows();
// After runs, run loads and data changes: the windows holding sketches are
// repainted and every sketch's outputs made anew.
void refresh_host_sketch_windows();
// Keeps outputs made while it lives off the live list: the sketch redraws them.
class sketch_live_list_guard {
 public:
  sketch_live_list_guard();
  ~sketch_live_list_guard();
  sketch_live_list_guard(const sketch_live_list_guard&) = delete;
  sketch_live_list_guard& operator=(const sketch_live_list_guard&) = delete;

 private:
  std::vector<output_record*> kept_;
};
