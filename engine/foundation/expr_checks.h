#pragma once
// The checks of token strings read from files, beside the token reader.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/model_db.h"

// Whether the `length` bytes hold a whole token string: every token's operand
// and text inside them, the ending 0 inside them too, and `index_sound` true
// for every variable index the string names.
bool token_string_check(const uint8_t* bytes, uint32_t length, bool (*index_sound)(uint32_t index, const void* context),
                        const void* context);
// The same check where every index must be 0 or a variable record of the
// model whose words are `model_words`, tested inline (a model file's load
// checks every token string it holds).
bool token_string_check_in_model(const uint8_t* bytes, uint32_t length, const uint32_t* model_words);

// The variable records of a model's words, found once: which indices start
// one, as model_record_at finds them, for checks that test many indices.
struct record_starts {
  static constexpr uint32_t NONE = 0xFFFFFFFFu;
  std::vector<uint32_t> at;  // by index / VAR_RECORD_WORDS: the record's index, or NONE
  explicit record_starts(const uint32_t* model_words) {
    if (!model_words) return;
    const uint32_t used = model_words[HBLOCK_USED_WORD];
    at.assign(used / VAR_RECORD_WORDS + 1, NONE);
    for (uint32_t i = MDB_FIRST_RECORD; i + VAR_RECORD_WORDS <= used; i = model_record_after(i))
      at[i / VAR_RECORD_WORDS] = i;
  }
  bool has(uint32_t index) const {
    const uint32_t slot = index / VAR_RECORD_WORDS;
    return slot < at.size() && at[slot] == index;
  }
};
// token_string_check_in_model with the model's records found before.
bool token_string_check_in_records(const uint8_t* bytes, uint32_t length, const record_starts& records);

// What the check of a sound token string reads of its bytes: every code,
// every text with its ending 0, and the ending 0 of the string, by mask
// (the operands of numbers, bytes and indices aside), and where its indices
// lie. A string of the same length whose bytes equal the shape's under the
// mask is read into the same tokens, so it is sound exactly when the
// indices it holds at those places are.
struct token_string_shape {
  static constexpr uint32_t LONGEST = 128;  // bytes of a string a shape is made of
  static constexpr uint32_t MOST_INDICES = 24;
  uint32_t length = 0;  // 0: no shape
  uint32_t index_count = 0;
  uint16_t index_at[MOST_INDICES] = {};
  uint64_t bytes[LONGEST / 8] = {};
  uint64_t mask[LONGEST / 8] = {};
  // The last 8 bytes the same way, read as one word (the string's own
  // bytes, from length - 8), where the length is no multiple of 8.
  uint64_t last_bytes = 0;
  uint64_t last_mask = 0;
};
// The shape of `length` bytes that passed token_string_check_in_records;
// false (`shape` then none) for a string too long or with too many indices.
bool token_string_make_shape(const uint8_t* bytes, uint32_t length, token_string_shape* shape);
// Whether the bytes are of `shape` (their indices untested).
inline bool token_string_fits_shape(const uint8_t* bytes, uint32_t length, const token_string_shape& shape) {
  if (length != shape.length) return false;
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if ((word & shape.mask[0]) != shape.bytes[0]) return false;
  const uint32_t whole = length / 8;
  uint64_t differ = 0;
  for (uint32_t i = 1; i < whole; ++i) {
    std::memcpy(&word, bytes + 8 * i, 8);
    differ |= (word & shape.mask[i]) ^ shape.bytes[i];
  }
  if (length % 8) {
    std::memcpy(&word, bytes + length - 8, 8);
    differ |= (word & shape.last_mask) ^ shape.last_bytes;
  }
  return differ == 0;
}
// The index a shape's string holds at its `i`th index place.
inline uint32_t token_string_shape_index(const uint8_t* bytes, const token_string_shape& shape, uint32_t i) {
  const uint8_t* p = bytes + shape.index_at[i];
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
