#pragma once
// The builder's sketch notation (described in README.md): one line per view
// or object, turned into the model's stored sketch views with their object
// records and picture blocks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"
#include "tests/support/model_builder/mdl_equation.h"

namespace model_builder {

// The built-in bitmap a cloud is drawn with.
constexpr int32_t SKETCH_CLOUD_BITMAP = 1;

// Replaces the model's sketch views by those the text describes. Errors name
// their lines counted from `first_line` (the text's first line). False when
// a line cannot be read; the model's views are then left empty.
bool build_sketch_views(model_db model, const std::string& text, int first_line, std::vector<build_error>* errors);

// Bytes as the notation's hex= values write them ("424D...").
std::string sketch_hex(const std::vector<uint8_t>& bytes);

}  // namespace model_builder
