#pragma once
// One equation of a variable as the passes read it, and how it is found in a
// record whose nodes were checked: here, below the passes, so that the load's
// check of a model file, which walks every record anyway, can hand the passes
// finished views.
#include <cstdint>
#include <vector>

#include "engine/foundation/expr.h"

// One equation of a variable, checked sound: its span, its root past the
// pass-through nodes (or only past comment nodes: `raw_root`), left and right
// sides.
struct equation_view {
  uint32_t record = 0;
  expr_span span{};
  const expr_node* raw_root = nullptr;  // past comment nodes only
  const expr_node* root = nullptr;      // past every pass-through node
  uint16_t code = 0;                    // code of `root`
  const expr_node* left = nullptr;
  const expr_node* right = nullptr;
};

// Whether `code` may stand at the root of an equation.
inline bool expr_is_equation_root(uint16_t code) {
  switch (code) {
    case 5: case 6: case 8: case 11: case 12: case 15: case 17: case 22: case 23: case 24: case 26: case 27:
    case 28: case 29: case 65: case 70: case 74: case 77: case 87: case NC_RANGE_DEFINITION:
    case NC_RANGE_EQUIVALENCE:
      return true;
    default:
      return false;
  }
}

// The view of `variable`'s record `record` (its words and item size), whose
// bounds and nodes passed their checks: false when the record is no equation
// of the variable (no equation root, or a left side that names another).
// `step(span, node, child)` steps to a node's child or next sibling as
// node_step_in does.
template <class Step>
inline bool expr_equation_view_with(const uint32_t* words, uint32_t size, uint32_t record, int32_t variable,
                                    equation_view* out, Step&& step) {
  equation_view v;
  v.record = record;
  v.span = {words, size};
  const expr_node* first = expr_root(words);
  v.raw_root = first;
  while (v.raw_root && node_code(v.raw_root) == NC_COMMENT) v.raw_root = step(v.span, v.raw_root, false);
  v.root = node_is_passthrough(first) ? skip_passthrough_nodes_in(v.span, first) : first;
  if (!v.raw_root || !v.root) return false;
  v.code = node_code(v.root);
  if (!expr_is_equation_root(v.code)) return false;
  if (v.code == NC_RANGE_DEFINITION || v.code == NC_RANGE_EQUIVALENCE) {
    if (node_symbol(v.root) != variable) return false;
    v.left = v.root;
  } else {
    v.left = step(v.span, v.root, true);
    const expr_node* named = v.left;
    if (named && node_code(named) == NC_EXCEPT) named = step(v.span, named, true);
    if (!named || (node_code(named) != NC_REFERENCE && node_code(named) != NC_SUBSCRIPTED)) return false;
    if (node_symbol(named) != variable) return false;
  }
  v.right = step(v.span, v.root, false);
  *out = v;
  return true;
}
inline bool expr_equation_view(const uint32_t* words, uint32_t size, uint32_t record, int32_t variable,
                               equation_view* out) {
  return expr_equation_view_with(words, size, record, variable, out, node_step_in);
}
// The same for a record none of whose nodes reached from the root is a
// pass-through node or lies outside it, every link pointing forward (the
// load's check found so): there node_step_in takes the link as it is.
inline const expr_node* expr_step_in_walked(const expr_span&, const expr_node* node, bool child) {
  const int32_t offset = child ? node_child_offset(node) : node_sibling_offset(node);
  return offset > 0 ? node + int64_t{offset} * EXPR_NODE_WORDS : nullptr;
}

// A variable's checked chain as a pass keeps it: its views, and what they
// were checked against (the variable's record, the chain's first record,
// the store generation then).
struct equation_chain {
  int32_t variable = 0;  // 0: nothing kept
  uint32_t head = 0;
  uint32_t generation = 0;
  bool sound = false;
  uint32_t count = 0;
  const equation_view* views = nullptr;
};

// The views the load's check of a model file made of the chains it found
// whole, each record passing the walk of the chain check as well, and each an
// equation of its variable: `chains` by variable index / VAR_RECORD_WORDS,
// each pointing into `views` (a chain not found so has `variable` 0, and is
// checked by the pass).
struct loaded_equation_views {
  std::vector<equation_view> views;
  std::vector<equation_chain> chains;
};

// Kept beside the load's marks of the same model (expr_keep_load_checked),
// standing as long as they do; the next marks kept drop them.
void expr_keep_load_views(model_db model, loaded_equation_views&& views);
// Moves the views kept for `model` to `out` when they stand now: false when
// there are none, or a store changed since the load's check.
bool expr_take_load_views(model_db model, loaded_equation_views* out);
