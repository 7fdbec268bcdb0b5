// Loop sets, find_for and element loops.
#include "engine/equations/subscript_loops.h"

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

// Shared by the whole engine: element_loop_to_set fills a set and find_for reads it, so a set must
// be loaded before ranges are looked up in it.
subscript_loop_set subscript_loop_sets[2] = {};

namespace {

const subscript_loop_set* loop_set_of(int which) {
  return which == LOOP_SET_LEFT_SIDE || which == LOOP_SET_SUMMATION ? &subscript_loop_sets[which] : nullptr;
}

int32_t loop_index(const subscript_loop_set& set, int32_t range) {
  // The count is limited to the array's bounds before it is used, as the sets can be written from
  // outside.
  int32_t count = set.count < 0 ? 0 : set.count > 8 ? 8 : set.count;
  for (int32_t i = 0; i < count; ++i)
    if (set.loops[i].range == range) return i;
  return -1;
}

// The entries of an explicit mapping node (after the mapped range).
std::vector<const expr_node*> explicit_entries(const expr_span& span, const expr_node* map) {
  std::vector<const expr_node*> entries;
  const expr_node* head = node_first_child_in(span, map);
  for (const expr_node* e = head ? node_next_sibling_in(span, head) : nullptr; e; e = node_next_sibling_in(span, e))
    entries.push_back(e);
  return entries;
}

bool range_contains(model_db model, int32_t range, int32_t element) {
  range_record r;
  if (!is_subscript_range(model, range) || !symbol_range_record(model, range, &r)) return false;
  for (int32_t e : r.elements)
    if (e == element) return true;
  return false;
}

}  // namespace

// Looks for a loop over the range itself first, then for one over a range it maps to, in mapping
// order. Both outputs are written before the element is worked out, so a failed explicit mapping
// returns 0 with them already set.
int32_t find_for(model_db model, int32_t range, int loop_set, int32_t* slot_out, int32_t* loop_out, int element_flag) {
  const subscript_loop_set* set = loop_set_of(loop_set);
  range_record own;
  if (!set || !is_subscript_range(model, range) || !symbol_range_record(model, range, &own)) return 0;
  int32_t first_slot = static_cast<int32_t>(var_record(model, range)[VR_SLOT]);

  int32_t at = loop_index(*set, range);
  if (at >= 0) {
    if (slot_out) *slot_out = first_slot;
    if (loop_out) *loop_out = at;
    return element_flag ? range_element_at(model, range, set->loops[at].position) : 1;
  }

  expr_span span{};
  const expr_node* root = variable_definition(model, range, &span);
  // Collected in definition order, so that maps[k] is the node behind own.mapped[k].
  std::vector<const expr_node*> maps;
  if (root && node_code(root) == NC_RANGE_DEFINITION) {
    for (const expr_node* node = node_next_sibling_in(span, root); node; node = node_next_sibling_in(span, node)) {
      if (node_code(node) != NC_ARROW) continue;
      for (const expr_node* m = node_next_sibling_in(span, node); m; m = node_next_sibling_in(span, m)) maps.push_back(m);
      break;
    }
  }
  for (size_t k = 0; k < own.mapped.size(); ++k) {
    int32_t target = own.mapped[k];
    at = loop_index(*set, target);
    // A target of 0 stands for a mapping without a usable range and must not match a loop entry
    // that holds 0.
    if (at < 0 || target == 0) continue;
    // With a first slot of 10, the second mapping (k = 1) gives slot 12; 10 itself means the
    // range's own loop.
    if (slot_out) *slot_out = first_slot + static_cast<int32_t>(k) + 1;
    if (loop_out) *loop_out = at;
    if (!element_flag) return 1;
    int32_t position = set->loops[at].position;
    // The entry that names the target's current element gives the position in `range`. For
    // elements a1, a2, a3 mapped to (G, b4, b5), where G holds b1 to b3, a loop standing at b2
    // matches entry 0 and selects a1. The first match wins.
    if (k < maps.size() && node_code(maps[k]) == NC_EXPLICIT_MAP) {
      int32_t current = range_element_at(model, target, position);
      std::vector<const expr_node*> entries = explicit_entries(span, maps[k]);
      position = -1;
      for (size_t i = 0; i < entries.size() && position < 0; ++i) {
        int32_t symbol = node_code(entries[i]) == NC_REFERENCE ? node_symbol(entries[i]) : 0;
        if (current != 0 && (symbol == current || range_contains(model, symbol, current))) position = static_cast<int32_t>(i);
      }
      if (position < 0) {
        report_message(LEVEL_INTERNAL, "Unable to locate a specifically mapped cause");
        return 0;
      }
    }
    // For a positional mapping the loop's position is used unchanged, which is why
    // check_range_mappings wants equal sizes.
    return range_element_at(model, range, position);
  }

  int32_t count = set->count < 0 ? 0 : set->count > 8 ? 8 : set->count;
  for (int32_t i = 0; i < count; ++i)
    report_message(LEVEL_PLAIN, "Loop variable is -%s-", subscript_symbol_name(model, set->loops[i].range));
  report_message(LEVEL_ERROR, "find_for looking for loop for -%s- not found", subscript_symbol_name(model, range));
  return 0;
}

bool element_loop_start(model_db model, int32_t count, const int32_t* symbols, element_loop* loop) {
  *loop = element_loop{};
  // On a false return the loop may be partly filled and must not be stepped.
  if (count < 0 || count > 8) return false;
  loop->count = count;
  for (int32_t d = 0; d < count; ++d) {
    loop->symbols[d] = symbols[d];
    if (is_subscript_element(model, symbols[d])) {
      // A fixed element counts as a dimension of size 1, so stepping always carries past it.
      loop->sizes[d] = 1;
    } else if (is_subscript_range(model, symbols[d])) {
      loop->sizes[d] = range_element_count(model, symbols[d]);
      if (loop->sizes[d] <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

int32_t element_loop_element(model_db model, const element_loop& loop, int32_t d) {
  if (d < 0 || d >= loop.count) return 0;
  int32_t symbol = loop.symbols[d];
  return is_subscript_range(model, symbol) ? range_element_at(model, symbol, loop.positions[d]) : symbol;
}

int64_t element_loop_flat(model_db model, const element_loop& loop, uint32_t descriptor) {
  subscript_descriptor d;
  if (!read_subscript_descriptor(model, descriptor, &d) || d.is_mask() || d.dimensions != loop.count) return -1;
  int64_t flat = 0;
  for (int32_t i = 0; i < loop.count; ++i) {
    // The position within the family is used, not the loop's own. For a sub-range that starts at
    // the family's second element, loop position 0 gives family position 1.
    int32_t position = element_position(model, element_loop_element(model, loop, i));
    if (position < 0 || static_cast<uint32_t>(position) >= d.sizes[i]) return -1;
    flat += int64_t{position} * d.strides[i];
  }
  return flat;
}

// With sizes 2 and 3, (0, 2) is followed by (1, 0). After the last combination all positions are
// back at 0. A loop without dimensions returns false at once, so the body has to run before the
// first step.
bool element_loop_next(element_loop* loop) {
  for (int32_t d = loop->count - 1; d >= 0; --d) {
    if (++loop->positions[d] < loop->sizes[d]) return true;
    loop->positions[d] = 0;
  }
  return false;
}

void element_loop_to_set(model_db model, const element_loop& loop, int loop_set) {
  if (loop_set != LOOP_SET_LEFT_SIDE && loop_set != LOOP_SET_SUMMATION) return;
  subscript_loop_set& set = subscript_loop_sets[loop_set];
  // Fixed elements are left out, so an index in the set can differ from the dimension number.
  // Positions are copied, so the set must be loaded again after each step for find_for to see the
  // new ones.
  set.count = 0;
  for (int32_t d = 0; d < loop.count; ++d)
    if (is_subscript_range(model, loop.symbols[d])) set.loops[set.count++] = {loop.symbols[d], loop.positions[d]};
}
