#pragma once
// Shared by the reader and the writer of the settings lines.
#include <cstdint>
#include <string>

// The bytes of a model file from `text_offset` to its end; false when the
// offset is 0 or the file cannot be read.
bool read_text_section(const char* path, uint32_t text_offset, std::string* out);
// Offset of the marker line inside a text section (it begins a line), -1 none.
int64_t marker_position(const std::string& section);
// The path of a settings file: `file_name` ("mdl.tmp" when null or empty)
// after `folder` unless it is absolute.
std::string settings_file_path(const char* folder, const char* file_name);

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/model_db.h"

// Where the model's text section begins in its file (header offset 108), 0
// when it has none.
inline uint32_t text_section_offset(model_db model) {
  model_parts* parts = model_parts_of(model);
  return parts ? get_le32(parts->info + CFH_TEXT_SECTION) : 0;
}
