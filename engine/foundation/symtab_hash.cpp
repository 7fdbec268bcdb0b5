// The symbol table: the name hash, lookup and insertion, and the rebuild of
// the hash table. A bucket holds one variable index; further names of bucket
// b go into the overflow chain of b / 3, groups of five ints (four variable
// indices and the position of the next group).
#include <cstring>
#include <string>

#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_utf8.h"
#include "engine/foundation/ui_questions.h"

int32_t symbol_creation_setting = 0;
int32_t building_subscript_ranges = 0;

namespace {

constexpr uint32_t GROUP_INTS = 5;
constexpr uint32_t GROUP_SLOTS = 4;
constexpr uint32_t OVERFLOW_GROWTH = 25;
constexpr uint32_t LIST_STEP = 10;
constexpr int MSG_CREATE_NAME = 1722;

bool is_gap(char c) { return c == ' ' || c == '\t' || c == '_'; }

// Where a new index goes: a bucket, or slot `slot` of the overflow array.
struct hash_place {
  int32_t found = 0;         // the matching variable, when there is one
  bool in_bucket = false;    // the bucket is free
  uint32_t overflow_slot = 0;  // a free slot of the chain (0: none yet)
  uint32_t last_group = 0;   // the chain's last group (0: the chain is empty)
};

using name_match = int (*)(const char*, const char*);

// Finds `name` in its bucket and chain, or where it would go.
hash_place find_place(model_db model, const char* name, uint32_t bucket, name_match match) {
  model_parts* parts = model_parts_of(model);
  hash_place place;
  int32_t head = parts->hash[bucket];
  if (head == 0) {
    place.in_bucket = true;
  } else if (match(var_name(model, head), name) == 0) {
    place.found = head;
    return place;
  }
  const std::vector<int32_t>& overflow = parts->overflow;
  uint32_t link = bucket / 3;
  // Chains only ever point forward into groups; a walk that does not is over.
  for (uint32_t group = static_cast<uint32_t>(overflow[link]); group != 0;
       group = static_cast<uint32_t>(overflow[group + GROUP_SLOTS])) {
    if (group <= link || uint64_t{group} + GROUP_INTS > overflow.size()) break;
    place.last_group = group;
    for (uint32_t k = 0; k < GROUP_SLOTS; ++k) {
      int32_t index = overflow[group + k];
      if (index == 0) {
        if (!place.in_bucket && place.overflow_slot == 0) place.overflow_slot = group + k;
      } else if (match(var_name(model, index), name) == 0) {
        place.found = index;
        return place;
      }
    }
    if (static_cast<uint32_t>(overflow[group + GROUP_SLOTS]) <= group) break;
  }
  return place;
}

// Enters `index` at the place found (opening a new group when the chain is full).
void enter_at(model_db model, uint32_t bucket, const hash_place& place, int32_t index) {
  model_parts* parts = model_parts_of(model);
  if (place.in_bucket) {
    parts->hash[bucket] = index;
    return;
  }
  if (place.overflow_slot) {
    parts->overflow[place.overflow_slot] = index;
    return;
  }
  uint32_t& next = model_word_of(model, MDB_OVERFLOW_NEXT);
  uint32_t& capacity = model_word_of(model, MDB_OVERFLOW_CAPACITY);
  if (capacity < next + GROUP_INTS) {
    capacity = (next + GROUP_INTS > capacity + OVERFLOW_GROWTH) ? next + GROUP_INTS : capacity + OVERFLOW_GROWTH;
    parts->overflow.resize(capacity, 0);
  }
  uint32_t group = next;
  next += GROUP_INTS;
  parts->overflow[group] = index;
  if (place.last_group)
    parts->overflow[place.last_group + GROUP_SLOTS] = static_cast<int32_t>(group);
  else
    parts->overflow[bucket / 3] = static_cast<int32_t>(group);
}

bool hash_ready(model_db model) {
  model_parts* parts = model_parts_of(model);
  uint32_t buckets = hblock_words(model) ? model_word_of(model, MDB_BUCKET_COUNT) : 0;
  return parts && buckets > 0 && parts->hash.size() == buckets &&
         parts->overflow.size() >= buckets / 3 + 1;
}

// The last reusable record (deleted and nameless) in the list, by position; -1 when none.
int32_t last_reusable(model_db model) {
  const int32_t* list = variable_list(model);
  for (int32_t i = variable_count(model) - 1; i >= 0; --i) {
    int32_t index = list[i];
    if (model_valid_index(model, index) && var_record(model, index)[VR_NAME] == 0 &&
        var_kind_of(model, index) == KIND_DELETED)
      return i;
  }
  return -1;
}

// Takes a record for a new symbol: a reused deleted one, or a new one at the
// end of the list. Returns its index and its list position.
int32_t take_record(model_db model, int32_t* position) {
  model_parts* parts = model_parts_of(model);
  uint8_t& flags = model_byte_of(model, MDB_BYTE_FLAGS);
  if (flags & 1) {
    int32_t at = last_reusable(model);
    if (at >= 0) {
      int32_t index = parts->variable_list[static_cast<size_t>(at)];
      std::memset(var_record(model, index), 0, VAR_RECORD_WORDS * 4);
      *position = at;
      return index;
    }
    flags &= static_cast<uint8_t>(~1u);
  }
  uint32_t count = static_cast<uint32_t>(variable_count(model));
  // Room in steps of ten.
  if (parts->variable_list.size() < count + 1)
    parts->variable_list.resize((count + 1 + LIST_STEP - 1) / LIST_STEP * LIST_STEP, 0);
  uint32_t index = hblock_alloc(model, VAR_RECORD_WORDS * 4, true);
  model_word_of(model, MDB_VARIABLE_COUNT) = count + 1;
  parts->variable_list[count] = static_cast<int32_t>(index);
  *position = static_cast<int32_t>(count);
  return static_cast<int32_t>(index);
}

bool creation_refused(const char* name) {
  if (symbol_creation_setting == 0 || building_subscript_ranges) return false;
  if (symbol_creation_setting == -1) return true;
  return ask_yes_no(message_text(MSG_CREATE_NAME), name) == 0;
}

int32_t insert(model_db model, const char* name, bool may_ask) {
  if (!hash_ready(model)) symtab_rehash(model);
  std::string normal = name ? name : "";
  uint32_t bucket = name_hash(normal.data(), model_word_of(model, MDB_BUCKET_COUNT));
  normal.resize(std::strlen(normal.c_str()));
  // A name that is nothing but blanks names nothing.
  if (normal.empty()) return 0;
  hash_place place = find_place(model, normal.c_str(), bucket, name_compare_qu);
  if (place.found) {
    if (var_kind_of(model, place.found) == KIND_DELETED)
      var_flags_of(model, place.found) &= static_cast<uint16_t>(~VF_CLASSIFIED);
    return place.found;
  }

  int32_t position = 0;
  int32_t index = take_record(model, &position);
  if (may_ask && creation_refused(normal.c_str())) {
    var_kind_of(model, index) = KIND_DELETED;
    model_byte_of(model, MDB_BYTE_FLAGS) |= 1;
    return 0;
  }
  enter_at(model, bucket, place, index);

  uint32_t* record = var_record(model, index);
  record[VR_RANGE] = NA_BITS;
  record[VR_INCREMENT] = NA_BITS;
  record[VR_GROUP] = model_word_of(model, MDB_ROOT_GROUP);
  uint32_t item = cblock_add_string(model_word_of(model, MDB_NAMES), normal.c_str(), 0);
  var_record(model, index)[VR_NAME] = item;

  onesort(model, position);
  if (int64_t{model_word_of(model, MDB_BUCKET_COUNT)} - 5 < int64_t{model_word_of(model, MDB_VARIABLE_COUNT)})
    symtab_rehash(model);
  return index;
}

}  // namespace

uint32_t name_hash(char* name, uint32_t bucket_count) {
  char* read = name;
  if (read[0] == '.' && read[1] == '.')
    while (*read == '.') ++read;
  while (is_gap(*read)) ++read;

  // Normalise in place: underscores (unless escaped) and tabs are blanks, runs
  // of them one blank, and trailing ones cut.
  char* write = name;
  bool pending_blank = false;
  char previous = 0;
  for (; *read; ++read) {
    char c = *read;
    if ((c == '_' && previous != '\\') || c == '\t' || c == ' ') {
      pending_blank = true;
      previous = ' ';
      continue;
    }
    if (pending_blank) *write++ = ' ';
    pending_blank = false;
    *write++ = c;
    previous = c;
  }
  *write = 0;

  const uint16_t* upper = lang_upper_table();
  uint32_t h = 0;
  auto add = [&h](uint32_t c) {
    h = (h << 4) + c;
    if (uint32_t g = h & 0xF0000000u) h = h ^ g ^ (g >> 24);
  };
  for (int at = 0; name[at];) {
    unsigned char c = static_cast<unsigned char>(name[at]);
    if (c < 128) {
      add(upper[c]);
      ++at;
      continue;
    }
    char folded[4];
    int length = utf8_char_upper_copy(name + at, folded);
    if (length <= 0) length = 1, folded[0] = name[at];
    // The upper-case form keeps the length of the character read.
    for (int k = 0; k < length; ++k) add(static_cast<unsigned char>(folded[k]));
    at += length;
  }
  return bucket_count ? h % bucket_count : 0;
}

int32_t symtab_lookup(model_db model, const char* name) {
  if (!name || !model_parts_of(model)) return 0;
  if (!hash_ready(model)) symtab_rehash(model);
  std::string normal = name;
  uint32_t bucket = name_hash(normal.data(), model_word_of(model, MDB_BUCKET_COUNT));
  return find_place(model, normal.c_str(), bucket, name_compare).found;
}

int32_t symtab_insert(model_db model, const char* name) { return insert(model, name, true); }

int32_t symtab_insert_unasked(model_db model, const char* name) { return insert(model, name, false); }

void symtab_rehash(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
  uint32_t count = static_cast<uint32_t>(variable_count(model));
  uint32_t& buckets = model_word_of(model, MDB_BUCKET_COUNT);
  // A bucket count far beyond the names (a damaged file) is made afresh too.
  if (buckets < count + 10 || buckets > 4 * count + 1000) buckets = count * 3 / 2 + 53;
  parts->hash.assign(buckets, 0);
  parts->overflow.assign(buckets, 0);
  model_word_of(model, MDB_HASH) = 1;
  model_word_of(model, MDB_OVERFLOW) = 1;
  model_word_of(model, MDB_OVERFLOW_NEXT) = buckets / 3 + 1;
  model_word_of(model, MDB_OVERFLOW_CAPACITY) = buckets;
  for_each_record_slot(model, [&](int32_t index) {
    std::string name = var_name(model, index);
    if (name.empty()) return;
    uint32_t bucket = name_hash(name.data(), buckets);
    name.resize(std::strlen(name.c_str()));
    hash_place place = find_place(model, name.c_str(), bucket, name_compare_qu);
    if (!place.found) enter_at(model, bucket, place, index);
  });
}
