// Calls of built-in and external functions: by the function symbol's
// operation code, class and argument counts.
#include "engine/equations/codegen_internal.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// Turns a call node into instruction words at the end of the open block. generate_call sends
// external classes to one instruction form, four built-in operations to routines that place skips
// among their arguments, and the rest to generate_arguments followed by the operation word.
// Arguments go through i_expout, which can come back here for nested calls. A bad symbol or
// missing arguments set cg.refused, so the equation's blocks are not filed.
struct function_fields {
  uint32_t operation, takes, address_args, dynamic_address_args, initial_args;
  uint16_t cls;
  uint8_t vector_args;
};

function_fields fields_of(const uint32_t* f) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(f);
  function_fields out{};
  out.operation = f[VR_SLOT];
  out.takes = f[6];
  out.address_args = f[5];
  out.dynamic_address_args = f[10];
  out.initial_args = f[11];
  out.cls = static_cast<uint16_t>(bytes[VR_CLASS_BYTE] | bytes[VR_CLASS_BYTE + 1] << 8);
  out.vector_args = bytes[VR_ARG_COUNT_BYTE];
  return out;
}

// The mode is restored because an argument may hold a call that sets its own, and the next
// argument must not inherit it.
void emit_in_mode(const expr_node* node, int mode) {
  int saved = cg.ref_mode;
  cg.ref_mode = mode;
  i_expout(node);
  cg.ref_mode = saved;
}

// c; IF skip; then; JUMP skip; else — the first skip lands behind the jump's
// skip word, the second behind the else-value.
void if_then_else(const std::vector<const expr_node*>& a) {
  if (a.size() < 3) {
    report_message(LEVEL_INTERNAL, "IF THEN ELSE without its three arguments");
    cg.refused = true;
    return;
  }
  i_expout(a[0]);
  emit(OP_IF);
  size_t to_else = emit_skip();
  i_expout(a[1]);
  emit(OP_JUMP);
  size_t to_end = emit_skip();
  // Patching measures to the current end, so this must precede the else-value. A two-word
  // then-value gives 4: those two, JUMP and its skip word.
  patch_skip(to_else);
  i_expout(a[2]);
  patch_skip(to_end);
}

// b; DIV_GUARD skip; a; RDIV; JUMP skip; x   (x where b is about 0)
// b; DIV_OR_ZERO skip; a; RDIV               (0 where b is about 0)
void guarded_quotient(const std::vector<const expr_node*>& a, bool with_alternative) {
  if (a.size() < (with_alternative ? 3u : 2u)) {
    report_message(LEVEL_INTERNAL, "Quotient call without its arguments");
    cg.refused = true;
    return;
  }
  // The divisor goes first so the guard can test it before the numerator's code runs; RDIV
  // therefore finds its operands in reverse order.
  i_expout(a[1]);
  emit(with_alternative ? OP_DIV_GUARD : OP_DIV_OR_ZERO);
  size_t to_alternative = emit_skip();
  i_expout(a[0]);
  emit(OP_RDIV);
  if (!with_alternative) {
    patch_skip(to_alternative);
    return;
  }
  emit(OP_JUMP);
  size_t to_end = emit_skip();
  patch_skip(to_alternative);
  i_expout(a[2]);
  patch_skip(to_end);
}

// Accepts a number node or a reference to a constant; a number under a negation node does not
// count.
bool constant_fallback(const expr_node* node) {
  if (!node) return false;
  if (node_code(node) == NC_NUMBER) return true;
  if (node_code(node) != NC_REFERENCE && node_code(node) != NC_SUBSCRIPTED) return false;
  int32_t symbol = node_symbol(node);
  if (!model_valid_index(cg.model, symbol)) return false;
  uint8_t kind = var_kind_of(cg.model, symbol);
  return kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ;
}

void value_fallback(const std::vector<const expr_node*>& a) {
  if (a.size() < 2) {
    report_message(LEVEL_INTERNAL, "Fallback call without its arguments");
    cg.refused = true;
    return;
  }
  if (!constant_fallback(a[1])) report_numbered(LEVEL_ERROR, MSG_FALLBACK_NOT_CONSTANT);
  i_expout(a[1]);
  emit(OP_FALLBACK);
  i_expout(a[0]);
}

}  // namespace

void generate_arguments(const expr_node* node, const uint32_t* function) {
  function_fields f = fields_of(function);
  uint16_t kind = node_code(node);
  bool stateful = kind == NC_CALL_159 || kind == NC_CALL_160;
  const expr_node* list = second_operand(node);
  uint32_t n = f.takes, addresses = f.address_args + f.dynamic_address_args, vectors = f.vector_args;
  if (stateful) {
    // A stateful call's second operand pairs two lists, running arguments first and initial ones
    // second. vector_args packs both counts: 0x21 means one vector argument when running, two at
    // initialisation.
    if (init_phase) {
      n = f.initial_args;
      list = second_operand(list);
      addresses = f.address_args;
      vectors = f.vector_args >> 4;
    } else {
      list = first_operand(list);
      addresses = f.dynamic_address_args;
      vectors = f.vector_args & 7;
    }
  }
  std::vector<const expr_node*> items = list_items(list);
  if (items.size() > n + 2) items.resize(n + 2);
  if (kind == NC_CALL_143 && addresses == 0 && vectors == 0) {
    for (const expr_node* item : items) i_expout(item);
    return;
  }
  // Addresses come first, then vectors, then values: with one of each and n 3, the modes are
  // REF_ADDRESS, REF_VECTOR, REF_VALUE.
  for (uint32_t i = 0; i < n && i < items.size(); ++i)
    emit_in_mode(items[i], i < addresses ? REF_ADDRESS : i < addresses + vectors ? REF_VECTOR : REF_VALUE);
  if (kind == NC_CALL_143 || stateful) return;
  // Two further places follow the declared arguments, NA filling what the call omits: with n 2 and
  // three items, the third item and one NA.
  for (uint32_t i = n; i < n + 2; ++i) {
    if (i < items.size())
      i_expout(items[i]);
    else
      emit_const(na_value());
  }
}

void generate_call(const expr_node* node) {
  int32_t symbol = node_symbol(node);
  if (!model_valid_index(cg.model, symbol)) {
    report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
    cg.refused = true;
    return;
  }
  const uint32_t* function = var_record(cg.model, symbol);
  function_fields f = fields_of(function);
  uint16_t kind = node_code(node);
  // Tested before the operation switch because an external's operation is an operand of
  // OP_EXTERNAL, not an opcode.
  if (f.cls == 9 || f.cls == 11 || f.cls == 13) {
    generate_arguments(node, function);
    emit(OP_EXTERNAL);
    emit(f.takes + (f.initial_args ? 1 : 0));
    emit(f.operation);
    emit(static_cast<uint32_t>(symbol));
    return;
  }
  if (kind == NC_CALL_143) {
    std::vector<const expr_node*> args = list_items(second_operand(node));
    switch (f.operation) {
      case OP_IF: if_then_else(args); return;
      case OP_DIV_GUARD: guarded_quotient(args, true); return;
      case OP_DIV_OR_ZERO: guarded_quotient(args, false); return;
      case OP_FALLBACK: value_fallback(args); return;
      default: break;
    }
  }
  generate_arguments(node, function);
  emit(f.operation);
  if (kind == NC_CALL_145 || kind == NC_CALL_146) {
    // Storage private to this call site.
    const uint32_t zero[4] = {};
    // The storage goes in before the open block, which moves; pending skips survive because they
    // are counted from the block's start.
    emit(append_in_block(zero, 4));
  } else if (kind == NC_CALL_159 || kind == NC_CALL_160) {
    // The state index is only read here; state_used records that this equation took it.
    emit(static_cast<uint32_t>(next_state_index));
    emit(init_phase ? 1u : 0u);
    cg.state_used = true;
  }
}
