#pragma once
// The checks of token strings read from files, beside the token reader.
#include <cstdint>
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
