#pragma once
// The names of many variables of one model at once.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "engine/foundation/model_db.h"

// A model's names read one after another (a table of a large model names a
// hundred thousand variables): the model's words and its names' store are
// found once, and a name's length is found by one 16-byte compare where the
// store goes on that far, where a library call for each name cost more than
// the rest of a table's column.
struct model_name_reader {
  const uint32_t* words = nullptr;  // the model's
  uint64_t used = 0;  // its words in use
  const uint32_t* store = nullptr;  // the names'
  uint32_t least_item = 0, capacity = 0;  // the store's items lie between

  // The end of the bytes the names lie in (a name may be read on to there);
  // null when there are none.
  const char* end() const { return store ? reinterpret_cast<const char*>(store + capacity) : nullptr; }

  // var_name of the variable whose record is at `index` (an entry of the
  // variable list), with its length; text null where var_name gives "": no
  // name, or none that ends inside the store. `short_name`: the name and its
  // end lie in the 16 bytes from its start, which may all be read. The list
  // holds records only (checked as it is loaded, and each new entry is a
  // record taken for it), so only the record's bounds are checked, which
  // keeps a damaged list from reading past the model's words.
  struct found {
    const char* text;
    uint32_t length;
    bool short_name;
  };
  found name(int32_t index) const {
    if (index < static_cast<int32_t>(MDB_FIRST_RECORD) || uint64_t(uint32_t(index)) + VAR_RECORD_WORDS > used) [[unlikely]]
      return {nullptr, 0, false};
    const uint32_t item = words[static_cast<uint32_t>(index) + VR_NAME];
    if (item < least_item || item >= capacity) [[unlikely]] return {nullptr, 0, false};
    const char* text = reinterpret_cast<const char*>(store + item);
    if (item + 4 <= capacity) [[likely]] {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
      if (const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))))
          [[likely]]
        return {text, static_cast<uint32_t>(__builtin_ctz(ends)), true};
    }
    return long_name(text, size_t{capacity - item} * 4);
  }

 private:
  [[gnu::noinline]] static found long_name(const char* text, size_t room) {
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, room));
    if (!nul) return {nullptr, 0, false};
    return {text, static_cast<uint32_t>(nul - text), false};
  }
};

// The reader of the model's names; one that finds none when the model has no
// name store.
model_name_reader model_name_reader_of(model_db model);
