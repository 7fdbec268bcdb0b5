// The arena of a run while its code is generated: its layout, the element
// maps of the subscript ranges and the byte masks of ":EXCEPT:" lists.
#include <cstring>
#include <utility>

#include "engine/equations/builtins.h"
#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"

// Lays out one word array holding a run's values, tables, texts and code blocks, and hands out
// positions in it as word offsets. start_code_layout replaces the shared state cg and builds the
// arena; begin_code_generation then adds the subscript maps, which need cg.pool already set. While
// equations are generated, element_map and except_mask answer with offsets, and data needed in the
// middle of a block is slid in ahead of that block. Growth can move the array, so offsets are kept
// instead of pointers.
codegen_state cg;
// Lives outside cg, so replacing cg does not reset it; start_code_layout zeroes it separately.
int32_t next_state_index = 0;

// Pays no heed to block_open: words added here while a block is being written land inside it.
// append_in_block handles that case.
uint32_t code_pool::append(const uint32_t* data, size_t count) {
  uint32_t at = static_cast<uint32_t>(words.size());
  words.insert(words.end(), data, data + count);
  return at;
}

// The terminating zero is stored too and the last word is zero-padded: "abc" is 4 bytes and takes
// one word, "abcd" is 5 bytes and takes two.
uint32_t code_pool::append_text(const char* text) {
  size_t bytes = std::strlen(text) + 1;
  std::vector<uint32_t> packed((bytes + 3) / 4, 0);
  std::memcpy(packed.data(), text, bytes);
  return append(packed.data(), packed.size());
}

// With a block open, its words are cut off, the data goes where the block began, and the block is
// put back behind it. With a 20-word block at 100 and 3 words of data, the data lands at 100 and
// the block moves to 103, so an offset into the block taken before the call is 3 too low
// afterwards.
uint32_t append_in_block(const uint32_t* data, size_t count) {
  code_pool& pool = *cg.pool;
  spoil_shape();
  if (!cg.block_open) return pool.append(data, count);
  const std::vector<uint32_t> block(pool.words.begin() + static_cast<std::ptrdiff_t>(cg.block_start), pool.words.end());
  pool.words.resize(cg.block_start);
  const uint32_t at = pool.append(data, count);
  cg.block_start = pool.words.size();
  pool.words.insert(pool.words.end(), block.begin(), block.end());
  return at;
}

uint32_t append_text_in_block(const char* text) {
  size_t bytes = std::strlen(text) + 1;
  std::vector<uint32_t> packed((bytes + 3) / 4, 0);
  std::memcpy(packed.data(), text, bytes);
  return append_in_block(packed.data(), packed.size());
}

namespace {

// Reserves `count` zeroed words; returns their offset.
uint32_t reserve(code_pool& pool, size_t count) {
  uint32_t at = static_cast<uint32_t>(pool.words.size());
  pool.words.resize(pool.words.size() + count, 0);
  return at;
}

// The order of the first reservations matters: value vector, rates, vector results and constraint
// cell must stay adjacent, because cells_begin and cells_end mark them as one half-open span.
void lay_out_arena(model_db model, code_pool& pool) {
  model_parts* parts = model_parts_of(model);
  pool = code_pool{};
  run_arena& a = pool.arena;
  reserve(pool, 1);  // offset 0 means "none"
  uint32_t levels = model_word_of(model, MDB_LEVEL_SLOTS);
  uint32_t slots = static_cast<uint32_t>(parts->values.size());
  // Word 0 is taken, so the value vector starts at 1. A model without values still gets one word.
  a.value_vector = reserve(pool, slots ? slots : 1);
  if (slots) std::memcpy(pool.words.data() + a.value_vector, parts->values.data(), slots * sizeof(float));
  a.rate_vector = reserve(pool, levels + 1);
  a.vector_results = reserve(pool, VECTOR_RESULT_SLOTS);
  a.constraint_cell = reserve(pool, 1);
  a.cells_begin = a.value_vector;
  a.cells_end = a.constraint_cell + 1;
  a.settle_begin = a.value_vector;
  // Spans the value slots alone, and is empty when there are none, even though a word was
  // reserved.
  a.settle_end = a.value_vector + slots;

  uint32_t lookups = static_cast<uint32_t>(parts->lookup_records.size() / LOOKUP_RECORD_BYTES);
  a.lookup_count = lookups;
  // The extra word keeps this table from sharing its offset with the next one when the model has
  // no lookups.
  a.lookup_records = reserve(pool, size_t{lookups} * LOOKUP_RECORD_WORDS + 1);
  if (lookups)
    std::memcpy(pool.words.data() + a.lookup_records, parts->lookup_records.data(),
                size_t{lookups} * LOOKUP_RECORD_BYTES);

  const std::vector<uint32_t>& texts = parts->compile.text_slots;
  a.text_slot_count = static_cast<uint32_t>(texts.size());
  a.text_slots = reserve(pool, texts.size() + 1);
  handle_block store = model_word_of(model, MDB_TEXT_VALUES);
  for (size_t i = 0; i < texts.size(); ++i) {
    // A zero slot, or a model with no text store, gets an empty string, so each table entry is a
    // real offset.
    uint32_t text = texts[i] && store ? pool.append_text(hblock_at(store, texts[i])) : pool.append_text("");
    // Stored by index after the append, since the append may reallocate the words.
    pool.words[a.text_slots + i] = text;
  }

  // One function-state record per element of each stateful level and call.
  a.state_count = parts->compile.special_slot_count > 0 ? static_cast<uint32_t>(parts->compile.special_slot_count) : 0;
  a.descriptor_count = CODEGEN_DESCRIPTOR_CAPACITY;
  // Reserved at full capacity because generate_reference fills the four-word records in place, and
  // refuses the equation once they are used up.
  a.descriptors = reserve(pool, size_t{CODEGEN_DESCRIPTOR_CAPACITY} * 4);
  pool.check = code_check{};
  pool.check.arena = &pool.arena;
  pool.view();
}

// Family positions of the range's elements, indexed by a loop counter over it.
std::vector<uint32_t> own_positions(model_db model, const range_record& r) {
  std::vector<uint32_t> map;
  for (int32_t e : r.elements) {
    // An element without a position is entered as 0 and not dropped, so that the loop counter
    // still lines up with the elements after it.
    int32_t p = element_position(model, e);
    map.push_back(p < 0 ? 0u : static_cast<uint32_t>(p));
  }
  return map;
}

// The mapping nodes that follow "->" in a range's definition, in order.
std::vector<const expr_node*> mapping_nodes(model_db model, int32_t range, expr_span* span) {
  std::vector<const expr_node*> maps;
  // Fills the caller's span, which is needed to read the returned nodes.
  const expr_node* root = variable_definition(model, range, span);
  if (!root || node_code(root) != NC_RANGE_DEFINITION) return maps;
  for (const expr_node* node = node_next_sibling_in(*span, root); node; node = node_next_sibling_in(*span, node)) {
    if (node_code(node) != NC_ARROW) continue;
    for (const expr_node* m = node_next_sibling_in(*span, node); m; m = node_next_sibling_in(*span, m))
      maps.push_back(m);
    break;
  }
  return maps;
}

bool range_holds(model_db model, int32_t range, int32_t element) {
  range_record r;
  if (!is_subscript_range(model, range) || !symbol_range_record(model, range, &r)) return false;
  for (int32_t e : r.elements)
    if (e == element) return true;
  return false;
}

// The map of mapping `k`: indexed by the elements of the mapped range, the
// family position of this range's element mapped onto each.
std::vector<uint32_t> mapped_positions(model_db model, const range_record& own, int32_t target,
                                       const expr_span& span, const expr_node* map_node,
                                       const std::vector<uint32_t>& own_map) {
  range_record to;
  // Without a usable target range the mapping acts like the range's own map.
  if (target == 0 || !symbol_range_record(model, target, &to) || !is_subscript_range(model, target)) return own_map;
  // Prefilled with the last own position, which is what target elements matched by nothing below
  // keep.
  std::vector<uint32_t> map(to.elements.size(), own_map.empty() ? 0 : own_map.back());
  if (map_node && node_code(map_node) == NC_EXPLICIT_MAP) {
    std::vector<const expr_node*> entries;
    const expr_node* head = node_first_child_in(span, map_node);
    for (const expr_node* e = head ? node_next_sibling_in(span, head) : nullptr; e; e = node_next_sibling_in(span, e))
      entries.push_back(e);
    // A bad entry is reported but stays in the list: entry i pairs with own_map[i], so removing
    // one would shift the rest.
    for (const expr_node* e : entries) {
      int32_t symbol = node_code(e) == NC_REFERENCE ? node_symbol(e) : 0;
      if (!model_valid_index(model, symbol) ||
          (!is_subscript_element(model, symbol) && !is_subscript_range(model, symbol)))
        report_numbered(LEVEL_INTERNAL, MSG_BAD_MAPPING_ENTRY, symbol > 0 && model_valid_index(model, symbol) ? var_name(model, symbol) : "?");
    }
    // The first entry that names the element, or a range holding it, wins. With own positions 0
    // and 1, entries R and z, and R holding x and y, the target x, y, z maps to 0, 0, 1.
    for (size_t p = 0; p < to.elements.size(); ++p)
      for (size_t i = 0; i < entries.size() && i < own_map.size(); ++i) {
        int32_t symbol = node_code(entries[i]) == NC_REFERENCE ? node_symbol(entries[i]) : 0;
        if (symbol != 0 && (symbol == to.elements[p] || range_holds(model, symbol, to.elements[p]))) {
          map[p] = own_map[i];
          break;
        }
      }
    return map;
  }
  // Without an explicit list elements pair by order. Own positions 4, 5 against three target
  // elements give 4, 5, 5.
  for (size_t p = 0; p < map.size() && p < own_map.size(); ++p) map[p] = own_map[p];
  (void)own;
  return map;
}

}  // namespace

void build_subscript_maps(model_db model) {
  code_pool& pool = *cg.pool;
  // An entry left at 0 means no map, as word 0 of the pool is never handed out for one.
  pool.range_maps.assign(static_cast<size_t>(model_parts_of(model)->compile.range_slot_count) + 1, 0);
  // Most models hold no range: the records read as they lie say so at a
  // fraction of the cost of the walk of the list below.
  const auto is_range = [](int32_t, const uint32_t* record) { return record_kind(record) == KIND_RANGE; };
  if (!any_variable_record_where(model, is_range)) {
    pool.view();
    return;
  }
  // The list and the model's words found once: nothing below adds to either.
  const int32_t* list = variable_list(model);
  const uint32_t* words = hblock_words(model);
  for (int32_t i = 0, n = variable_count(model); i < n; ++i) {
    int32_t range = list[i];
    // is_subscript_range's test, inline: most variables are no range.
    if (!model_record_at(words, range) ||
        reinterpret_cast<const uint8_t*>(words + range)[VR_KIND_BYTE] != KIND_RANGE)
      continue;
    range_record r;
    if (!symbol_range_record(model, range, &r)) continue;
    // A range uses consecutive entries: its own map at slot, then mapping k at slot + 1 + k. Slot
    // 3 with two mappings fills 3, 4 and 5.
    uint32_t slot = var_record(model, range)[VR_SLOT];
    if (slot + 1 + r.mapped.size() > pool.range_maps.size()) pool.range_maps.resize(slot + 1 + r.mapped.size(), 0);
    std::vector<uint32_t> own = own_positions(model, r);
    uint32_t own_at = pool.append(own.data(), own.size());
    pool.range_maps[slot] = own_at;
    expr_span span{};
    std::vector<const expr_node*> maps = mapping_nodes(model, range, &span);
    for (size_t k = 0; k < r.mapped.size(); ++k) {
      std::vector<uint32_t> map =
          mapped_positions(model, r, r.mapped[k], span, k < maps.size() ? maps[k] : nullptr, own);
      // A mapping equal to the range's own map shares its words.
      pool.range_maps[slot + 1 + k] = map == own ? own_at : pool.append(map.data(), map.size());
    }
  }
  pool.view();
}

void start_code_layout(model_db model, code_pool& pool) {
  // Also drops the filed equations and kept_views, so anything to be kept in cg must be set after
  // this call.
  cg = codegen_state{};
  cg.model = model;
  cg.pool = &pool;
  forget_code_shapes();
  lay_out_arena(model, pool);
  // Marks the end of the arena, before subscript maps or code are added.
  pool.prefix_words = static_cast<uint32_t>(pool.words.size());
  next_state_index = 0;
}

void begin_code_generation(model_db model, code_pool& pool) {
  start_code_layout(model, pool);
  cg.kept_views = &thread_kept_views();
  build_subscript_maps(model);
}

const std::vector<equation_code>& generated_equations() { return cg.filed; }

void adopt_generated_equations(std::vector<equation_code> filed) { cg.filed = std::move(filed); }

uint32_t element_map(int32_t range_slot) {
  // A slot outside the table yields 0, the "none" offset.
  if (range_slot < 0 || static_cast<size_t>(range_slot) >= cg.pool->range_maps.size()) return 0;
  return cg.pool->range_maps[range_slot];
}

// Each descriptor's mask is stored once and found again through masks. The size rounds up to whole
// words plus one spare, so 5 bytes take 3 words and an empty mask still has one.
uint32_t except_mask(uint32_t mask_descriptor) {
  auto found = cg.pool->masks.find(mask_descriptor);
  if (found != cg.pool->masks.end()) return found->second;
  std::vector<uint8_t> bytes = mask_byte_map(cg.model, mask_descriptor);
  std::vector<uint32_t> packed((bytes.size() + 3) / 4 + 1, 0);
  std::memcpy(packed.data(), bytes.data(), bytes.size());
  // A mask can be asked for while a block is open, so it must go in ahead of the block's code.
  uint32_t at = append_in_block(packed.data(), packed.size());
  cg.pool->masks[mask_descriptor] = at;
  return at;
}
