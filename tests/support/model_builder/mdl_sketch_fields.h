#pragma once
// The field forms of the standard sketch text, shared by its reader and its
// writer: colours "R-G-B", fonts "face|size|style|colour", quoted fields,
// and the numbering of the built-in pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace model_builder {

// Splits a record line at its commas, at most `limit` fields (the last one
// takes the rest of the line). A field that starts with a double quote runs
// to its closing quote (\" and \\ inside) and keeps its quotes.
std::vector<std::string> split_sketch_fields(const std::string& line, size_t limit);

// A whole number with an optional sign; blanks around it are allowed.
bool parse_sketch_int(const std::string& text, long* out);

// "R-G-B" (each 0 to 255) as 0x00BBGGRR; "-1--1--1" and "-2--2--2" are -1
// and -2, the system's colours.
bool parse_sketch_colour(const std::string& text, int32_t* out);
std::string sketch_colour_text(int32_t colour);

// A font: empty parts are not given. The style is letters (B bold, I
// italic, U underline, S struck out) or a number of style bits.
struct sketch_font {
  bool has_face = false, has_size = false, has_style = false, has_colour = false;
  std::string face;
  int size = 0;
  int style = 0;
  int32_t colour = 0;
};
// False with `error` naming the part that is not read; the parts read are
// kept.
bool parse_sketch_font(const std::string& text, sketch_font* out, std::string* error);
std::string sketch_font_text(const sketch_font& font);
std::string sketch_style_text(int style);

// A text field: quoted when it would not read back as itself.
std::string quote_sketch_text(const std::string& text);
// The text of a quoted field without its quotes and escapes; other fields
// as they are.
std::string unquote_sketch_text(const std::string& field);

// Built-in pictures: the standard form numbers the cloud 48, the engine's
// catalogue puts it first. The two numbers trade places; every other
// picture keeps its number. The mapping is its own inverse.
int32_t swap_picture_number(int32_t number);

}  // namespace model_builder
