#pragma once
// Sketch views as the two sketch readers build them before they are stored:
// each view's 128-byte header and its object records in order, with the
// picture block a picture object carries.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

namespace model_builder {

constexpr size_t SKETCH_VIEW_NAME_AT = 72;
constexpr size_t SKETCH_VIEW_NAME_BYTES = 52;
constexpr size_t SKETCH_FACE_BYTES = 32;

struct built_object {
  std::vector<uint8_t> record;
  std::vector<uint8_t> block;  // picture block, its byte count first
};

struct built_view {
  uint8_t record[SKETCH_VIEW_BYTES] = {};
  bool named = false;
  std::vector<built_object> objects;
};

// A view header as a new view has it: background -1, lines 0, arrows
// 0xFF0000, fill -1, delay arrows 0xC0C0C0, zoom 100, no font (the view then
// takes the engine's defaults), named `name` (at most 51 bytes).
built_view new_built_view(const std::string& name);

// A font_desc: colour, size, style, two spare bytes, face.
void put_sketch_font(uint8_t* at, int32_t colour, int size, int style, const std::string& face);

// The record of a deleted object (type 0), which keeps the numbering.
built_object deleted_sketch_object();

// Sets the record's length field from its size; false when it is too long.
bool seal_sketch_record(built_object* object);

// A picture block: its byte count (itself included), `head` after it, then
// the bits, padded to whole words as stored blocks are.
std::vector<uint8_t> sketch_picture_block(std::vector<uint8_t> head, const std::vector<uint8_t>& bits);

// The 32-bit header form of a Windows metafile block after its byte count:
// mapping mode, x extent, y extent, the spare handle slot.
std::vector<uint8_t> sketch_metafile_head(long map, long x, long y);

// Replaces the model's sketch views by `views`; false with `error` when an
// object does not fit its store.
bool store_sketch_views(model_db model, std::vector<built_view>& views, std::string* error);

}  // namespace model_builder
