// References: the element-offset instructions of a subscripted reference
// (i_subout) and what a reference leaves on the stack (generate_reference).
#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

std::vector<const expr_node*> list_items(const expr_node* list) {
  std::vector<const expr_node*> items;
  if (!list) return items;
  uint16_t code = node_code(list);
  if (code == NC_LIST || code == NC_LIST_49) {
    items = list_items(first_operand(list));
    if (const expr_node* last = second_operand(list)) items.push_back(last);
    return items;
  }
  items.push_back(list);
  return items;
}

namespace {

uint32_t strides_of(int32_t variable, uint32_t* strides) {
  subscript_descriptor d;
  if (!read_subscript_descriptor(cg.model, variable_descriptor(cg.model, variable), &d)) return 0;
  for (uint32_t i = 0; i < d.dimensions; ++i) strides[i] = d.strides[i];
  return d.dimensions;
}

// 91 or 94 for a range carried by a loop of `loop_set`; nothing when no loop
// carries it (find_for has reported that).
void emit_range_index(int32_t range, int loop_set, uint32_t stride) {
  int32_t slot = 0, loop = 0;
  if (!find_for(cg.model, range, loop_set, &slot, &loop, 0)) return;
  emit(loop_set == LOOP_SET_SUMMATION ? OP_VINDEX : OP_INDEX);
  emit(static_cast<uint32_t>(loop));
  emit(element_map(slot));
  emit(stride);
}

void emit_element_offset(int32_t element, uint32_t stride) {
  int32_t position = element_position(cg.model, element);
  emit(OP_ADD_OFFSET);
  emit(static_cast<uint32_t>((position < 0 ? 0 : position) * static_cast<int32_t>(stride)));
}

// A reference whose subscripts are implied (a macro call names the copy of
// the macro's output made for it, subscripted like the calling equation):
// each dimension takes the first loop over a range of its family, from the
// loop the previous dimension took onward, as the ordering matches them.
void implied_offsets(int32_t variable, const uint32_t* strides, uint32_t dimensions) {
  subscript_descriptor d;
  if (dimensions == 0 || !read_subscript_descriptor(cg.model, variable_descriptor(cg.model, variable), &d)) return;
  const subscript_loop_set& loops = subscript_loop_sets[LOOP_SET_LEFT_SIDE];
  int32_t next = 0;
  for (uint32_t i = 0; i < dimensions; ++i) {
    int32_t k = next;
    while (k < loops.count && (!is_subscript_range(cg.model, loops.loops[k].range) ||
                               family_head_of(cg.model, loops.loops[k].range) != d.families[i]))
      ++k;
    if (k >= loops.count) {
      report_message(LEVEL_INTERNAL, "Lost subscripts for %s\n", var_name(cg.model, variable));
      continue;
    }
    int32_t range = loops.loops[k].range;
    emit(OP_INDEX);
    emit(static_cast<uint32_t>(k));
    emit(element_map(static_cast<int32_t>(var_record(cg.model, range)[VR_SLOT])));
    emit(strides[i]);
    next = k;
  }
}

// The offsets of a subscripted reference's own list, dimension by dimension.
void subscript_offsets(const expr_node* reference, const uint32_t* strides, uint32_t dimensions) {
  uint32_t i = 0;
  for (const expr_node* s = second_operand(reference); s; s = second_operand(s), ++i) {
    uint32_t stride = i < dimensions ? strides[i] : 0;
    int32_t symbol = node_symbol(s);
    switch (node_code(s)) {
      case NC_REFERENCE:
        if (is_subscript_range(cg.model, symbol))
          emit_range_index(symbol, LOOP_SET_LEFT_SIDE, stride);
        else
          emit_element_offset(symbol, stride);
        break;
      case NC_WHOLE_RANGE:
        emit_range_index(symbol, LOOP_SET_SUMMATION, stride);
        break;
      default:
        report_message(LEVEL_INTERNAL, " bad node type %d in i_subout", node_code(s));
        return;
    }
  }
}

}  // namespace

void subscript_offset_code(const expr_node* reference) {
  if (!reference) return;
  if (node_code(reference) == NC_EXCEPT) reference = first_operand(reference);
  if (!reference) return;
  uint16_t code = node_code(reference);
  // An unsubscripted reference has no offset (most references are): its
  // descriptor is not read.
  if (code != NC_SPECIAL_CALL && code != NC_SPLIT_CALL && code != NC_SUBSCRIPTED) return;
  int32_t variable = node_symbol(reference);
  uint32_t strides[MAX_DIMENSIONS] = {};
  uint32_t dimensions = strides_of(variable, strides);
  if (code == NC_SPECIAL_CALL) {
    // Addressed by the block's own loops, in order.
    const subscript_loop_set& loops = subscript_loop_sets[LOOP_SET_LEFT_SIDE];
    for (int32_t i = 0; i < loops.count && static_cast<uint32_t>(i) < dimensions; ++i) {
      int32_t symbol = loops.loops[i].range;
      if (is_subscript_range(cg.model, symbol)) {
        emit(OP_INDEX);
        emit(static_cast<uint32_t>(i));
        emit(element_map(static_cast<int32_t>(var_record(cg.model, symbol)[VR_SLOT])));
        emit(strides[i]);
      } else {
        emit_element_offset(symbol, strides[i]);
      }
    }
    return;
  }
  if (code == NC_SPLIT_CALL) {
    // The copy a macro call names is subscripted by the left side of its
    // first equation, which holds the calling equation's ranges; a copy
    // without equations falls back to matching families.
    const equation_list equations = variable_equations(cg.model, variable);
    if (equations.empty() || !equations[0].left) {
      implied_offsets(variable, strides, dimensions);
      return;
    }
    // Its nodes are read within the copy's own record.
    const expr_span caller = cg.span;
    cg.span = equations[0].span;
    const expr_node* left = equations[0].left;
    if (node_code(left) == NC_EXCEPT) left = first_operand(left);
    if (left && node_code(left) == NC_SUBSCRIPTED) subscript_offsets(left, strides, dimensions);
    cg.span = caller;
    return;
  }
  subscript_offsets(reference, strides, dimensions);
}

void generate_reference(const expr_node* node) {
  // A shape holds only the references emit_plain_load takes.
  spoil_shape();
  int32_t symbol = node_symbol(node);
  if (!model_record_at(cg.words, symbol)) {
    report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
    cg.refused = true;
    return;
  }
  // The variable's record read once for its kind and its value slot.
  const uint32_t* record = cg.words + symbol;
  const uint8_t kind = reinterpret_cast<const uint8_t*>(record)[VR_KIND_BYTE];
  const uint32_t slot = record[VR_SLOT];
  switch (kind) {
    case KIND_LOOKUP:
      // Lookups are passed as their record; anything but a lookup argument
      // then ends without a value, which the verifier refuses.
      i_subout(node);
      emit(OP_LOOKUP_REF);
      emit(var_record(cg.model, symbol)[VR_SLOT]);
      return;
    case KIND_TEXT:
      i_subout(node);
      emit(OP_TEXT_SLOT);
      emit(var_record(cg.model, symbol)[VR_SLOT]);
      return;
    case KIND_TEST_INPUT:
      emit_const(1.0f);
      return;
    case KIND_ELEMENT: {
      int32_t position = element_position(cg.model, symbol);
      emit_const(static_cast<float>(position + 1));
      return;
    }
    case KIND_RANGE: {
      int32_t slot = 0, loop = 0;
      emit(OP_ADD_OFFSET);
      emit(1);
      if (find_for(cg.model, symbol, LOOP_SET_LEFT_SIDE, &slot, &loop, 0)) {
        emit(OP_INDEX);
        emit(static_cast<uint32_t>(loop));
        emit(element_map(slot));
        emit(1);
        emit(OP_OFFSET);
      }
      return;
    }
    case 136:
      // A comparison with a test condition: no run can compute it.
      refuse_equation(MSG_TEST_MARKER_REFUSED);
      return;
    case KIND_DATA: case KIND_LEVEL: case KIND_TIME_BASE: case KIND_AUXILIARY: case KIND_INITIAL:
    case KIND_CONSTANT: case KIND_CONSTANT_EQ:
      break;
    default:
      // A macro, a macro's own variable, a group or a symbol of no kind has
      // no value slot: reading its slot field would read some other value
      // (slot 0 is Time's).
      if (!cg.refused)
        report_numbered(LEVEL_ERROR, MSG_NO_VALUE, var_name(cg.model, cg.variable), var_name(cg.model, symbol));
      cg.refused = true;
      return;
  }
  i_subout(node);
  // A data variable passed to a data function is named by a descriptor too:
  // the function finds its points by the element's value slot.
  if (cg.ref_mode == REF_VECTOR || cg.ref_mode == REF_ADDRESS) {
    code_pool& pool = *cg.pool;
    if (pool.descriptors_used >= CODEGEN_DESCRIPTOR_CAPACITY) {
      report_message(LEVEL_INTERNAL, "Too many vector arguments in one run");
      cg.refused = true;
      return;
    }
    uint32_t index = pool.descriptors_used++;
    uint32_t* d = pool.words.data() + pool.arena.descriptors + 4 * index;
    d[VD_CURRENT] = 0;
    d[VD_FIRST_CELL] = value_cell_of(symbol);
    d[VD_SUBSCRIPTS] = variable_descriptor(cg.model, symbol);
    d[VD_VARIABLE] = static_cast<uint32_t>(symbol);
    emit(OP_VECTOR_REF);
    emit(index);
    emit(value_cell_of(symbol));
    return;
  }
  bool constant = kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ;
  emit(constant || cg.na_mode == 0 ? OP_LOAD : cg.na_mode == 1 ? OP_LOAD_NA : OP_VLOAD_NA);
  emit(cg.pool->arena.value_vector + slot);
}

void generate_elmcount(const expr_node* node) {
  int32_t symbol = node_symbol(node);
  if (!model_valid_index(cg.model, symbol) || !is_subscript_range(cg.model, symbol)) {
    report_message(LEVEL_INTERNAL, "Bad elmcount");
    emit_const(1.0f);
    return;
  }
  emit_const(static_cast<float>(range_element_count(cg.model, symbol)));
}
