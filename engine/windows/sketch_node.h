#pragma once
// Sketch node objects (variables, valves, comments, pictures): visibility by
// hidden level, colours, shapes, texts, bitmap pictures, their sizing from
// their content, the drawing of a whole view and the hit test.
#include <cstdint>
#include <string>

#include "engine/windows/sketch_record.h"

// Draws the current view into `context` (window paint, printer or copy):
// unselected objects first, then the selected ones on top.
int draw_sketch(output_record* record, gfx_context* context);
void draw_sketch_node(output_record* record, uint8_t* node, bool draw_shape, int pass);
// Sets the half sizes of object `n` from its content and shape.
void size_sketch_object(output_record* record, uint32_t n);
// 1 when the point (sketch units) lies on a node object, which becomes the
// object under the cursor; else 0 and no object is under the cursor.
int hit_test_sketch_object(sketch_fields* sketch, int mode, int32_t x, int32_t y, bool include_master);
// The text an object shows: a variable's name (after "<" when the object
// is not its primary occurrence), else the object's own text, cut behind its
// first "|" when both label bytes are -3.
std::string sketch_node_text(const sketch_fields* sketch, const uint8_t* node);
// The size of a text wrapped onto lines (text boxes of shape 8): `width`
// holds the text's width on the way in.
void wrap_sketch_text_size(int* width, int* height, gfx_context* context, const char* text);
// The line height of a view's font on the measuring context.
int32_t sketch_line_height(output_record* record, const uint8_t* font);

// Checked reading of a stored bitmap picture (a byte count, then a BMP file
// image): the information header and the offset of the pixel bits within
// `block`, or false when a count, a colour table or the bits do not lie
// within the block.
struct sketch_dib {
  const uint8_t* info = nullptr;  // BITMAPINFOHEADER, colour table after it
  const uint8_t* bits = nullptr;
  int32_t width = 0, height = 0;
};
bool read_sketch_dib(const uint8_t* block, size_t size, sketch_dib* out);
