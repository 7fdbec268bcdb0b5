#pragma once
// Input and output objects of a sketch view (comments with flags bit 3): a
// slider for a constant (kind 0), a graph or report (1) or a tool's output
// (2). On the loaded model's own sketch a slider gets a slider window in the
// surface; everything else, and every object on printers and copies or in
// another model's sketch, is drawn as its placeholder figure.
#include <cstdint>
#include <string>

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
