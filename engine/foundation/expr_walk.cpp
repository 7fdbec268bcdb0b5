// Walking expression trees: the navigation every walker uses (pass-through
// nodes stay invisible), its bounds-checked form for records read from files,
// the record check and the byte-order conversion.
#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/equation_view.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/expr_tree_check.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/thread_kept.h"

namespace {

// The number of whole nodes a record of `size_bytes` holds.
uint32_t node_capacity(uint32_t size_bytes) {
  return size_bytes < EXPR_HEADER_BYTES ? 0 : (size_bytes - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
}

// Node number of `node` inside the span, or -1 when it is not a whole node there.
int64_t node_number_in(const expr_span& span, const expr_node* node) {
  if (!span.record || !node) return -1;
  std::ptrdiff_t words = node - expr_root(span.record);
  if (words < 0 || words % EXPR_NODE_WORDS != 0) return -1;
  int64_t number = words / EXPR_NODE_WORDS;
  return number < node_capacity(span.size_bytes) ? number : -1;
}

uint32_t swap16_halves(uint32_t word) {
  uint32_t low = word & 0xFFFFu, high = word >> 16;
  low = ((low & 0xFFu) << 8) | (low >> 8);
  high = ((high & 0xFFu) << 8) | (high >> 8);
  return low | (high << 16);
}

}  // namespace

// ---- checked navigation ----

bool expr_node_inside(const expr_span& span, const expr_node* node) { return node_number_in(span, node) >= 0; }

namespace {

// The checked walkers run for every node of every walk of a pass, so they
// work on node numbers found once: `number` is a node inside the span of
// `capacity` nodes; the first node from it on its sibling chain that is no
// pass-through node, or null when the chain ends or would leave the span
// (or point backwards) first.
const expr_node* skip_from(const expr_node* root, uint32_t capacity, int64_t number) {
  for (;;) {
    const expr_node* node = root + number * EXPR_NODE_WORDS;
    if (!node_is_passthrough(node)) return node;
    int64_t sibling = node_sibling_offset(node);
    if (sibling <= 0) return nullptr;
    number += sibling;
    if (number >= capacity) return nullptr;
  }
}

// The child (`child`) or the next sibling of the first visible node at or
// after `node`, made visible in turn; null where an offset is 0, points
// backwards or leaves the span.
const expr_node* step_in(const expr_span& span, const expr_node* node, bool child) {
  int64_t number = node_number_in(span, node);
  if (number < 0) return nullptr;
  const uint32_t capacity = node_capacity(span.size_bytes);
  const expr_node* root = expr_root(span.record);
  node = skip_from(root, capacity, number);
  if (!node) return nullptr;
  int64_t offset = child ? node_child_offset(node) : node_sibling_offset(node);
  if (offset <= 0) return nullptr;
  number = (node - root) / EXPR_NODE_WORDS + offset;
  if (number >= capacity) return nullptr;
  return skip_from(root, capacity, number);
}

}  // namespace

const expr_node* skip_passthrough_nodes_in(const expr_span& span, const expr_node* node) {
  int64_t number = node_number_in(span, node);
  if (number < 0) return nullptr;
  return skip_from(expr_root(span.record), node_capacity(span.size_bytes), number);
}

const expr_node* node_step_in_whole(const expr_span& span, const expr_node* node, bool child) {
  return step_in(span, node, child);
}

// ---- whole-record checks ----

uint8_t* expr_check_large_marks(uint32_t capacity) {
  static thread_kept<std::vector<uint8_t>> kept;
  std::vector<uint8_t>& marks = kept.get();
  marks.assign(capacity, 0);
  return marks.data();
}

bool expr_check_record(const uint32_t* record, uint32_t size_bytes) {
  return expr_check_walk(record, size_bytes, false, [](const expr_node*) { return true; });
}

bool expr_check_tree(const uint32_t* record, uint32_t size_bytes,
                     bool (*node_sound)(const expr_node* node, const void* context), const void* context) {
  return expr_check_walk(record, size_bytes, true,
                         [&](const expr_node* node) { return !node_sound || node_sound(node, context); });
}

namespace {

struct load_checked_records {
  model_db model = 0;
  uint32_t generation = 0;
  std::vector<uint8_t> marks;
  loaded_equation_views views;
};
thread_kept<load_checked_records> load_checked;

}  // namespace

void expr_keep_load_checked(model_db model, std::vector<uint8_t>&& marks) {
  load_checked_records& kept = load_checked.get();
  kept.model = model;
  kept.generation = expr_store_generation();
  kept.marks = std::move(marks);
  kept.views = {};
}

void expr_keep_load_views(model_db model, loaded_equation_views&& views) {
  load_checked_records& kept = load_checked.get();
  if (kept.model == model && kept.generation == expr_store_generation() && !kept.marks.empty())
    kept.views = std::move(views);
}

bool expr_take_load_views(model_db model, loaded_equation_views* out) {
  if (!expr_load_checked(model)) return false;
  load_checked_records& kept = load_checked.get();
  if (kept.views.chains.empty()) return false;
  *out = std::move(kept.views);
  kept.views = {};
  return true;
}

const std::vector<uint8_t>* expr_load_checked(model_db model) {
  load_checked_records& kept = load_checked.get();
  if (kept.marks.empty()) return nullptr;
  if (kept.model == model && kept.generation == expr_store_generation()) return &kept.marks;
  // A store changed (or another model's pass): the marks no longer stand.
  expr_forget_load_checked();
  return nullptr;
}

void expr_forget_load_checked() {
  load_checked_records& kept = load_checked.get();
  kept.model = 0;
  std::vector<uint8_t>().swap(kept.marks);
  kept.views = {};
}

const uint32_t* expr_record(model_db model, uint32_t index) { return expr_record_mut(model, index); }

uint32_t* expr_record_mut(model_db model, uint32_t index) {
  const uint32_t* m = hblock_words(model);
  if (!m || index == 0) return nullptr;
  uint32_t* w = hblock_words(m[MDB_EQUATIONS]);
  if (!w || index < CB_FIRST_ITEM || index >= w[HB_CAPACITY_WORD]) return nullptr;
  return w + index;
}

uint32_t expr_record_bytes(model_db model, uint32_t index) {
  const uint32_t* m = hblock_words(model);
  if (!m || !expr_record(model, index)) return 0;
  return cblock_item_size(m[MDB_EQUATIONS], index);
}

bool expr_check_store_record(model_db model, uint32_t index) {
  const uint32_t* record = expr_record(model, index);
  if (!record) return false;
  const uint32_t* w = hblock_words(hblock_words(model)[MDB_EQUATIONS]);
  uint32_t size = cb_size(w, index);
  // The item must end inside the store.
  if (uint64_t{index} + (uint64_t{size} + 3) / 4 > w[HB_CAPACITY_WORD]) return false;
  return expr_check_record(record, size);
}

// ---- byte order ----

bool expr_swap_record(uint32_t* record, uint32_t size_bytes) {
  uint32_t capacity = node_capacity(size_bytes);
  if (!record || capacity == 0) return false;
  for (uint32_t i = 0; i < EXPR_HEADER_WORDS; ++i) record[i] = __builtin_bswap32(record[i]);
  std::vector<bool> done(capacity, false);
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    uint32_t number = pending.back();
    pending.pop_back();
    if (done[number]) continue;
    done[number] = true;
    uint32_t* node = record + EXPR_HEADER_WORDS + number * EXPR_NODE_WORDS;
    node[0] = swap16_halves(node[0]);
    node[1] = __builtin_bswap32(node[1]);
    // The sibling chain is converted after the child's subtree.
    int32_t links[2] = {node_sibling_offset(node), node_child_offset(node)};
    for (int32_t offset : links) {
      if (offset == 0) continue;
      if (offset < 0 || int64_t{number} + offset >= capacity) return false;
      pending.push_back(number + static_cast<uint32_t>(offset));
    }
  }
  return true;
}
