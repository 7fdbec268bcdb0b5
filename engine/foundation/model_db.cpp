// The model database: creation, adoption of blocks read from files, freeing,
// the side records, and the small per-model helpers.
#include "engine/foundation/model_db.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/foundation/expr.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/model_names.h"
#include "engine/foundation/text_utf8.h"

namespace {

std::unordered_map<model_db, std::unique_ptr<model_parts>>& side_records() {
  static std::unordered_map<model_db, std::unique_ptr<model_parts>> records;
  return records;
}

constexpr uint32_t INITIAL_BUCKETS = 100;
constexpr uint32_t INITIAL_LIST_ROOM = 10;
constexpr uint32_t DESCRIPTOR_BYTES = 108;
constexpr uint32_t UNITS_ENTRY_BYTES = 12;
constexpr uint16_t MODEL_INFO_VERSION = 300;
constexpr uint32_t MODEL_INFO_VERSION_OFFSET = 82;
constexpr float TIME_INCREMENT = 1.0f;

// The item blocks a new model owns, by header word.
constexpr uint32_t ITEM_STORES[] = {MDB_EQUATIONS, MDB_TOKENS, MDB_COMMENTS, MDB_NAMES, MDB_UNITS};
// Every header word that may hold a handle of the model's.
constexpr uint32_t HANDLE_WORDS[] = {MDB_EQUATIONS,    MDB_TOKENS,      MDB_COMMENTS, MDB_NAMES,
                                     MDB_DESCRIPTORS,  MDB_UNITS,       MDB_RANGE_TABLE, MDB_USES,
                                     MDB_LOOKUP_POINTS, MDB_TEXT_VALUES, MDB_PROTECTED};

std::string file_stem_lower(const char* path) {
  std::string name = path ? path : "";
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  utf8_lower_in_place(name.data());
  return name;
}

void put_float(model_db model, int32_t index, uint32_t word, float value) {
  var_record(model, index)[word] = std::bit_cast<uint32_t>(value);
}

// Time = INTEG(1, INITIAL TIME): root 8 with the left side at its child and
// the INTEG call at its sibling; INTEG's arguments at its child and sibling.
uint32_t store_time_equation(model_db model, int32_t time, int32_t initial_time) {
  expr_build b;
  int32_t root = expr_add_node(&b, NC_LEVEL_ROOT, 0);
  int32_t left = expr_add_symbol(&b, NC_REFERENCE, time);
  int32_t integ = expr_add_node(&b, NC_INTEG, 0);
  int32_t rate = expr_add_number(&b, 1.0f);
  int32_t start = expr_add_symbol(&b, NC_REFERENCE, initial_time);
  expr_set_child(&b, root, left);
  expr_set_sibling(&b, root, integ);
  expr_set_child(&b, integ, rate);
  expr_set_sibling(&b, integ, start);
  return expr_store(model, &b, 0);
}

}  // namespace

// Defined with the insertion: inserts without the creation question.
int32_t symtab_insert_unasked(model_db model, const char* name);

model_parts* model_parts_of(model_db model) {
  auto& records = side_records();
  auto found = records.find(model);
  return found == records.end() ? nullptr : found->second.get();
}

model_db model_adopt(handle_block block) {
  if (!hblock_words(block)) return 0;
  auto& slot = side_records()[block];
  if (!slot) slot = std::make_unique<model_parts>();
  // The handle may have named a model freed before: views kept of that
  // model's records must not pass for this one's.
  expr_store_changed();
  return block;
}

void model_set_block(model_db model, uint32_t word, handle_block block) {
  model_parts* parts = model_parts_of(model);
  if (!parts || word >= MDB_FIRST_RECORD) return;
  // The expression store swapped whole: views kept of its records are stale.
  if (word == MDB_EQUATIONS && model_word_of(model, word) != block) expr_store_changed();
  model_word_of(model, word) = block;
  if (block)
    parts->owned_words |= uint64_t{1} << word;
  else
    parts->owned_words &= ~(uint64_t{1} << word);
}

model_db model_create(const char* model_name, int with_time_equation) {
  model_db model = hblock_create(0, 0, true);
  hblock_alloc(model, MDB_HEADER_BYTES, true);
  model_adopt(model);
  model_parts* parts = model_parts_of(model);

  parts->info[MODEL_INFO_VERSION_OFFSET] = MODEL_INFO_VERSION & 0xFF;
  parts->info[MODEL_INFO_VERSION_OFFSET + 1] = MODEL_INFO_VERSION >> 8;
  model_word_of(model, MDB_MODEL_INFO) = 1;

  // Descriptors are chained in an append block; the first, the scalar one,
  // lands at word 5 and covers one element.
  handle_block descriptors = hblock_create(DESCRIPTOR_BYTES, 0, false);
  uint32_t scalar = hblock_alloc(descriptors, DESCRIPTOR_BYTES, false);
  hblock_words(descriptors)[scalar + 1] = 1;
  model_set_block(model, MDB_DESCRIPTORS, descriptors);
  for (uint32_t word : ITEM_STORES) model_set_block(model, word, cblock_create(0, 0, false));
  // The first units entry is reserved, so no variable's units are item 0 of use.
  cblock_alloc_item(model_word_of(model, MDB_UNITS), UNITS_ENTRY_BYTES, true, 0);

  parts->hash.assign(INITIAL_BUCKETS, 0);
  parts->overflow.assign(INITIAL_BUCKETS, 0);
  parts->hash_keys.assign(INITIAL_BUCKETS, 0);
  parts->overflow_keys.assign(INITIAL_BUCKETS, 0);
  parts->variable_list.assign(INITIAL_LIST_ROOM, 0);
  model_word_of(model, MDB_BUCKET_COUNT) = INITIAL_BUCKETS;
  model_word_of(model, MDB_HASH) = 1;
  model_word_of(model, MDB_OVERFLOW) = 1;
  model_word_of(model, MDB_VARIABLE_LIST) = 1;
  model_word_of(model, MDB_OVERFLOW_NEXT) = INITIAL_BUCKETS / 3 + 1;
  model_word_of(model, MDB_OVERFLOW_CAPACITY) = INITIAL_BUCKETS;
  model_byte_of(model, MDB_BYTE_STATE_172) = 2;
  model_byte_of(model, MDB_BYTE_STATE_173) = 0;

  int32_t time = symtab_insert_unasked(model, NAME_TIME);
  var_record(model, time)[VR_COMMENT] = cblock_add_string(model_word_of(model, MDB_COMMENTS), TIME_COMMENT, 0);
  var_flags_of(model, time) |= VF_CLASSIFIED;
  var_kind_of(model, time) = KIND_TIME_BASE;
  var_record(model, time)[VR_DESCRIPTOR] = 5;
  put_float(model, time, VR_RANGE, 0.0f);
  put_float(model, time, VR_INCREMENT, TIME_INCREMENT);
  if (with_time_equation) {
    int32_t initial_time = symtab_insert_unasked(model, NAME_INITIAL_TIME);
    var_record(model, initial_time)[VR_DESCRIPTOR] = 5;
    symtab_insert_unasked(model, NAME_FINAL_TIME);
    symtab_insert_unasked(model, NAME_TIME_STEP);
    symtab_insert_unasked(model, NAME_SAVEPER);
    expr_link_to_variable(model, time, store_time_equation(model, time, initial_time));
  }

  std::string group = "." + file_stem_lower(model_name);
  int32_t root = symtab_insert_unasked(model, group.c_str());
  var_kind_of(model, root) = KIND_GROUP;
  model_word_of(model, MDB_ROOT_GROUP) = static_cast<uint32_t>(root);
  var_record(model, root)[VR_GROUP] = static_cast<uint32_t>(root);
  return model;
}

namespace {

// Fixed room: the layers above register a handful of hooks at start-up.
constexpr int MODEL_FREE_HOOKS = 8;
void (*free_hooks[MODEL_FREE_HOOKS])(model_db model) = {};

}  // namespace

bool add_model_free_hook(void (*hook)(model_db model)) {
  for (auto& slot : free_hooks) {
    if (slot == hook) return true;
    if (!slot) {
      slot = hook;
      return true;
    }
  }
  return false;
}

void model_free(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts) {
    hblock_destroy(model);
    return;
  }
  for (auto* hook : free_hooks)
    if (hook) hook(model);
  for (uint32_t word : HANDLE_WORDS)
    if (parts->owned_words & (uint64_t{1} << word)) hblock_destroy(model_word_of(model, word));
  hblock_destroy(parts->extra_chunk);
  for (handle_block block : parts->optional_blocks) hblock_destroy(block);
  for (sketch_view& view : parts->sketch_views) {
    hblock_destroy(view.items);
    for (sketch_view_item_data& data : view.item_data) hblock_destroy(data.chunk);
  }
  side_records().erase(model);
  hblock_destroy(model);
}

// ---- small helpers ----

// Called for every name of every look-up and rehash: the model's words are
// found once.
const char* var_name(model_db model, int32_t index) {
  const uint32_t* w = hblock_words(model);
  if (!model_record_at(w, index)) return "";
  uint32_t item = w[static_cast<uint32_t>(index) + VR_NAME];
  const uint32_t* names = hblock_words(w[MDB_NAMES]);
  if (item == 0 || !names || item < CB_FIRST_ITEM || item >= names[HB_CAPACITY_WORD]) return "";
  // A name read from a file must end inside its store.
  const char* text = reinterpret_cast<const char*>(names + item);
  size_t room = size_t{names[HB_CAPACITY_WORD] - item} * 4;
  return std::memchr(text, 0, room) ? text : "";
}

model_name_reader model_name_reader_of(model_db model) {
  model_name_reader reader;
  const uint32_t* w = hblock_words(model);
  const uint32_t* store = w ? hblock_words(w[MDB_NAMES]) : nullptr;
  if (!store) return reader;
  reader.words = w;
  reader.used = w[HBLOCK_USED_WORD];
  reader.store = store;
  reader.least_item = CB_FIRST_ITEM;
  reader.capacity = store[HB_CAPACITY_WORD];
  return reader;
}

int32_t* variable_list(model_db model) {
  model_parts* parts = model_parts_of(model);
  return parts ? parts->variable_list.data() : nullptr;
}

int32_t variable_count(model_db model) {
  const uint32_t* w = hblock_words(model);
  model_parts* parts = model_parts_of(model);
  if (!w || !parts) return 0;
  // Never more than the list holds.
  uint32_t count = w[MDB_VARIABLE_COUNT];
  return static_cast<int32_t>(std::min<size_t>(count, parts->variable_list.size()));
}

void clear_variable_flags(model_db model, uint16_t bits) {
  const int32_t* list = variable_list(model);
  int32_t count = variable_count(model);
  // Only flags change, so the words stay where they are.
  uint32_t* w = hblock_words(model);
  for (int32_t i = 0; i < count; ++i) {
    if (!model_record_at(w, list[i])) continue;
    auto* record = reinterpret_cast<uint8_t*>(w + list[i]);
    *reinterpret_cast<uint16_t*>(record + VR_FLAGS_BYTE) &= static_cast<uint16_t>(~bits);
  }
}
