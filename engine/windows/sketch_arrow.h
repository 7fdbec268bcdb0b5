#pragma once
// Sketch arrows: where an arrow leaves and enters its end objects (straight,
// polyline, flow pipe, or an arc through its first point), the arrowhead's
// base, and their drawing with heads, delay marks and labels.
#include <cstdint>

#include "engine/windows/sketch_record.h"

// Arrowhead width and length in sketch units while one arrow is laid out
// (the settings, widened for thick lines and pipes).
struct sketch_head_size {
  double width, length, ratio;
};
sketch_head_size sketch_arrow_head(int style);

// Circle through three points: 0 when there is none (collinear points, a
// radius of 2500 or more); else 1 with the centre (rounded half away from
// zero) and the rounded radius.
int circle_through_points(double x1, double y1, double x2, double y2, double x3, double y3, int32_t* cx, int32_t* cy,
                          int32_t* radius);

// Pipes: the first and last points moved so that the end segments meet the
// end objects at right angles.
void reroute_pipe(uint8_t* arrow, const uint8_t* from, const uint8_t* to);

// Lays an arrow of the working copy out from its end objects and points.
void layout_sketch_arrow(sketch_fields* sketch, uint8_t* arrow);

// Draws one arrow: pass 1 normal, 2 selected, 3 halo.
void draw_sketch_arrow(output_record* record, uint8_t* arrow, int pass);

// The first arrow of any view whose start shows `cause` and whose end shows
// `effect`: 1 with its line style, colour and label character, else 0.
int find_sketch_link(model_db model, int32_t cause, int32_t effect, int* style, int32_t* colour, int* label);
