// Loading the parts that only whole models carry: the sketch views with the
// data of their items, and the word 29 record with its blocks.
#include <cstring>

#include "engine/foundation/model_file_internal.h"

// Reads a model's sketch views and its optional record from the open file into model_parts, in the
// order write_model_sections puts them there: views first, then the record. Both functions consume
// sections sequentially, so each zero word, flag or item code must be judged as the writer judged
// it, or every later read starts at the wrong place. A section not marked in load.present is
// skipped and counts as success; any failure returns false with the parts read so far left in the
// model.
bool load_sketch_views(model_load& load) {
  model_db model = load.model;
  model_parts* parts = model_parts_of(model);
  uint8_t* count_at = &model_byte_of(model, MDB_SKETCH_COUNT_BYTE);
  if (!load.present[MDB_SKETCH_VIEWS]) {
    put_le16(count_at, 0);
    return true;
  }
  uint32_t count = get_le16(count_at);
  std::vector<uint8_t> raw;
  if (!load_raw(load, raw, uint64_t{count} * SKETCH_VIEW_BYTES)) return false;
  parts->sketch_views.resize(count);
  // Only a nonzero mark: the records themselves live in parts->sketch_views, and
  // write_sketch_views tests this word.
  model_word_of(model, MDB_SKETCH_VIEWS) = 1;
  for (uint32_t v = 0; v < count; ++v) {
    sketch_view& view = parts->sketch_views[v];
    std::memcpy(view.record, raw.data() + uint64_t{v} * SKETCH_VIEW_BYTES, SKETCH_VIEW_BYTES);
    if (load.foreign) swap_sketch_view_record(view.record);
    // A zero first word means that no index array, items or item data follow for this view.
    if (get_le32(view.record) == 0) continue;

    uint32_t items = get_le16(view.record + SKETCH_INDEX_COUNT);
    uint32_t capacity = get_le16(view.record + SKETCH_INDEX_CAPACITY);
    // The array below gets capacity entries but items are copied in: with 5 items and room for 3,
    // entries 3 and 4 would land past its end.
    if (items > capacity) return load_damaged("a sketch view holds more items than it has room for");
    std::vector<uint8_t> indices;
    if (!load_raw(load, indices, uint64_t{items} * 4)) return false;
    if (load.foreign) swap_words_in_place(indices.data(), items);
    view.index_array.assign(capacity, 0);
    for (uint32_t k = 0; k < items; ++k) view.index_array[k] = static_cast<int32_t>(get_le32(indices.data() + 4 * k));

    chunk_read_how how;
    how.foreign = load.foreign;
    how.layout = LAYOUT_SKETCH_ITEMS;
    if (!(view.items = read_chunk_as(load.slot, how))) return false;
    if (!view.record[SKETCH_ITEM_DATA_FLAG]) continue;

    // One section per item from index entry 1 on, by the item's code.
    store_view objects(view.items);
    view.item_data.resize(items);
    for (uint32_t k = 1; k < items; ++k) {
      auto index = static_cast<uint32_t>(view.index_array[k]);
      if (index == 0) continue;
      if (!objects.item(index, SKETCH_ITEM_CODE_BYTE + 1)) return load_damaged("a sketch view's item index");
      uint8_t& code = reinterpret_cast<uint8_t*>(hblock_words(view.items) + index)[SKETCH_ITEM_CODE_BYTE];
      // The ranges are tested from the top down. A code past the end is cleared in the loaded
      // store and reads no section; one below the sized range has none either.
      if (code >= SKETCH_CODE_END) {
        code = 0;
      } else if (code >= SKETCH_CODE_CHUNK_FIRST) {
        how.layout = LAYOUT_WORDS;
        if (!(view.item_data[k].chunk = read_chunk_as(load.slot, how))) return false;
      } else if (code >= SKETCH_CODE_SIZED_FIRST) {
        if (!read_sized_into(load.slot, load.foreign, view.item_data[k].sized)) return false;
      }
    }
  }
  return true;
}

bool load_optional_record(model_load& load) {
  model_db model = load.model;
  if (!load.present[MDB_OPTIONAL_BLOCKS]) return true;
  model_parts* parts = model_parts_of(model);
  std::vector<uint8_t> fixed, entries;
  if (!load_raw(load, fixed, OPTIONAL_RECORD_BYTES)) return false;
  // Must come before the entry count is taken from these bytes.
  if (load.foreign) swap_words_in_place(fixed.data(), OPTIONAL_RECORD_BYTES / 4);
  uint32_t count = get_le32(fixed.data() + 4 * OPTIONAL_ENTRY_COUNT_WORD);
  if (!load_raw(load, entries, uint64_t{count} * OPTIONAL_ENTRY_BYTES)) return false;
  if (load.foreign) swap_words_in_place(entries.data(), entries.size() / 4);
  parts->optional_record = std::move(fixed);
  // Fixed part and entries form one run of bytes, which write_optional_record writes out in a
  // single piece.
  parts->optional_record.insert(parts->optional_record.end(), entries.begin(), entries.end());
  model_word_of(model, MDB_OPTIONAL_BLOCKS) = 1;
  chunk_read_how how;
  how.foreign = load.foreign;
  for (uint32_t i = 0; i < OPTIONAL_BLOCK_COUNT; ++i) {
    // Word i of the record tells whether block i follows in the file.
    if (get_le32(parts->optional_record.data() + 4 * i) == 0) continue;
    if (!(parts->optional_blocks[i] = read_chunk_as(load.slot, how))) return false;
  }
  return true;
}
