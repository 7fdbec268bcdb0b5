// Masks of ":EXCEPT:" lists: which elements of the variable a list names.
#include "engine/equations/subscript_except.h"

#include <algorithm>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"

namespace {

// The family positions one list symbol covers: an element its own, a range
// those of its elements.
std::vector<uint32_t> covered_positions(model_db model, int32_t symbol) {
  // A symbol that is neither an element nor a range leaves this empty, and mark_mask_elements then
  // marks nothing at all for the list.
  std::vector<uint32_t> positions;
  if (is_subscript_element(model, symbol)) {
    positions.push_back(static_cast<uint32_t>(element_position(model, symbol)));
  } else if (is_subscript_range(model, symbol)) {
    range_record r;
    if (symbol_range_record(model, symbol, &r))
      for (int32_t e : r.elements)
        if (is_subscript_element(model, e)) positions.push_back(static_cast<uint32_t>(element_position(model, e)));
  }
  return positions;
}

}  // namespace

// Sets a byte in `map` for each combination of covered positions that lies inside the target, and
// returns how many bytes it newly set. Bytes already set are left alone and not counted, so one
// map can gather several lists. A null map, an unreadable descriptor or differing dimension counts
// give 0.
int32_t mark_mask_elements(model_db model, uint32_t list_descriptor, uint32_t target_descriptor, uint8_t* map,
                           uint32_t map_bytes) {
  subscript_descriptor list, target;
  if (!map || !read_subscript_descriptor(model, list_descriptor, &list) ||
      !read_subscript_descriptor(model, target_descriptor, &target) || list.dimensions != target.dimensions ||
      list.dimensions == 0)
    return 0;
  int32_t dims = list.dimensions;
  std::vector<std::vector<uint32_t>> positions(static_cast<size_t>(dims));
  for (int32_t i = 0; i < dims; ++i) {
    positions[static_cast<size_t>(i)] = covered_positions(model, list.families[i]);
    // A dimension without positions means there are no combinations. The loop below also relies on
    // this, because it reads an entry of every dimension before it tests for the end.
    if (positions[static_cast<size_t>(i)].empty()) return 0;
  }
  // An odometer over the covered positions, the last dimension fastest.
  std::vector<size_t> at(static_cast<size_t>(dims), 0);
  int32_t marked = 0;
  for (;;) {
    uint64_t flat = 0;
    bool inside = true;
    for (int32_t i = 0; i < dims; ++i) {
      uint32_t p = positions[static_cast<size_t>(i)][at[static_cast<size_t>(i)]];
      // The flat number alone would not show this. With sizes 3 by 4 and strides 4 and 1, the
      // positions (0, 4) add up to 4, which is the valid element (1, 0).
      if (p >= target.sizes[i]) inside = false;
      flat += uint64_t{p} * target.strides[i];
    }
    if (inside && flat < map_bytes && !map[flat]) {
      map[flat] = 1;
      if (++marked >= MAX_MASK_ELEMENTS) return marked;
    }
    // A dimension that runs out returns to 0 and carries into the one before it; when the carry
    // passes dimension 0, all combinations have been visited.
    int32_t d = dims - 1;
    while (d >= 0 && ++at[static_cast<size_t>(d)] == positions[static_cast<size_t>(d)].size()) at[static_cast<size_t>(d--)] = 0;
    if (d < 0) return marked;
  }
}

// For a mask descriptor, `count` holds the parent's descriptor, not a number of elements. The
// result has one byte per parent element and is empty when either descriptor is unreadable or the
// parent is itself a mask.
std::vector<uint8_t> mask_byte_map(model_db model, uint32_t mask) {
  subscript_descriptor m, parent;
  if (!read_subscript_descriptor(model, mask, &m) || !m.is_mask() || !read_subscript_descriptor(model, m.count, &parent) ||
      parent.is_mask())
    return {};
  std::vector<uint8_t> map(parent.count, 0);
  mark_mask_elements(model, mask, parent.at, map.data(), parent.count);
  return map;
}

// The whole map is built for each call, so a caller that tests many elements does less work by
// keeping one mask_byte_map.
bool mask_names_element(model_db model, uint32_t mask, uint32_t flat) {
  std::vector<uint8_t> map = mask_byte_map(model, mask);
  return flat < map.size() && map[flat] != 0;
}

std::vector<const expr_node*> except_lists(const expr_span& span, const expr_node* except_node) {
  std::vector<const expr_node*> lists;
  if (!except_node || node_code(except_node) != NC_EXCEPT) return lists;
  // The lists nest to the left: a "," node holds the earlier lists at its
  // child and the last list at its sibling.
  const expr_node* node = node_next_sibling_in(span, except_node);
  // For lists A, B, C the outer "," yields C, the inner one B, and the loop ends on A, which is
  // pushed afterwards; the reversal restores A, B, C.
  while (node && node_code(node) == NC_LIST) {
    const expr_node* last = node_next_sibling_in(span, node);
    if (last) lists.push_back(last);
    node = node_first_child_in(span, node);
  }
  if (node) lists.push_back(node);
  std::reverse(lists.begin(), lists.end());
  return lists;
}

bool except_list_symbols(model_db model, const expr_span& span, const expr_node* first, std::vector<int32_t>* out) {
  // On a false return `out` still holds the symbols before the offending node. A null `first`
  // gives an empty list and true.
  out->clear();
  for (const expr_node* node = first; node; node = node_next_sibling_in(span, node)) {
    if (node_code(node) != NC_REFERENCE || !model_valid_index(model, node_symbol(node))) return false;
    out->push_back(node_symbol(node));
  }
  return true;
}
