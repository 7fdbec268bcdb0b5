#pragma once
// What the code generator's files share: the generation state, the emitting
// helpers and the routines of the recursive walk.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/foundation/expr.h"

// Reference modes: what a variable reference produces.
constexpr int REF_VALUE = 0, REF_VECTOR = 1, REF_ADDRESS = 3;

struct codegen_state {
  model_db model = 0;
  code_pool* pool = nullptr;
  std::vector<equation_code> filed;
  // The equation being generated.
  expr_span span{};
  int32_t variable = 0;
  std::vector<uint32_t> buffer;
  int ref_mode = REF_VALUE;
  int na_mode = 0;
  const expr_node* vector_nodes[VECTOR_RESULT_SLOTS] = {};
  uint32_t vector_count = 0;
  const expr_node* fallback_call = nullptr;
  bool state_used = false;
  // Set when the equation holds a form that cannot run; its blocks are not filed.
  bool refused = false;
  bool marker_pending = false;
};
extern codegen_state cg;

inline void emit(uint32_t word) { cg.buffer.push_back(word); }
inline void emit_float(float value) { emit(std::bit_cast<uint32_t>(value)); }
inline void emit_const(float value) {
  emit(OP_CONST);
  emit_float(value);
}
// A skip word to patch later: the number of words from behind it.
inline size_t emit_skip() {
  emit(0);
  return cg.buffer.size() - 1;
}
inline void patch_skip(size_t at) { cg.buffer[at] = static_cast<uint32_t>(cg.buffer.size() - at - 1); }

inline const expr_node* first_operand(const expr_node* node) {
  return node ? node_first_child_in(cg.span, node) : nullptr;
}
inline const expr_node* second_operand(const expr_node* node) {
  return node ? node_next_sibling_in(cg.span, node) : nullptr;
}
// The items of a left-nested "," list, in order.
std::vector<const expr_node*> list_items(const expr_node* list);

// Cells.
inline uint32_t value_cell_of(int32_t variable) {
  return cg.pool->arena.value_vector + var_record(cg.model, variable)[VR_SLOT];
}
inline uint32_t rate_cell_of(int32_t variable) {
  return cg.pool->arena.rate_vector + var_record(cg.model, variable)[VR_SLOT];
}
uint32_t element_map(int32_t range_slot);
uint32_t except_mask(uint32_t mask_descriptor);

// The walk.
void i_expout(const expr_node* node);
void subscript_offset_code(const expr_node* reference);
// The element-offset instructions of a reference: none for one without
// subscripts (most are), without a call.
inline void i_subout(const expr_node* reference) {
  if (reference && node_code(reference) == NC_REFERENCE) return;
  subscript_offset_code(reference);
}
void generate_reference(const expr_node* node);
void generate_call(const expr_node* node);
void generate_arguments(const expr_node* node, const uint32_t* function);
void generate_and_or(const expr_node* node);
void generate_elmcount(const expr_node* node);
void generate_vector_blocks(const expr_node* node);
void i_chk_vfunct(const expr_node* node);
void collect_summation_ranges(const expr_node* node);

// Refuses the equation being generated with a numbered message naming its
// variable.
void refuse_equation(int message);
