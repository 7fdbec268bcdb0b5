// The symbol table: the name hash, lookup and insertion, and the rebuild of
// the hash table. A bucket holds one variable index; further names of bucket
// b go into the overflow chain of b / 3, groups of five ints (four variable
// indices and the position of the next group). Beside every entry sits the
// name key of its name: names the comparisons take as equal have one key, so
// a search compares only the names whose key is the one sought.
#include <cstring>
#include <string>

#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory_internal.h"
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
bool is_quote(char c) { return c == '"' || c == '\''; }

// Normalises a name in place: leading dots and gaps go, underscores (unless
// escaped) and tabs are blanks, runs of them one blank, trailing ones cut.
void normalise_name(char* name) {
  char* read = name;
  if (read[0] == '.' && read[1] == '.')
    while (*read == '.') ++read;
  while (is_gap(*read)) ++read;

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
}

// Whether normalise_name would leave `name` as it is, as it does the names a
// model keeps (they were normalised when entered): no leading dots or gaps,
// no tab, no underscore but an escaped one, no blank doubled or trailing.
bool already_normal(const char* name) {
  if ((name[0] == '.' && name[1] == '.') || is_gap(name[0])) return false;
  char previous = 0;
  for (const char* at = name; *at; ++at) {
    const char c = *at;
    if (c == '\t' || (c == '_' && previous != '\\') || (c == ' ' && (previous == ' ' || at[1] == 0))) return false;
    previous = c;
  }
  return true;
}

// What plain_normal_key does with each byte: most ask for nothing but their
// key; the end; a blank or an underscore, normal as they stand in some
// places; any other (not ASCII, a quote, a tab), which it leaves to the
// whole rule.
enum plain_byte : uint8_t { PLAIN_END, PLAIN_KEY, PLAIN_BLANK, PLAIN_UNDERSCORE, PLAIN_OTHER };
struct plain_byte_table {
  plain_byte of[256] = {};
  constexpr plain_byte_table() {
    for (int c = 1; c < 256; ++c)
      of[c] = c >= 128 || c == '"' || c == '\'' || c == '\t' ? PLAIN_OTHER
              : c == ' '                                     ? PLAIN_BLANK
              : c == '_'                                     ? PLAIN_UNDERSCORE
                                                             : PLAIN_KEY;
  }
};
constexpr plain_byte_table plain_bytes;

// The key each byte adds as plain_normal_key meets it: the upper-case form
// of a byte that asks for nothing but its key (PLAIN_KEY), 0 for every
// other, which the whole rule looks at. Made from the language's table at
// each rebuild of the name table.
struct plain_key_table {
  uint16_t of[256];
  explicit plain_key_table(const uint16_t* upper) {
    for (int c = 0; c < 256; ++c) of[c] = plain_bytes.of[c] == PLAIN_KEY ? upper[c] : 0;
  }
};

// The key of a name in its normal form that is plain ASCII without a quote
// (the usual name a model keeps), found in the one pass that sees it is
// normal: false for any other name, which already_normal and name_key judge
// and key in two passes (a plain normal name gets the same key from them).
// A blank is normal unless it ends the name or follows a blank (as a blank
// followed by a blank or the end finds), an underscore only when escaped
// (never the first byte: that one is a gap). Most bytes take their key from
// `keys` alone; a byte whose key there is 0 is looked at by its class.
bool plain_normal_key(const char* name, const plain_key_table& keys, const uint16_t* upper, uint32_t* key) {
  if ((name[0] == '.' && name[1] == '.') || is_gap(name[0])) return false;
  uint32_t h = 0;
  for (const char* at = name;; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    uint32_t add = keys.of[c];
    if (add == 0) [[unlikely]] {
      const plain_byte kind = plain_bytes.of[c];
      if (kind == PLAIN_END) {
        *key = h;
        return true;
      }
      if (kind == PLAIN_OTHER) return false;
      if (kind == PLAIN_BLANK && (at[1] == ' ' || at[1] == 0)) return false;
      // As name_key adds it: an escaped underscore as a blank.
      if (kind == PLAIN_UNDERSCORE && at[-1] != '\\') return false;
      add = upper[kind == PLAIN_UNDERSCORE ? static_cast<unsigned char>(' ') : c];
    }
    h = (h << 4) + add;
    const uint32_t g = h & 0xF0000000u;
    h ^= g ^ (g >> 24);
  }
}

// Where a new index goes: a bucket, or slot `slot` of the overflow array.
struct hash_place {
  int32_t found = 0;         // the matching variable, when there is one
  bool in_bucket = false;    // the bucket is free
  uint32_t overflow_slot = 0;  // a free slot of the chain (0: none yet)
  uint32_t last_group = 0;   // the chain's last group (0: the chain is empty)
};

using name_match = int (*)(const char*, const char*);

// Finds `name` (of key `key`) in its bucket and chain, or where it would go.
// With `exact`, a name equal under `match` but not under `exact` is taken
// only when no entry is equal under both: a model read from a file may hold
// both a quoted name and its plain form, and each keeps finding itself.
hash_place find_place(model_db model, model_parts* parts, const char* name, uint32_t key, uint32_t bucket,
                      name_match match, name_match exact = nullptr) {
  hash_place place;
  int32_t close_match = 0;
  auto equal = [&](int32_t index, uint32_t index_key) {
    if (index_key != key) return false;
    const char* entry = var_name(model, index);
    if (match(entry, name) != 0) return false;
    if (!exact || exact(entry, name) == 0) return true;
    if (!close_match) close_match = index;
    return false;
  };
  int32_t head = parts->hash[bucket];
  if (head == 0) {
    place.in_bucket = true;
  } else if (equal(head, parts->hash_keys[bucket])) {
    place.found = head;
    return place;
  }
  const std::vector<int32_t>& overflow = parts->overflow;
  const std::vector<uint32_t>& keys = parts->overflow_keys;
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
      } else if (equal(index, keys[group + k])) {
        place.found = index;
        return place;
      }
    }
    if (static_cast<uint32_t>(overflow[group + GROUP_SLOTS]) <= group) break;
  }
  place.found = close_match;
  return place;
}

// Enters `index`, whose name has key `key`, at the place found (opening a
// new group when the chain is full).
void enter_at(model_db model, model_parts* parts, uint32_t bucket, const hash_place& place, int32_t index,
              uint32_t key) {
  if (place.in_bucket) {
    parts->hash[bucket] = index;
    parts->hash_keys[bucket] = key;
    return;
  }
  if (place.overflow_slot) {
    parts->overflow[place.overflow_slot] = index;
    parts->overflow_keys[place.overflow_slot] = key;
    return;
  }
  uint32_t& next = model_word_of(model, MDB_OVERFLOW_NEXT);
  uint32_t& capacity = model_word_of(model, MDB_OVERFLOW_CAPACITY);
  if (capacity < next + GROUP_INTS) {
    capacity = (next + GROUP_INTS > capacity + OVERFLOW_GROWTH) ? next + GROUP_INTS : capacity + OVERFLOW_GROWTH;
    parts->overflow.resize(capacity, 0);
    parts->overflow_keys.resize(capacity, 0);
  }
  uint32_t group = next;
  next += GROUP_INTS;
  parts->overflow[group] = index;
  parts->overflow_keys[group] = key;
  if (place.last_group)
    parts->overflow[place.last_group + GROUP_SLOTS] = static_cast<int32_t>(group);
  else
    parts->overflow[bucket / 3] = static_cast<int32_t>(group);
}

bool hash_ready(model_db model) {
  model_parts* parts = model_parts_of(model);
  uint32_t buckets = hblock_words(model) ? model_word_of(model, MDB_BUCKET_COUNT) : 0;
  return parts && buckets > 0 && parts->hash.size() == buckets &&
         parts->overflow.size() >= buckets / 3 + 1 && parts->hash_keys.size() == buckets &&
         parts->overflow_keys.size() == parts->overflow.size();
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
  normalise_name(normal.data());
  normal.resize(std::strlen(normal.c_str()));
  // A name that is nothing but blanks names nothing.
  if (normal.empty()) return 0;
  uint32_t key = name_key(normal.c_str());
  uint32_t bucket = key % model_word_of(model, MDB_BUCKET_COUNT);
  model_parts* parts = model_parts_of(model);
  hash_place place = find_place(model, parts, normal.c_str(), key, bucket, name_compare_qu, name_compare);
  if (place.found) {
    if (var_kind_of(model, place.found) == KIND_DELETED)
      var_flags_of(model, place.found) &= static_cast<uint16_t>(~VF_CLASSIFIED);
    return place.found;
  }

  // A held order is made first where the record may be a reused one (placed
  // by onesort inside the list) or may stay without a name.
  if (parts->name_order_held &&
      ((model_byte_of(model, MDB_BYTE_FLAGS) & 1) || (may_ask && symbol_creation_setting != 0)))
    symtab_order_pending(model);
  int32_t position = 0;
  int32_t index = take_record(model, &position);
  if (may_ask && creation_refused(normal.c_str())) {
    var_kind_of(model, index) = KIND_DELETED;
    model_byte_of(model, MDB_BYTE_FLAGS) |= 1;
    if (parts->name_order_held) parts->name_ordered_count = variable_count(model);
    return 0;
  }
  enter_at(model, parts, bucket, place, index, key);

  uint32_t* record = var_record(model, index);
  record[VR_RANGE] = NA_BITS;
  record[VR_INCREMENT] = NA_BITS;
  record[VR_GROUP] = model_word_of(model, MDB_ROOT_GROUP);
  uint32_t item = cblock_add_string(model_word_of(model, MDB_NAMES), normal.c_str(), 0);
  var_record(model, index)[VR_NAME] = item;

  if (parts->name_order_held && position >= parts->name_ordered_count) {
    // Left at the end until the order is made.
  } else {
    onesort(model, position);
  }
  if (int64_t{model_word_of(model, MDB_BUCKET_COUNT)} - 5 < int64_t{model_word_of(model, MDB_VARIABLE_COUNT)})
    symtab_rehash(model);
  return index;
}

}  // namespace

uint32_t name_key(const char* name) {
  const uint16_t* upper = lang_upper_table();
  const char* at = name;
  if (is_quote(*at)) ++at;
  // The usual name, plain ASCII without a quote, in one pass; any other is
  // keyed from its start by the whole rule below, which gives a plain name
  // the same key.
  uint32_t plain = 0;
  for (const char* p = at;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0) return plain;
    if (c >= 128 || is_quote(static_cast<char>(c))) break;
    plain = (plain << 4) + upper[c == '_' ? ' ' : c];
    const uint32_t g = plain & 0xF0000000u;
    plain ^= g ^ (g >> 24);
  }
  const uint16_t* weights = lang_sort_table();
  const char* end = at + std::strlen(at);
  while (end > at && is_quote(end[-1])) --end;
  uint32_t h = 0;
  auto add = [&h](uint32_t c) {
    h = (h << 4) + c;
    if (uint32_t g = h & 0xF0000000u) h = h ^ g ^ (g >> 24);
  };
  while (at < end) {
    unsigned char c = static_cast<unsigned char>(*at);
    if (c < 128) {
      // The comparisons take "_" as a blank and ASCII letters by case.
      add(upper[c == '_' ? ' ' : c]);
      ++at;
      continue;
    }
    int length = 0;
    int32_t code = utf8_decode_at(at, 0, &length);
    if (length == 0) {  // a malformed byte only ever equals itself
      add(c);
      ++at;
      continue;
    }
    // Characters of one sort weight compare equal, so they add alike: as the
    // ASCII character of that weight, or as the upper-case form's bytes.
    int32_t weight = code < LANG_CHAR_COUNT ? weights[code] : code;
    if (weight < 128) {
      add(upper[weight]);
    } else {
      char folded[4];
      int bytes = utf8_encode(utf8_upper_code_point(weight), folded);
      for (int k = 0; k < bytes; ++k) add(static_cast<unsigned char>(folded[k]));
    }
    at += length;
  }
  return h;
}

uint32_t name_hash(char* name, uint32_t bucket_count) {
  normalise_name(name);
  return bucket_count ? name_key(name) % bucket_count : 0;
}

int32_t symtab_lookup(model_db model, const char* name) {
  if (!name || !model_parts_of(model)) return 0;
  if (!hash_ready(model)) symtab_rehash(model);
  std::string normal = name;
  normalise_name(normal.data());
  uint32_t key = name_key(normal.c_str());
  return find_place(model, model_parts_of(model), normal.c_str(), key, key % model_word_of(model, MDB_BUCKET_COUNT),
                    name_compare)
      .found;
}

int32_t symtab_insert(model_db model, const char* name) { return insert(model, name, true); }

int32_t symtab_insert_unasked(model_db model, const char* name) { return insert(model, name, false); }

void symtab_rehash(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
  // The hash is made in list order, as it would be without a hold.
  symtab_order_pending(model);
  uint32_t count = static_cast<uint32_t>(variable_count(model));
  uint32_t& buckets = model_word_of(model, MDB_BUCKET_COUNT);
  // A bucket count far beyond the names (a damaged file) is made afresh too.
  if (buckets < count + 10 || buckets > 4 * count + 1000) buckets = count * 3 / 2 + 53;
  parts->hash.assign(buckets, 0);
  parts->overflow.assign(buckets, 0);
  parts->hash_keys.assign(buckets, 0);
  parts->overflow_keys.assign(buckets, 0);
  model_word_of(model, MDB_HASH) = 1;
  model_word_of(model, MDB_OVERFLOW) = 1;
  model_word_of(model, MDB_OVERFLOW_NEXT) = buckets / 3 + 1;
  model_word_of(model, MDB_OVERFLOW_CAPACITY) = buckets;
  std::string normal;
  // The names as var_name finds them, found here inline: when the name
  // store ends in a NUL, every name inside it ends inside it.
  const uint32_t* w = hblock_words(model);
  const uint32_t* names = w ? hblock_words(w[MDB_NAMES]) : nullptr;
  const uint32_t name_capacity = names ? names[HB_CAPACITY_WORD] : 0;
  const bool names_end = name_capacity > 0 && reinterpret_cast<const char*>(names)[name_capacity * 4 - 1] == 0;
  const uint16_t* upper = lang_upper_table();
  const plain_key_table keys(upper);
  for_each_record_slot(model, [&](int32_t index) {
    const uint32_t item = w[static_cast<uint32_t>(index) + VR_NAME];
    const char* name = !names_end ? var_name(model, index)
                       : item >= CB_FIRST_ITEM && item < name_capacity
                           ? reinterpret_cast<const char*>(names + item)
                           : "";
    if (!*name) return;
    uint32_t key = 0;
    bool normal_as_is = plain_normal_key(name, keys, upper, &key);
    if (!normal_as_is && already_normal(name)) {
      normal_as_is = true;
      key = name_key(name);
    }
    if (normal_as_is) {
      // The usual name: its normal form is itself.
      uint32_t bucket = key % buckets;
      // An empty bucket: no name of this key was entered yet (a name goes to
      // its bucket's chain only once the bucket holds one), so it is not a
      // repeat and takes the bucket.
      if (parts->hash[bucket] == 0) {
        parts->hash[bucket] = index;
        parts->hash_keys[bucket] = key;
        return;
      }
      hash_place place = find_place(model, parts, name, key, bucket, name_compare);
      if (!place.found) enter_at(model, parts, bucket, place, index, key);
      return;
    }
    normal.assign(name);
    normalise_name(normal.data());
    key = name_key(normal.c_str());
    uint32_t bucket = key % buckets;
    // Every name stays findable as it is written: only a repeat of the same
    // name (a damaged file) is left out.
    hash_place place = find_place(model, parts, normal.c_str(), key, bucket, name_compare);
    if (place.found) return;
    enter_at(model, parts, bucket, place, index, std::strcmp(normal.c_str(), name) == 0 ? key : name_key(name));
  });
}
