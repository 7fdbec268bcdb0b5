// The checked view of a variable's equations. A model's trees may come from a
// damaged or hostile file, so every record is checked whole before any step
// of the pass reads it: links inside the record, known node codes, symbols
// that are records of the model, a root that is an equation root, and a left
// side that names the variable itself.
#include <algorithm>
#include <set>

#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_loops.h"
#include "engine/foundation/report.h"
#include "engine/foundation/thread_kept.h"

namespace {

bool is_equation_root(uint16_t code) {
  switch (code) {
    case 5: case 6: case 8: case 11: case 12: case 15: case 17: case 22: case 23: case 24: case 26: case 27:
    case 28: case 29: case 65: case 70: case 74: case 77: case 87: case NC_RANGE_DEFINITION:
    case NC_RANGE_EQUIVALENCE:
      return true;
    default:
      return false;
  }
}

bool symbol_sound(model_db model, int32_t symbol) {
  return model_valid_index(model, symbol) && var_record(model, symbol)[VR_NAME] != 0;
}

// Every node reachable from `node` (its child subtree and sibling chain).
// The record passed expr_check_record first, so every offset reachable from
// the root points forward inside it: the plain navigation finds exactly the
// nodes the bounds-checked one would.
bool nodes_sound(model_db model, const expr_node* node, int depth) {
  if (depth > 4096) return false;
  for (; node; node = node_next_sibling(node)) {
    uint16_t code = node_code(node);
    node_class cls = node_code_class(code);
    if (cls == NODE_UNUSED) return false;
    if (cls == NODE_SYMBOL && !symbol_sound(model, node_symbol(node))) return false;
    if (code < NODE_FIRST_OPERAND_CODE && node_child_offset(node) != 0) {
      const expr_node* child = node_first_child(node);
      if (!child || !nodes_sound(model, child, depth + 1)) return false;
    }
    // A sibling chain that ends in pass-through nodes is damage.
    if (node_sibling_offset(node) != 0 && !node_next_sibling(node)) return false;
  }
  return true;
}

bool view_of(model_db model, int32_t variable, uint32_t record, equation_view* out) {
  if (!expr_check_store_record(model, record)) return false;
  equation_view v;
  v.record = record;
  v.span = {expr_record(model, record), expr_record_bytes(model, record)};
  const expr_node* first = expr_root(v.span.record);
  if (!nodes_sound(model, first, 0)) return false;
  v.raw_root = first;
  while (v.raw_root && node_code(v.raw_root) == NC_COMMENT) v.raw_root = node_next_sibling_in(v.span, v.raw_root);
  v.root = skip_passthrough_nodes_in(v.span, first);
  if (!v.raw_root || !v.root) return false;
  v.code = node_code(v.root);
  if (!is_equation_root(v.code)) return false;
  if (v.code == NC_RANGE_DEFINITION || v.code == NC_RANGE_EQUIVALENCE) {
    if (node_symbol(v.root) != variable) return false;
    v.left = v.root;
  } else {
    v.left = node_first_child_in(v.span, v.root);
    const expr_node* named = v.left;
    if (named && node_code(named) == NC_EXCEPT) named = node_first_child_in(v.span, named);
    if (!named || (node_code(named) != NC_REFERENCE && node_code(named) != NC_SUBSCRIPTED)) return false;
    if (node_symbol(named) != variable) return false;
  }
  v.right = node_next_sibling_in(v.span, v.root);
  *out = v;
  return true;
}

// The chain from `variable`'s first record, each record checked whole; a
// record met twice (a cycle) ends it as damage.
std::vector<equation_view> checked_equations(model_db model, int32_t variable, bool* sound) {
  std::vector<equation_view> list;
  *sound = true;
  // Chains are short: a look back through the list finds a repeat; a long
  // one moves to a set.
  constexpr size_t SHORT_CHAIN = 32;
  std::set<uint32_t> seen;
  for (uint32_t record = var_record(model, variable)[VR_EQUATION]; record;) {
    bool repeated = false;
    if (list.size() < SHORT_CHAIN) {
      for (const equation_view& e : list) repeated = repeated || e.record == record;
    } else {
      if (seen.empty())
        for (const equation_view& e : list) seen.insert(e.record);
      repeated = !seen.insert(record).second;
    }
    equation_view v;
    if (repeated || !view_of(model, variable, record, &v)) {
      *sound = false;
      break;
    }
    list.push_back(v);
    record = expr_next_record(v.span.record);
  }
  return list;
}

// The views a pass has checked, by variable, while an equation_check_scope
// lives. One is kept while the variable's first record, the store's
// generation and the first record's place in the store stay what they were
// when it was checked; anything else checks the chain again.
struct kept_views {
  uint32_t head = 0;
  uint32_t generation = 0;  // 0: nothing kept
  bool sound = false;
  std::shared_ptr<const std::vector<equation_view>> views;
};

struct view_memo {
  model_db model = 0;
  int depth = 0;
  std::vector<kept_views> kept;  // by variable index / VAR_RECORD_WORDS
  // Views a closed scope handed on to the next scope over the same model,
  // taken only when no store has changed since (the generation then).
  bool handed_on = false;
  uint32_t handed_generation = 0;
};

thread_kept<view_memo> thread_memo;

kept_views* kept_for(view_memo& m, model_db model, int32_t variable) {
  if (m.depth == 0 || m.model != model) return nullptr;
  size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= m.kept.size()) m.kept.resize(at + 1);
  return &m.kept[at];
}

}  // namespace

equation_check_scope::equation_check_scope(model_db model, bool hand_on) : hand_on(hand_on) {
  view_memo& memo = thread_memo.get();
  if (memo.depth > 0 && memo.model != model) {
    // Another model's pass is under way on this thread: this one checks at
    // every look-up.
    active = false;
    return;
  }
  if (memo.depth++ == 0) {
    bool taken = memo.handed_on && memo.model == model && memo.handed_generation == expr_store_generation();
    memo.handed_on = false;
    if (!taken) std::vector<kept_views>().swap(memo.kept);
    memo.model = model;
  }
  active = true;
}

equation_check_scope::~equation_check_scope() {
  if (!active) return;
  view_memo& memo = thread_memo.get();
  if (--memo.depth == 0) {
    if (hand_on) {
      memo.handed_on = true;
      memo.handed_generation = expr_store_generation();
      return;
    }
    memo.model = 0;
    std::vector<kept_views>().swap(memo.kept);
  }
}

equation_list variable_equations(model_db model, int32_t variable, bool* sound) {
  if (sound) *sound = true;
  if (!model_valid_index(model, variable)) return {};
  bool whole = true;
  kept_views* kept = kept_for(thread_memo.get(), model, variable);
  if (!kept) {
    equation_list list(checked_equations(model, variable, &whole));
    if (sound) *sound = whole;
    return list;
  }
  uint32_t head = var_record(model, variable)[VR_EQUATION];
  uint32_t generation = expr_store_generation();
  bool fresh = kept->generation == generation && kept->head == head && kept->views &&
               (kept->views->empty() || kept->views->front().span.record == expr_record(model, head));
  if (!fresh) {
    // A new list: holders of the old one keep theirs.
    kept->views = std::make_shared<const std::vector<equation_view>>(checked_equations(model, variable, &whole));
    kept->sound = whole;
    kept->head = head;
    kept->generation = generation;
  }
  if (sound) *sound = kept->sound;
  return equation_list(kept->views);
}

bool variable_has_equations(model_db model, int32_t variable) {
  return model_valid_index(model, variable) && var_record(model, variable)[VR_EQUATION] != 0;
}

uint32_t variable_descriptor(model_db model, int32_t variable) {
  uint32_t at = var_record(model, variable)[VR_DESCRIPTOR];
  return at ? at : SCALAR_DESCRIPTOR;
}

uint32_t variable_element_count(model_db model, int32_t variable) {
  subscript_descriptor d;
  if (!read_subscript_descriptor(model, variable_descriptor(model, variable), &d) || d.is_mask() || d.count == 0)
    return 1;
  return d.count;
}

int32_t left_side_symbols(model_db model, const equation_view& eq, int32_t* out) {
  if (eq.code == NC_RANGE_DEFINITION || eq.code == NC_RANGE_EQUIVALENCE) return 0;
  return collect_subscripts(model, eq.span, eq.left, out, nullptr, false);
}

bool for_each_covered_element(model_db model, int32_t variable, const equation_view& eq, bool skip_except,
                              const std::function<void(uint32_t flat)>& visit) {
  int32_t symbols[MAX_DIMENSIONS] = {};
  int32_t count = left_side_symbols(model, eq, symbols);
  if (count < 0) return false;
  uint32_t descriptor = variable_descriptor(model, variable);
  uint32_t elements = variable_element_count(model, variable);
  if (count == 0) {
    visit(0);
    return true;
  }
  std::vector<uint32_t> masks;
  if (skip_except) masks = equation_except_masks(model, eq.span, eq.left, descriptor);
  element_loop loop;
  if (!element_loop_start(model, count, symbols, &loop)) return false;
  do {
    int64_t flat = element_loop_flat(model, loop, descriptor);
    if (flat < 0 || flat >= elements) return false;
    if (!masks.empty() && element_in_except_list(model, masks, static_cast<uint32_t>(flat))) continue;
    visit(static_cast<uint32_t>(flat));
  } while (element_loop_next(&loop));
  return true;
}

std::vector<int32_t> variable_list_copy(model_db model) {
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  if (!list || count <= 0) return {};
  return std::vector<int32_t>(list, list + count);
}

uint32_t error_count() { return message_level_counts[LEVEL_ERROR]; }
