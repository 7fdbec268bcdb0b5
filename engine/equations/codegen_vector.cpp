// Vector functions: each call of SUM, PROD, VMIN, VMAX or VECTOR SELECT gets
// a vector block of its own, run before the expression that reads its
// result from vector_results.
#include <cstring>

#include "engine/equations/codegen_internal.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

// Walks an expression for vector function calls and writes one self-contained block for each call
// it reaches, numbering their results in the order met. generate_vector_blocks finds the calls,
// and i_chk_vfunct writes the block after collect_summation_ranges has gathered the ranges to loop
// over. The summation loop set is shared and refilled for each call, so it describes only the
// latest one. Problems that make a block unusable set cg.refused.
void add_summation_range(int32_t range) {
  subscript_loop_set& set = subscript_loop_sets[LOOP_SET_SUMMATION];
  // A range used several times in one call gets a single loop, so its subscripts move together.
  for (int32_t i = 0; i < set.count; ++i)
    if (set.loops[i].range == range) return;
  if (set.count >= static_cast<int32_t>(CODE_MAX_LOOPS)) {
    report_message(LEVEL_INTERNAL, "More than 8 summation ranges in one vector function");
    cg.refused = true;
    return;
  }
  set.loops[set.count++] = subscript_loop{range, 0};
}

// Follows the second operands in a loop and recurses only into first operands, which are read just
// for codes below NODE_FIRST_OPERAND_CODE. Ranges are thus added in the order they are met, and
// that is their loop order.
void walk_summation_ranges(const expr_node* node) {
  for (; node; node = second_operand(node)) {
    if (node_code(node) == NC_WHOLE_RANGE) add_summation_range(node_symbol(node));
    if (node_code(node) < NODE_FIRST_OPERAND_CODE) walk_summation_ranges(first_operand(node));
  }
}

int vector_kind_of(const expr_node* node) {
  if (node_code(node) == NC_VECTOR_CALL_162) return VK_SELECT;
  int32_t symbol = node_symbol(node);
  const char* name = model_valid_index(cg.model, symbol) ? var_name(cg.model, symbol) : "";
  // The index found here is emitted as the function's kind, so the order of the names must agree
  // with the VK_ codes.
  static const char* const names[] = {"SUM", "PROD", "VMIN", "VMAX"};
  for (int k = 0; k < 4; ++k)
    if (name && std::strcmp(name, names[k]) == 0) return k;
  return -1;
}

}  // namespace

void collect_summation_ranges(const expr_node* node) {
  subscript_loop_sets[LOOP_SET_SUMMATION] = {};
  if (node_code(node) == NC_VECTOR_CALL_162) {
    std::vector<const expr_node*> args = list_items(second_operand(node));
    // Only the first two arguments of a select call are computed under the summation loops; the
    // other three are generated ahead of OP_SELECT and add no range.
    for (size_t i = 0; i < 2 && i < args.size(); ++i) {
      // Each argument alone: list items chain to their neighbours.
      const expr_node* arg = args[i];
      if (node_code(arg) == NC_WHOLE_RANGE) add_summation_range(node_symbol(arg));
      if (node_code(arg) < NODE_FIRST_OPERAND_CODE) {
        walk_summation_ranges(first_operand(arg));
        walk_summation_ranges(second_operand(arg));
      } else if (node_code(arg) == NC_SUBSCRIPTED) {
        walk_summation_ranges(second_operand(arg));
      }
    }
    return;
  }
  walk_summation_ranges(second_operand(node));
}

// The block is OP_VECTOR, kind, result slot, range count, one element count per range, the
// argument code and OP_END. A first SUM over one range of 3 elements starts OP_VECTOR, 0, 0, 1, 3.
void i_chk_vfunct(const expr_node* node) {
  int kind = vector_kind_of(node);
  emit(OP_VECTOR);
  if (kind < 0) {
    report_message(LEVEL_INTERNAL, "In i_chk_vfunct unknown vector function index");
    cg.refused = true;
    return;
  }
  emit(static_cast<uint32_t>(kind));
  if (cg.vector_count >= VECTOR_RESULT_SLOTS) {
    // A 33rd function would have to share the last slot, so the equation
    // could not compute what it says: it is refused.
    if (!cg.refused) report_numbered(LEVEL_ERROR, MSG_TOO_MANY_VECTOR_FUNCTIONS);
    cg.refused = true;
    // Keeps the index into vector_nodes in bounds while the rest of the refused equation is
    // generated.
    cg.vector_count = VECTOR_RESULT_SLOTS - 1;
  }
  emit(cg.vector_count);
  cg.vector_nodes[cg.vector_count] = node;

  // Must precede the argument code: a whole-range subscript there looks up its loop in this set.
  collect_summation_ranges(node);
  const subscript_loop_set& ranges = subscript_loop_sets[LOOP_SET_SUMMATION];
  if (ranges.count == 0) report_numbered(LEVEL_WARNING, MSG_VECTOR_WITHOUT_RANGE, var_name(cg.model, cg.variable));
  emit(static_cast<uint32_t>(ranges.count));
  for (int32_t i = 0; i < ranges.count; ++i) {
    int32_t count = range_element_count(cg.model, ranges.loops[i].range);
    // An empty range is emitted with a count of 1, so no loop has a zero count.
    emit(static_cast<uint32_t>(count < 1 ? 1 : count));
  }

  std::vector<const expr_node*> args = list_items(second_operand(node));
  size_t select_skip = 0;
  if (kind == VK_SELECT) {
    if (args.size() < 5) {
      report_message(LEVEL_INTERNAL, "VECTOR SELECT without its five arguments");
      cg.refused = true;
      return;
    }
    i_expout(args[2]);
    i_expout(args[3]);
    i_expout(args[4]);
    emit(OP_SELECT);
    // The distance is unknown until the fallback and both looped arguments are written; patch_skip
    // fills it in so that the skip ends at OP_END.
    select_skip = emit_skip();
  }
  // The second argument of the enclosing fallback call is computed inside this block, before the
  // looped arguments.
  if (cg.fallback_call) {
    std::vector<const expr_node*> fallback = list_items(second_operand(cg.fallback_call));
    if (fallback.size() >= 2) {
      i_expout(fallback[1]);
      emit(OP_FALLBACK);
    }
  }
  if (kind == VK_SELECT) {
    i_expout(args[0]);
    emit(OP_SELECT_TEST);
    i_expout(args[1]);
    patch_skip(select_skip);
  } else {
    i_expout(second_operand(node));
  }
  emit(OP_END);
  // Raised last, as the slot emitted above and the vector_nodes entry must use the same number.
  ++cg.vector_count;
}

// The loop body runs at most once and serves as the null test. Left operands come first, so in an
// operator with SUM on the left and VMAX on the right, SUM gets the lower result slot.
void generate_vector_blocks(const expr_node* node) {
  for (; node; node = nullptr) {
    uint16_t code = node_code(node);
    if (code < NODE_FIRST_OPERAND_CODE) {
      generate_vector_blocks(first_operand(node));
      generate_vector_blocks(second_operand(node));
      return;
    }
    switch (code) {
      case NC_VECTOR_CALL:
      case NC_VECTOR_CALL_162:
        i_chk_vfunct(node);
        // Does not descend further: the arguments belong to the block just written.
        return;
      case NC_CALL_159:
      case NC_CALL_160: {
        const expr_node* lists = second_operand(node);
        // Only the list for the current phase is searched, so calls in the other one take no
        // result slot.
        for (const expr_node* item : list_items(init_phase ? second_operand(lists) : first_operand(lists)))
          generate_vector_blocks(item);
        return;
      }
      case NC_CALL_143:
      case NC_CALL_145:
      case NC_CALL_146: {
        int32_t symbol = node_symbol(node);
        const uint8_t* bytes = model_valid_index(cg.model, symbol)
                                   ? reinterpret_cast<const uint8_t*>(var_record(cg.model, symbol))
                                   : nullptr;
        // Both tests are needed, because the slot field of an ordinary variable is a value slot
        // that may happen to equal the opcode.
        bool fallback = bytes && var_record(cg.model, symbol)[VR_SLOT] == OP_FALLBACK && bytes[VR_CLASS_BYTE] == 8;
        const expr_node* saved = cg.fallback_call;
        // Stays in force through nested calls of other functions until a nested fallback call
        // replaces it; the saved value is restored after the arguments.
        if (fallback) cg.fallback_call = node;
        for (const expr_node* item : list_items(second_operand(node))) generate_vector_blocks(item);
        cg.fallback_call = saved;
        return;
      }
      default:
        return;  // references (their siblings are subscripts), numbers, 155, 157
    }
  }
}
