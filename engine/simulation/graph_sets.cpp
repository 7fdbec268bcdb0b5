// The table of graph-definition sets and the records of their stores.
#include "engine/simulation/graph_sets.h"

#include <cstring>
#include <memory>

#include "engine/foundation/current_model.h"
#include "engine/foundation/text_names.h"

namespace {

// Keeps the sets in one static table addressed by index and gives checked access to the records
// inside their stores. Index 0 is never handed out, so it can mean "no set". init_graph_set takes
// a record into use and clear_record makes it free again, while its place in the table stays for a
// later set. Texts, definitions and linked lists are all reached through graph_set_record, which
// holds the bounds checks.
constexpr uint32_t STORE_BYTES = 2048;
constexpr uint32_t STORE_STEP = 2048;

std::vector<std::unique_ptr<graph_set>>& table() {
  // The vector holds pointers, so growing it moves no set and a graph_set* stays valid until the
  // table is freed.
  static std::vector<std::unique_ptr<graph_set>> sets;
  return sets;
}

void clear_record(graph_set* set) {
  // The stores are released first because the assignment below wipes their handles. That
  // assignment also marks the record free, since `free` starts as 1.
  hblock_destroy(set->definitions);
  hblock_destroy(set->texts);
  *set = graph_set{};
}

}  // namespace

void create_graph_set_table(int records) {
  if (!table().empty()) return;
  for (int i = 0; i < records; ++i) table().push_back(std::make_unique<graph_set>());
}

void free_graph_set_table() {
  for (auto& set : table()) clear_record(set.get());
  table().clear();
}

graph_set* graph_set_at(int index) {
  // A table of two records accepts only index 1.
  if (index <= 0 || index >= static_cast<int>(table().size())) return nullptr;
  return table()[size_t(index)].get();
}

int graph_set_count() { return static_cast<int>(table().size()); }

int find_graph_set(const char* name) {
  // The smallest useful table: the unused record 0 and one free record.
  if (table().empty()) create_graph_set_table(2);
  if (name && *name) {
    for (size_t i = 1; i < table().size(); ++i) {
      const graph_set* set = table()[i].get();
      if (!set->free && !set->name.empty() && name_compare(set->name.c_str(), name) == 0) return int(i);
    }
    return 0;
  }
  for (size_t i = 1; i < table().size(); ++i)
    if (table()[i]->free) return int(i);
  // The set number lives in one byte of the model.
  if (table().size() > 255) return 0;
  // With 255 records the new one gets index 255, the last that fits in a byte; at 256 records the
  // table stops growing.
  table().push_back(std::make_unique<graph_set>());
  return int(table().size() - 1);
}

int init_graph_set(int index, const char* name, model_db owner) {
  if (index == 0) index = find_graph_set(nullptr);
  graph_set* set = graph_set_at(index);
  if (!set) return 0;
  clear_record(set);
  if (name && *name) set->name = name;
  set->definitions = cblock_create(STORE_BYTES, STORE_STEP, false);
  set->texts = cblock_create(256, 256, false);
  set->items.reserve(10);
  // Must come after clear_record, which has just marked the record free.
  set->free = 0;
  set->owner = owner;
  return index;
}

void free_graph_set(int index) {
  if (graph_set* set = graph_set_at(index)) clear_record(set);
}

int free_unused_graph_sets(bool all) {
  for (size_t i = 1; i < table().size(); ++i) {
    graph_set* set = table()[i].get();
    // A set with an owner is left alone even with `all`; free_model_graph_sets releases those.
    if (!set->free && !set->owner && (all || set->changed == 255)) clear_record(set);
  }
  return 1;
}

void free_model_graph_sets(model_db model) {
  // Sets without a model have owner 0, so a zero model would match and free them all.
  if (!model) return;
  for (auto& set : table())
    if (!set->free && set->owner == model) clear_record(set.get());
}

int current_graph_set() {
  if (!current_model || !hblock_words(current_model)) return 0;
  int index = model_byte_of(current_model, MDB_BYTE_GRAPH_SET);
  const graph_set* set = graph_set_at(index);
  // The model's byte may name a record that has since been freed, which counts as no set.
  return set && !set->free ? index : 0;
}

// ---- records ----

uint8_t* graph_set_record(const graph_set* set, uint32_t item, uint32_t bytes) {
  if (!set || !set->definitions || item == 0) return nullptr;
  const uint32_t* w = hblock_words(set->definitions);
  if (!w) return nullptr;
  uint64_t capacity = w[2];
  // Offsets count 4-byte words, and the sum is done in 64 bits so that a large offset cannot wrap.
  // With a capacity of 512 words, item 500 with 48 bytes ends at 2048 and fits; item 501 ends at
  // 2052 and is refused.
  if (item >= capacity || uint64_t{item} * 4 + bytes > capacity * 4) return nullptr;
  // Fitting the block is not enough: the record must also fit its own item. The size is asked for
  // only once the offset is known to be inside.
  if (cblock_item_size(set->definitions, item) < bytes) return nullptr;
  return reinterpret_cast<uint8_t*>(hblock_at(set->definitions, item));
}

const char* graph_set_text(const graph_set* set, uint32_t item) {
  uint8_t* text = graph_set_record(set, item, 1);
  if (!text) return "";
  uint32_t room = cblock_item_size(set->definitions, item);
  // A text without its closing zero inside the item reads as "", so callers never run past it.
  return std::memchr(text, 0, room) ? reinterpret_cast<const char*>(text) : "";
}

uint32_t definition_record_bytes(uint8_t kind) {
  switch (kind) {
    case DEF_GRAPH: return GRAPH_BYTES;
    case DEF_TABLE: return TABLE_BYTES;
    case DEF_BAR_GRAPH: return BAR_GRAPH_BYTES;
    case DEF_REPORT: return REPORT_BYTES;
    // Callers take 0 as "not a definition".
    default: return 0;
  }
}

uint8_t* graph_definition(const graph_set* set, size_t position) {
  if (!set || position >= set->items.size()) return nullptr;
  uint8_t* header = graph_set_record(set, set->items[position], DEFINITION_HEADER_BYTES);
  if (!header) return nullptr;
  uint32_t bytes = definition_record_bytes(header[DH_KIND]);
  return bytes ? graph_set_record(set, set->items[position], bytes) : nullptr;
}

uint32_t rec_u32(const uint8_t* r, uint32_t o) {
  uint32_t v;
  // Copying the bytes puts no alignment demand on the record's address.
  std::memcpy(&v, r + o, 4);
  return v;
}
int16_t rec_i16(const uint8_t* r, uint32_t o) {
  int16_t v;
  std::memcpy(&v, r + o, 2);
  return v;
}
float rec_float(const uint8_t* r, uint32_t o) {
  float v;
  std::memcpy(&v, r + o, 4);
  return v;
}
void put_rec_u32(uint8_t* r, uint32_t o, uint32_t v) { std::memcpy(r + o, &v, 4); }
void put_rec_i16(uint8_t* r, uint32_t o, int16_t v) { std::memcpy(r + o, &v, 2); }
void put_rec_float(uint8_t* r, uint32_t o, float v) { std::memcpy(r + o, &v, 4); }

std::vector<uint32_t> graph_record_chain(const graph_set* set, uint32_t first, uint32_t bytes, uint32_t next_at,
                                         uint32_t limit) {
  std::vector<uint32_t> chain;
  // The limit ends a chain that loops: A to B and back to A with a limit of 3 gives A, B, A.
  for (uint32_t item = first; item && chain.size() < limit;) {
    const uint8_t* r = graph_set_record(set, item, bytes);
    // The records gathered before the bad link are still returned.
    if (!r) break;
    chain.push_back(item);
    item = rec_u32(r, next_at);
  }
  return chain;
}
