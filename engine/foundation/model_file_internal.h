#pragma once
// Shared internals of the binary model file loader, its checks, the writer
// and the conversion of files of the other byte order.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/chunk_internal.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_file.h"

// The conversion reads a foreign file like a whole model, but leaves the
// protected block unchecked, the text section alone and the file open.
constexpr int LOAD_FOR_CONVERSION = 4;

// Sketch items by their code byte (byte 2 of the item).
constexpr uint32_t SKETCH_ITEM_CODE_BYTE = 2;
constexpr uint8_t SKETCH_CODE_SIZED_FIRST = 30;  // 30..39: a sized block follows
constexpr uint8_t SKETCH_CODE_CHUNK_FIRST = 40;  // 40..47: a chunk follows
constexpr uint8_t SKETCH_CODE_END = 48;          // 48 and above: no data; the code becomes 0
// Fields of a sketch-view record.
constexpr uint32_t SKETCH_INDEX_COUNT = 64;     // int16
constexpr uint32_t SKETCH_INDEX_CAPACITY = 66;  // int16
constexpr uint32_t SKETCH_ITEM_DATA_FLAG = 125;
// The 16-bit sketch-view count in the database block.
constexpr uint32_t MDB_SKETCH_COUNT_BYTE = 144;
// The word 29 record: a fixed part, then 12-byte entries.
constexpr uint32_t OPTIONAL_RECORD_BYTES = 124;
constexpr uint32_t OPTIONAL_ENTRY_BYTES = 12;
constexpr uint32_t OPTIONAL_ENTRY_COUNT_WORD = 25;
constexpr uint32_t OPTIONAL_BLOCK_COUNT = 24;
// Word 8 of a lookup record: its point count.
constexpr uint32_t LOOKUP_POINT_COUNT_WORD = 8;

// One load in progress.
struct model_load {
  int slot = -1;
  int mode = LOAD_WHOLE;
  bool foreign = false;
  const char* path = "";
  uint8_t header[CHUNK_FILE_HEADER_BYTES] = {};
  int64_t file_size = 0;
  model_db model = 0;
  // The database words as the file held them: non-zero marks a section present.
  uint32_t present[MDB_FIRST_RECORD] = {};
  // The reader told the bytes of a disk file as they are read (null: none).
  model_bytes_reading* reading = nullptr;
  bool digesting = false;  // every byte read goes to the reader
  // What check_model_contents found of the equation records is kept for the
  // chain checks of the compile pass its caller runs next (and lets go).
  bool keep_checked_records = false;
};

bool load_fails(int message);                   // reports at level 5; false
bool load_damaged(const char* what);            // message 1700 with `what`; false
inline bool kind_ends_model_early(const uint8_t* header) { return header[CFH_KIND] == 'A'; }
inline bool whole_model_mode(int mode) { return mode >= LOAD_WHOLE; }
// Whether the sketch views, the word 29 record, the protected block and the
// equation stores are read: in the whole-model modes, and when a binary model
// (not a run file) is converted.
inline bool reads_whole_model(const model_load& load) {
  return load.mode == LOAD_FOR_CONVERSION ? load.header[CFH_KIND] == CHUNK_KIND_MODEL : load.mode >= LOAD_WHOLE;
}

// Reads the sections from the extra chunk to the end of the model part into
// a new model (load.model); false after the failure's message (the caller
// frees the model).
bool load_model_sections(model_load& load);
// Reads the sketch views and the word 29 record.
bool load_sketch_views(model_load& load);
bool load_optional_record(model_load& load);
// Reads `count` bytes at the current position, checked against the rest of
// the file first.
bool load_raw(model_load& load, std::vector<uint8_t>& out, uint64_t count);
// Reads a chunk of the given layout into database word `word` (the model owns it).
bool load_store(model_load& load, uint32_t word, chunk_layout layout);

// Checks every index that the variable records, the expression records and
// the token strings hold against their stores, and clears references into
// stores that were not loaded. False after message 1700.
bool check_model_contents(model_load& load);

// The items of a store, for checking the indices that point into it. Items
// of an item block are the items in use (their starts found by walking the
// block, which the chunk check has found sound); a plain block has no items,
// and any index inside its used words is taken.
class store_view {
 public:
  explicit store_view(handle_block block);
  store_view(const store_view&) = delete;
  store_view& operator=(const store_view&) = delete;
  bool present() const { return words_ != nullptr; }
  // Whether `index` starts an item with at least `min_bytes` bytes; its room
  // in bytes goes to `room`. Inline: the file check asks it of every index
  // every record holds.
  bool item(uint32_t index, uint32_t min_bytes, uint32_t* room = nullptr) const {
    uint64_t bytes = 0;
    if (index < start_count_) {
      // An item block's marks: no start lies in its header.
      if (!start_marks_[index]) return false;
      bytes = cb_size(words_, index);
    } else {
      if (item_block_ || !words_ || index < HBLOCK_HEADER_WORDS || index >= used_) return false;
      bytes = (uint64_t{used_} - index) * 4;
    }
    if (bytes < min_bytes) return false;
    if (room) *room = static_cast<uint32_t>(bytes);
    return true;
  }
  // Whether `index` starts an item holding a NUL-terminated text (most
  // items of a text end with its 0: that byte is looked at first).
  bool text(uint32_t index) const {
    uint32_t room = 0;
    if (!item(index, 1, &room)) return false;
    const uint8_t* b = bytes(index);
    return b[room - 1] == 0 || std::memchr(b, 0, room) != nullptr;
  }
  const uint8_t* bytes(uint32_t index) const { return reinterpret_cast<const uint8_t*>(words_ + index); }
  uint32_t used() const { return used_; }
  // Whether the block is one of items (each with its size before it).
  bool items() const { return item_block_; }
  // An item block's marks by word index, non-zero where an item in use
  // starts (empty for a plain block): a check that keeps a state of each
  // item keeps it here, never setting a start to 0.
  std::vector<uint8_t>& marks() { return starts_; }

 private:
  const uint32_t* words_ = nullptr;
  uint32_t length_ = 0;
  uint32_t used_ = 0;
  bool item_block_ = false;
  std::vector<uint8_t> starts_;
  // starts_'s bytes, as item() reads them (the marks keep their room while
  // the view is asked); none but for an item block.
  const uint8_t* start_marks_ = nullptr;
  uint32_t start_count_ = 0;
};

// Opens the text section at `offset` of the file as the current input, reads
// its first line and lets the graph definitions reader read the rest; the
// definition set made (0 none). The previous input is current again after.
int read_model_text_section(model_db model, const char* path, uint32_t offset);

// Writes the model into an open file; `header_position` is where its header
// was written. False after message 1691.
bool write_model_sections(model_db model, int slot, int type);
