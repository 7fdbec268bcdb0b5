// Built sketch views stored as a loaded model holds them: 128-byte view
// headers, the objects as items of each view's record store, picture blocks
// beside them.
#include "tests/support/model_builder/mdl_sketch_store.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/model_file_internal.h"

namespace model_builder {

// The colours at 8 and 20 read back as -1, and the one at 68 is the value style_line also writes
// as -1. An empty name leaves the view unnamed, and store_sketch_views then keeps only its header.
built_view new_built_view(const std::string& name) {
  built_view v;
  uint8_t* r = v.record;
  std::memcpy(r + SKETCH_VIEW_NAME_AT, name.data(), std::min(name.size(), SKETCH_VIEW_NAME_BYTES - 1));
  v.named = !name.empty();
  put_le32(r + 8, 0xFFFFFFFFu);
  put_le32(r + 12, 0);
  put_le32(r + 16, 0xFF0000);
  put_le32(r + 20, 0xFFFFFFFFu);
  put_le32(r + 68, 0xC0C0C0);
  put_le16(r + 126, 100);
  return v;
}

// Fills colour at 0, size at 4, style at 5 and face at 8, leaving bytes 6 and 7 alone. The face is
// cleared first and cut one byte short, so it always ends in a zero.
void put_sketch_font(uint8_t* at, int32_t colour, int size, int style, const std::string& face) {
  put_le32(at, static_cast<uint32_t>(colour));
  at[4] = static_cast<uint8_t>(size);
  at[5] = static_cast<uint8_t>(style);
  std::memset(at + 8, 0, SKETCH_FACE_BYTES);
  std::memcpy(at + 8, face.data(), std::min(face.size(), SKETCH_FACE_BYTES - 1));
}

// Holds a slot so that later objects keep their numbers; the zero type byte makes the writer skip
// it.
built_object deleted_sketch_object() {
  built_object object;
  object.record.assign(24, 0);
  put_le16(object.record.data(), 24);
  return object;
}

// Call it once the record is complete, since readers take the length from these first two bytes.
// Records above 65535 bytes are refused unchanged.
bool seal_sketch_record(built_object* object) {
  if (object->record.size() > 0xFFFF) return false;
  put_le16(object->record.data(), static_cast<uint16_t>(object->record.size()));
  return true;
}

std::vector<uint8_t> sketch_picture_block(std::vector<uint8_t> head, const std::vector<uint8_t>& bits) {
  // The block's size word, the head and the bits, zeros up to a whole word.
  const size_t used = 4 + head.size() + bits.size();
  // Rounds up to a multiple of four: a 16-byte head and 5 bytes of bits use 25 bytes and get 28.
  // The size word then holds 28, counting itself and the padding.
  std::vector<uint8_t> block((used + 3) / 4 * 4, 0);
  std::copy(head.begin(), head.end(), block.begin() + 4);
  std::copy(bits.begin(), bits.end(), block.begin() + 4 + static_cast<std::ptrdiff_t>(head.size()));
  put_le32(block.data(), static_cast<uint32_t>(block.size()));
  return block;
}

std::vector<uint8_t> sketch_metafile_head(long map, long x, long y) {
  std::vector<uint8_t> head(16, 0);
  put_le32(head.data(), static_cast<uint32_t>(map));
  put_le32(head.data() + 4, static_cast<uint32_t>(x));
  put_le32(head.data() + 8, static_cast<uint32_t>(y));
  return head;
}

// Replaces all the model's views. On failure error is set and the views stored so far remain, but
// the model's view count and presence word are not yet updated, as these are written last.
bool store_sketch_views(model_db model, std::vector<built_view>& views, std::string* error) {
  model_parts* parts = model_parts_of(model);
  parts->sketch_views.clear();
  parts->sketch_views.resize(views.size());
  for (size_t v = 0; v < views.size(); ++v) {
    built_view& from = views[v];
    sketch_view& to = parts->sketch_views[v];
    std::memcpy(to.record, from.record, SKETCH_VIEW_BYTES);
    if (!from.named) continue;
    // One more than the objects, because slot 0 stays empty and object k - 1 goes to slot k.
    auto count = static_cast<uint32_t>(from.objects.size() + 1);
    put_le32(to.record, 1);  // a view is present when its first word is set
    put_le16(to.record + SKETCH_INDEX_COUNT, static_cast<uint16_t>(count));
    put_le16(to.record + SKETCH_INDEX_CAPACITY, static_cast<uint16_t>(count));
    to.items = cblock_create(0, 0, false);
    to.index_array.assign(count, 0);
    to.item_data.resize(count);
    bool pictures = false;
    for (uint32_t k = 1; k < count; ++k) {
      built_object& object = from.objects[k - 1];
      uint32_t item = cblock_alloc_item(to.items, static_cast<uint32_t>(object.record.size()), true, 0);
      if (!item) return *error = "a sketch object does not fit its store", false;
      std::memcpy(hblock_words(to.items) + item, object.record.data(), object.record.size());
      // The item's place in the store, which standard_sketch_text adds to the same base to find
      // the record.
      to.index_array[k] = static_cast<int32_t>(item);
      if (!object.block.empty()) {
        to.item_data[k].sized = object.block;
        pictures = true;
      }
    }
    to.record[SKETCH_ITEM_DATA_FLAG] = pictures ? 1 : 0;
    // With item_data empty, the writer finds no block for any number.
    if (!pictures) to.item_data.clear();  // as a loaded view without data has it
  }
  put_le16(&model_byte_of(model, MDB_SKETCH_COUNT_BYTE), static_cast<uint16_t>(views.size()));
  model_word_of(model, MDB_SKETCH_VIEWS) = views.empty() ? 0 : 1;
  return true;
}

}  // namespace model_builder
