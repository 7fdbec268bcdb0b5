// Element-by-element ordering: the loop record under which an equation
// computes one element, the walk of an expression that orders what it uses
// (whole variables, or single elements under a loop record), and the second
// try of a variable whose whole-variable cycle may be only apparent.
#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MAX_WALK_DEPTH = 4096;

bool counters_moved() {
  return error_count() != ordering.saved_errors || message_level_counts[LEVEL_WARNING] != ordering.saved_cycles;
}

void load_loop_set(model_db model, const loop_record& loops) {
  subscript_loop_set& left = subscript_loop_sets[LOOP_SET_LEFT_SIDE];
  left.count = loops.left_count;
  for (int i = 0; i < loops.left_count; ++i) left.loops[i] = {loops.left_ranges[i], loops.left_positions[i]};
  subscript_loop_set& sum = subscript_loop_sets[LOOP_SET_SUMMATION];
  sum.count = loops.sum_count;
  for (int i = 0; i < loops.sum_count; ++i) sum.loops[i] = {loops.sum_ranges[i], loops.sum_positions[i]};
  (void)model;
}

// The value slot of the element a subscripted reference names under the
// current loops.
// References whose subscripts are implied take, dimension by dimension, the
// next left-side loop over the dimension's family.
int64_t implied_offset(model_db model, const loop_record& loops, int32_t variable) {
  subscript_descriptor d;
  if (!read_subscript_descriptor(model, variable_descriptor(model, variable), &d) || d.is_mask()) return 0;
  int64_t offset = 0;
  int32_t next = 0;
  for (uint16_t i = 0; i < d.dimensions; ++i) {
    int32_t k = next;
    while (k < loops.left_count && family_head_of(model, loops.left_ranges[k]) != d.families[i]) ++k;
    if (k >= loops.left_count) {
      report_message(LEVEL_INTERNAL, "Lost subscripts for %s\n", var_name(model, variable));
      continue;
    }
    int32_t element = range_element_at(model, loops.left_ranges[k], loops.left_positions[k]);
    if (element) offset += int64_t(element_position(model, element)) * d.strides[i];
    next = k;
  }
  return offset;
}

int32_t element_slot(model_db model, const expr_span& span, const expr_node* ref, int32_t variable,
                     const loop_record& loops) {
  const uint32_t first = var_record(model, variable)[VR_SLOT];
  if (node_code(ref) == NC_SPLIT_CALL || node_code(ref) == NC_SPECIAL_CALL)
    return static_cast<int32_t>(first + implied_offset(model, loops, variable));
  int32_t symbols[8] = {};
  uint16_t codes[8] = {};
  int32_t count = node_code(ref) == NC_REFERENCE ? 0 : collect_subscripts(model, span, ref, symbols, codes, false);
  subscript_descriptor d;
  int64_t offset = 0;
  if (count > 0 && read_subscript_descriptor(model, variable_descriptor(model, variable), &d) && !d.is_mask()) {
    for (int32_t i = 0; i < count && i < d.dimensions; ++i) {
      int32_t element = symbols[i];
      if (var_kind_of(model, element) != KIND_ELEMENT) {
        int set = codes[i] == NC_WHOLE_RANGE ? LOOP_SET_SUMMATION : LOOP_SET_LEFT_SIDE;
        element = find_for(model, element, set, nullptr, nullptr, 1);
      }
      if (element) offset += int64_t(element_position(model, element)) * d.strides[i];
    }
  }
  return static_cast<int32_t>(first + offset);
}

constexpr int MSG_NOT_A_RANGE = 545;
constexpr int MSG_TOO_MANY_SUMMATION_RANGES = 546;
constexpr int MAX_SUMMATION_RANGES = 8;

// A "!" range joins the summation set once however often it is named.
bool add_summation_range(model_db model, int32_t range, std::vector<int32_t>* ranges) {
  if (var_kind_of(model, range) != KIND_RANGE) {
    report_numbered(LEVEL_ERROR, MSG_NOT_A_RANGE, var_name(model, range));
    return false;
  }
  for (int32_t r : *ranges)
    if (r == range) return true;
  if (ranges->size() >= size_t(MAX_SUMMATION_RANGES)) {
    report_numbered(LEVEL_ERROR, MSG_TOO_MANY_SUMMATION_RANGES, MAX_SUMMATION_RANGES);
    return false;
  }
  ranges->push_back(range);
  return true;
}

// Collects the "!" ranges of an expression; false after a reported problem.
bool collect_tree_subscripts(model_db model, const expr_span& span, const expr_node* node,
                             std::vector<int32_t>* ranges, int depth) {
  for (; node && depth < MAX_WALK_DEPTH; ++depth) {
    uint16_t code = node_code(node);
    if (code < NODE_FIRST_OPERAND_CODE) {
      if (!collect_tree_subscripts(model, span, node_first_child_in(span, node), ranges, depth + 1)) return false;
    } else if (code == NC_SUBSCRIPTED) {
      int32_t symbols[8] = {};
      uint16_t codes[8] = {};
      int32_t count = collect_subscripts(model, span, node, symbols, codes, false);
      for (int32_t i = 0; i < count; ++i)
        if (codes[i] == NC_WHOLE_RANGE && !add_summation_range(model, symbols[i], ranges)) return false;
      return true;
    } else if (code == NC_REFERENCE || code == NC_CALL_145) {
      return true;
    }
    node = node_next_sibling_in(span, node);
  }
  return true;
}

constexpr uint32_t ELEMENT_MAP_OPERATION = 119;

// What a walk of an expression orders for: the item being ordered (the
// variable, whole, or the element's value slot) and, for an element, the
// loops under which its equation computes it. The walk's steps take it by
// value (four words).
struct reference_walk {
  model_db model;
  expr_span span;
  const loop_record* loops;
  int32_t current;  // the variable (whole) or value slot (element) being ordered
};

ordering_step walk_step(reference_walk rw, const expr_node* node, int depth);

// A vector function's argument: under a loop record it is walked once for
// every combination of its "!" ranges, the last one moving fastest. (A
// selection that leaves some combinations out is not consulted: ordering
// after every element it might select is never too early.)
ordering_step vector_argument_step(reference_walk rw, const expr_node* argument, int depth) {
  if (!rw.loops) {
    co_await walk_step(rw, argument, depth);
    co_return true;
  }
  const model_db model = rw.model;
  std::vector<int32_t> ranges;
  if (!collect_tree_subscripts(model, rw.span, argument, &ranges, 0)) co_return true;
  loop_record record = *rw.loops;
  record.sum_count = int32_t(ranges.size());
  std::vector<int32_t> sizes;
  for (size_t i = 0; i < ranges.size(); ++i) {
    record.sum_ranges[i] = ranges[i];
    record.sum_positions[i] = 0;
    sizes.push_back(range_element_count(model, ranges[i]));
    if (sizes.back() <= 0) co_return true;
  }
  const uint32_t errors = error_count();
  const reference_walk inner{model, rw.span, &record, rw.current};
  for (;;) {
    co_await walk_step(inner, argument, depth);
    if (error_count() != errors) co_return true;
    int i = int(ranges.size()) - 1;
    for (; i >= 0; --i) {
      if (++record.sum_positions[i] < sizes[size_t(i)]) break;
      record.sum_positions[i] = 0;
    }
    if (i < 0) co_return true;
  }
}

// VECTOR ELM MAP (operation 119, class 2): the element it reads is known
// only as the run goes, so its arguments are ordered whole, without the
// loops; a cycle found that way cannot be ordered element by element.
bool element_map_call(model_db model, const expr_node* node) {
  const int32_t symbol = node_symbol(node);
  if (!model_valid_index(model, symbol)) return false;
  const uint32_t* f = var_record(model, symbol);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(f);
  return f[VR_SLOT] == ELEMENT_MAP_OPERATION && (bytes[VR_CLASS_BYTE] | bytes[VR_CLASS_BYTE + 1] << 8) == 2;
}

ordering_step element_map_arguments_step(reference_walk rw, const expr_node* arguments, int depth) {
  // What the whole walk says of the cycle it meets (an element depending on
  // itself, which it does not) is not shown: the cycle is this message's.
  const uint32_t cycles = message_level_counts[LEVEL_WARNING];
  const uint32_t errors = error_count();
  const int8_t quiet = message_quiet;
  message_quiet = 11;
  co_await walk_step(reference_walk{rw.model, rw.span, nullptr, rw.current}, arguments, depth);
  message_quiet = quiet;
  if (message_level_counts[LEVEL_WARNING] != cycles || error_count() != errors)
    report_message(LEVEL_ERROR, "Can't nest VECTOR ELM MAP in equations with symbolic simultaneities");
  co_return true;
}

// Orders what one reference names: a whole variable, or under the loops
// the element it reads.
ordering_step walk_step(reference_walk rw, const expr_node* node, int depth) {
  const model_db model = rw.model;
  for (; node && depth < MAX_WALK_DEPTH; ++depth) {
    if (counters_moved()) co_return true;
    uint16_t code = node_code(node);
    if (code < NODE_FIRST_OPERAND_CODE) {
      co_await walk_step(rw, node_first_child_in(rw.span, node), depth + 1);
      node = node_next_sibling_in(rw.span, node);
      continue;
    }
    switch (code) {
      case NC_REFERENCE:
      case NC_SUBSCRIPTED:
      case NC_SPLIT_CALL:
      case NC_SPECIAL_CALL: {
        // What the reference names: a whole variable, or under the loops
        // the element it reads.
        const int32_t used = node_symbol(node);
        if (!model_valid_index(model, used)) co_return true;
        const uint8_t kind = var_kind_of(model, used);
        if (kind == KIND_ELEMENT || kind == KIND_RANGE || kind >= KIND_LOOKUP) co_return true;
        if (!rw.loops) {
          if (used != rw.current && order_item_opens(model, used, ORDER_WHOLE))
            co_await order_item_visit(model, used, ORDER_WHOLE);
          co_return true;
        }
        load_loop_set(model, *rw.loops);
        const int32_t slot = element_slot(model, rw.span, node, used, *rw.loops);
        if (slot != rw.current && order_item_opens(model, used, slot)) co_await order_item_visit(model, used, slot);
        co_return true;
      }
      case NC_CALL_145:
        co_return true;
      case NC_VECTOR_CALL:
      case NC_VECTOR_CALL_162:
        co_await vector_argument_step(rw, node_next_sibling_in(rw.span, node), depth + 1);
        co_return true;
      case NC_CALL_143:
        if (rw.loops && element_map_call(model, node)) {
          co_await element_map_arguments_step(rw, node_next_sibling_in(rw.span, node), depth + 1);
          co_return true;
        }
        node = node_next_sibling_in(rw.span, node);
        continue;
      case NC_CALL_146:
      case NC_CALL_159:
      case NC_CALL_160:
        node = node_next_sibling_in(rw.span, node);
        continue;
      default:
        co_return true;
    }
  }
  co_return true;
}

// The walk of reference_walk for a whole variable, noting the variables it
// would order instead of ordering them: the same nodes in the same order.
// Nothing is ordered on the way, so nothing can stop it half way. The
// record is one of a variable's checked views (variable_equations), whose
// chain check found every node reachable from its root inside it with every
// offset pointing forward, and the store has not changed since (the
// ordering changes flags alone): the plain navigation finds exactly the
// nodes the bounds-checked one would, as the chain check's own walk does.
// The walk stands only on nodes that are no pass-through ones, where a
// step is the link and then the pass-through nodes skipped.
struct reference_collect {
  const uint32_t* words;  // the model's words
  std::vector<int32_t>* found;
  // Set: each find is noted as its node's number in the record whose
  // nodes start here, not as the variable it names.
  const expr_node* nodes = nullptr;

  static const expr_node* step(const expr_node* node, bool child) {
    const int32_t offset = child ? node_child_offset(node) : node_sibling_offset(node);
    return offset > 0 ? skip_passthrough_nodes(node + int64_t{offset} * EXPR_NODE_WORDS) : nullptr;
  }

  void reference(const expr_node* node) {
    const int32_t used = node_symbol(node);
    if (!model_record_at(words, used)) return;
    const uint8_t kind = reinterpret_cast<const uint8_t*>(words + used)[VR_KIND_BYTE];
    if (kind == KIND_ELEMENT || kind == KIND_RANGE || kind >= KIND_LOOKUP) return;
    found->push_back(nodes ? int32_t((node - nodes) / EXPR_NODE_WORDS) : used);
  }

  // The walk of reference_walk without its calls: where that walks a
  // structure node's child and then goes on at the node's next sibling, this
  // keeps the sibling and its depth for later; a walk that returns takes up
  // the last kept one. Deeper than the room kept, it calls itself as that
  // does.
  void walk(const expr_node* node, int depth) {
    struct resume {
      const expr_node* node;
      int depth;
    };
    constexpr int ROOM = 64;
    resume kept[ROOM];
    int taken = 0;
    for (;;) {
      while (node && depth < MAX_WALK_DEPTH) {
        const uint16_t code = node_code(node);
        if (code < NODE_FIRST_OPERAND_CODE) {
          const expr_node* child = step(node, true);
          const expr_node* next = step(node, false);
          if (taken < ROOM) {
            kept[taken++] = {next, depth + 1};
          } else {
            walk(child, depth + 1);
            child = next;
          }
          node = child;
          ++depth;
          continue;
        }
        bool goes_on = false;
        switch (code) {
          case NC_REFERENCE:
          case NC_SUBSCRIPTED:
          case NC_SPLIT_CALL:
          case NC_SPECIAL_CALL:
            reference(node);
            break;
          case NC_VECTOR_CALL:
          case NC_VECTOR_CALL_162:
            // A vector function's argument, walked once for a whole
            // variable (its walk ends this one, so it goes on in its place).
          case NC_CALL_143:
          case NC_CALL_146:
          case NC_CALL_159:
          case NC_CALL_160:
            goes_on = true;
            break;
          default:  // NC_CALL_145 among them
            break;
        }
        if (!goes_on) break;
        node = step(node, false);
        ++depth;
      }
      if (taken == 0) return;
      --taken;
      node = kept[taken].node;
      depth = kept[taken].depth;
    }
  }
};

}  // namespace

bool slot_marked(int32_t slot, uint8_t bits) {
  return slot >= 0 && size_t(slot) < ordering.slot_map.size() && (ordering.slot_map[size_t(slot)] & bits);
}

void mark_slot(int32_t slot, uint8_t bits, bool on) {
  if (slot < 0 || size_t(slot) >= ordering.slot_map.size()) return;
  uint8_t& b = ordering.slot_map[size_t(slot)];
  b = on ? uint8_t(b | bits) : uint8_t(b & ~bits);
}

ordering_step order_references_step(model_db model, const expr_span& span, const uint32_t* node,
                                    const loop_record* loops, int32_t current) {
  return walk_step(reference_walk{model, span, loops, current}, node, 0);
}

void collect_whole_references(model_db model, const expr_span&, const expr_node* node,
                              std::vector<int32_t>* found) {
  reference_collect{hblock_words(model), found}.walk(node, 0);
}

void collect_whole_reference_nodes(model_db model, const expr_span& span, const expr_node* node,
                                   std::vector<int32_t>* found) {
  reference_collect{hblock_words(model), found, span.record + EXPR_HEADER_WORDS}.walk(node, 0);
}

bool element_loop_record(model_db model, uint32_t equation, int32_t slot, int32_t variable, loop_record* out) {
  *out = loop_record{};
  for (const equation_view& eq : variable_equations(model, variable)) {
    if (eq.record != equation) continue;
    int32_t symbols[8] = {};
    int32_t count = left_side_symbols(model, eq, symbols);
    if (count < 0) return false;
    if (count == 0) return true;
    uint32_t descriptor = variable_descriptor(model, variable);
    subscript_descriptor d;
    if (!read_subscript_descriptor(model, descriptor, &d) || d.is_mask()) return false;
    int64_t rest = int64_t(slot) - int64_t(var_record(model, variable)[VR_SLOT]);
    if (rest < 0 || rest >= int64_t(d.count)) return false;
    const uint32_t flat = uint32_t(rest);
    for (int32_t i = 0; i < count && i < d.dimensions; ++i) {
      int32_t position = d.strides[i] ? int32_t(rest / d.strides[i]) : 0;
      if (d.strides[i]) rest %= d.strides[i];
      int32_t symbol = symbols[i];
      if (var_kind_of(model, symbol) == KIND_ELEMENT) {
        if (element_position(model, symbol) != position) return false;
        continue;
      }
      std::vector<int32_t> elements = range_elements(model, symbol);
      bool found = false;
      for (size_t k = 0; k < elements.size() && !found; ++k) {
        if (element_position(model, elements[k]) != position) continue;
        found = true;
        out->left_ranges[out->left_count] = symbol;
        out->left_positions[out->left_count] = int32_t(k);
        ++out->left_count;
      }
      if (!found) return false;
    }
    std::vector<uint32_t> masks = equation_except_masks(model, eq.span, eq.left, descriptor);
    return !element_in_except_list(model, masks, flat);
  }
  return false;
}

ordering_step order_by_elements_step(model_db model, int32_t variable, uint16_t done_mark) {
  var_flags_of(model, variable) &= static_cast<uint16_t>(~done_mark);
  message_level_counts[LEVEL_WARNING] = ordering.saved_cycles;
  const uint32_t errors = error_count();
  const int32_t first = static_cast<int32_t>(var_record(model, variable)[VR_SLOT]);
  const int32_t count = static_cast<int32_t>(variable_element_count(model, variable));
  for (int32_t i = 0; i < count; ++i) {
    if ((var_flags_of(model, variable) & done_mark) || error_count() != errors) break;
    if (order_item_opens(model, variable, first + i)) co_await order_item_visit(model, variable, first + i);
  }
  var_flags_of(model, variable) |= done_mark;
  // Variables met element by element on the way are done once every element is.
  std::vector<int32_t> met = ordering.ordered_by_elements;
  for (int32_t other : met) {
    if ((var_flags_of(model, other) & done_mark) || var_kind_of(model, other) >= KIND_LOOKUP) continue;
    const int32_t at = static_cast<int32_t>(var_record(model, other)[VR_SLOT]);
    const int32_t n = static_cast<int32_t>(variable_element_count(model, other));
    bool all = true;
    for (int32_t i = 0; i < n; ++i) {
      if (!slot_marked(at + i, static_cast<uint8_t>(done_mark)) && order_item_opens(model, other, at + i))
        co_await order_item_visit(model, other, at + i);
      if (!slot_marked(at + i, static_cast<uint8_t>(done_mark))) all = false;
    }
    if (all) var_flags_of(model, other) |= done_mark;
  }
  co_return true;
}
