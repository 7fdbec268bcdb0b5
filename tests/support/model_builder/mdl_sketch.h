#pragma once
// The sketch section of a model text, turned into the model's stored sketch
// views with their object records and picture blocks. Model files carry it
// in the standard text form; the builder's own notation (README.md) states
// every byte of a record and serves tests of what that form cannot say.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"
#include "tests/support/model_builder/mdl_equation.h"

namespace model_builder {

// The built-in bitmap a cloud is drawn with.
constexpr int32_t SKETCH_CLOUD_BITMAP = 1;

// Where a standard sketch section finds its picture files and where its
// warnings go: into the builder's error list, each with its warning flag
// set, as every warning of the builder goes.
struct sketch_input {
  std::string folder;                          // picture files are named relative to it; "" the current folder
  std::vector<build_error>* errors = nullptr;  // null: written to standard error
  std::string model_name;                      // names the model in warnings on standard error
};

// Whether the section is in the standard form: its first line that is not
// blank is a version line ("V300 ...") or a view line ("*View 1").
bool is_standard_sketch(const std::string& text);

// Replaces the model's sketch views by those of a standard section. A line,
// record or field it cannot map is skipped with a warning naming its line
// (counted from `first_line`); the model is never refused for its sketch.
void build_standard_sketch_views(model_db model, const std::string& text, int first_line, const sketch_input& input);

// The model's sketch views in the standard form, as the lines between the
// sketch marker and the closing line: the version line, then per view its
// name line, style line and records. A picture record names the file that
// `picture_file` (view from 1, object number, record type, stored block)
// returns; it is the caller's to write the file.
using sketch_picture_namer =
    std::function<std::string(int view, int object, int type, const std::vector<uint8_t>& block)>;
std::string standard_sketch_text(model_db model, const sketch_picture_namer& picture_file);

// The bytes of the picture file a stored picture block came from (type 30 a
// BMP file, 31 a Windows metafile, 32 an enhanced metafile); empty when the
// block holds none.
std::vector<uint8_t> sketch_picture_file_bytes(int type, const std::vector<uint8_t>& block);

// Replaces the model's sketch views by those the own notation describes. Errors name
// their lines counted from `first_line` (the text's first line). False when
// a line cannot be read; the model's views are then left empty.
bool build_sketch_views(model_db model, const std::string& text, int first_line, std::vector<build_error>* errors);

// Bytes as the notation's hex= values write them ("424D...").
std::string sketch_hex(const std::vector<uint8_t>& bytes);

}  // namespace model_builder
