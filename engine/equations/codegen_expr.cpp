// The recursive walk that emits the code leaving a node's value on the stack.
#include "engine/equations/codegen_internal.h"
#include "engine/foundation/report.h"

namespace {

uint32_t operator_opcode(uint16_t code) {
  switch (code) {
    case NC_ADD: return OP_ADD;
    case NC_SUBTRACT: return OP_SUB;
    case NC_MULTIPLY: return OP_MUL;
    case NC_DIVIDE: return OP_DIV;
    case NC_POWER: return OP_POW;
    case NC_EQUAL: return OP_EQ;
    case NC_NOT_EQUAL: return OP_NE;
    case NC_LESS: case NC_LESS_2: return OP_LT;
    case NC_LESS_EQUAL: case NC_LESS_EQUAL_2: return OP_LE;
    case NC_GREATER: case NC_GREATER_2: return OP_GT;
    case NC_GREATER_EQUAL: case NC_GREATER_EQUAL_2: return OP_GE;
    default: return OP_END;
  }
}

// A lookup called with an input: the input, the element offset of the
// lookup, then the interpolation of the lookup's record.
void lookup_call(const expr_node* input, const expr_node* table) {
  i_expout(input);
  int32_t symbol = table ? node_symbol(table) : 0;
  if (!table || (node_code(table) != NC_REFERENCE && node_code(table) != NC_SUBSCRIPTED) ||
      !model_valid_index(cg.model, symbol) || var_kind_of(cg.model, symbol) != KIND_LOOKUP) {
    report_message(LEVEL_INTERNAL, "TAB_USE");
    cg.refused = true;
    return;
  }
  i_subout(table);
  emit(OP_LOOKUP);
  emit(var_record(cg.model, symbol)[VR_SLOT]);
}

// The forms most nodes take, found by one read of a table by code: each
// emits what its case in other_node below would (that switch keeps every
// case, so the table only decides which come first).
enum expr_form : uint8_t { FORM_OTHER, FORM_BINARY, FORM_UNARY, FORM_PAREN, FORM_NUMBER, FORM_REFERENCE };
struct expr_forms {
  uint8_t form[256] = {};
  uint8_t op[256] = {};
  expr_forms() {
    for (uint32_t code = 0; code < 256; ++code)
      if (uint32_t opcode = operator_opcode(static_cast<uint16_t>(code))) {
        form[code] = FORM_BINARY;
        op[code] = static_cast<uint8_t>(opcode);
      }
    form[NC_NOT] = FORM_UNARY;
    op[NC_NOT] = OP_NOT;
    form[NC_NEGATE] = FORM_UNARY;
    op[NC_NEGATE] = OP_NEG;
    form[NC_PAREN] = FORM_PAREN;
    form[NC_NUMBER] = FORM_NUMBER;
    form[NC_REFERENCE] = FORM_REFERENCE;
  }
};
const expr_forms forms;

// An operand: a number or a usual reference without a call of the walk.
inline void operand(const expr_node* node) {
  if (node && node_code(node) == NC_NUMBER) {
    emit(OP_CONST);
    emit(node_field(node));
    note_word(node, SHAPE_BITS);
    return;
  }
  if (node && emit_plain_load(node)) return;
  i_expout(node);
}

[[gnu::noinline]] void other_node(const expr_node* node, uint16_t code);

}  // namespace

void generate_and_or(const expr_node* node) {
  i_expout(first_operand(node));
  emit(node_code(node) == NC_AND ? OP_AND : OP_OR);
  size_t skip = emit_skip();
  i_expout(second_operand(node));
  patch_skip(skip);
}

void i_expout(const expr_node* node) {
  if (!node) {
    report_message(LEVEL_INTERNAL, "Got a 0 node in i_expout RLE");
    cg.refused = true;
    return;
  }
  const uint16_t code = node_code(node);
  switch (code < 256 ? forms.form[code] : uint8_t{FORM_OTHER}) {
    case FORM_BINARY:
      operand(first_operand(node));
      operand(second_operand(node));
      emit(forms.op[code]);
      return;
    case FORM_UNARY:
      operand(first_operand(node));
      emit(forms.op[code]);
      return;
    case FORM_PAREN:
      operand(first_operand(node));
      return;
    case FORM_NUMBER:
      emit(OP_CONST);
      emit(node_field(node));
      note_word(node, SHAPE_BITS);
      return;
    case FORM_REFERENCE:
      if (!emit_plain_load(node)) generate_reference(node);
      return;
    default:
      other_node(node, code);
      return;
  }
}

namespace {

void other_node(const expr_node* node, uint16_t code) {
  // No shape holds a node that comes here.
  spoil_shape();
  switch (code) {
    case NC_NOT:
      i_expout(first_operand(node));
      emit(OP_NOT);
      return;
    case NC_PAREN:
      i_expout(first_operand(node));
      return;
    case NC_NEGATE:
      i_expout(first_operand(node));
      emit(OP_NEG);
      return;
    case NC_AND:
    case NC_OR:
      generate_and_or(node);
      return;
    case NC_IMPLIES:
      // Holds unless the condition is true and the consequence false; a
      // constraint without a condition holds when its consequence does.
      if (const expr_node* condition = first_operand(node)) {
        i_expout(condition);
        emit(OP_NOT);
        emit(OP_OR);
        size_t skip = emit_skip();
        i_expout(second_operand(node));
        patch_skip(skip);
      } else {
        i_expout(second_operand(node));
      }
      return;
    case NC_LIST:
    case NC_LIST_49:
      i_expout(first_operand(node));
      i_expout(second_operand(node));
      return;
    case NC_CONDITION_EQUAL:
      // The truth of a test condition is known only to a test run; a run
      // cannot compute it.
      refuse_equation(MSG_TEST_CONDITION_REFUSED);
      return;
    case NC_LOOKUP_CALL:
      lookup_call(second_operand(node), first_operand(node));
      return;
    case NC_WITH_LOOKUP:
      lookup_call(first_operand(node), second_operand(node));
      return;
    case NC_LIST_DEFAULT_ONE: {
      i_expout(first_operand(node));
      if (const expr_node* second = second_operand(node))
        i_expout(second);
      else
        emit_const(1.0f);
      emit(OP_DELAY_QUEUE);
      emit(static_cast<uint32_t>(next_state_index));
      cg.state_used = true;
      return;
    }
    case NC_CALL_143:
    case NC_CALL_145:
    case NC_CALL_146:
    case NC_CALL_159:
    case NC_CALL_160:
      generate_call(node);
      return;
    case NC_VECTOR_CALL:
    case NC_VECTOR_CALL_162: {
      for (uint32_t slot = 0; slot < VECTOR_RESULT_SLOTS; ++slot)
        if (cg.vector_nodes[slot] == node) {
          emit(cg.na_mode == 1 ? OP_LOAD_NA : OP_LOAD);
          emit(cg.pool->arena.vector_results + slot);
          return;
        }
      // After message 740 the slot was given to a later function; the
      // equation is refused already, so only an unexplained miss is reported.
      if (!cg.refused) report_message(LEVEL_INTERNAL, "TMPC1022");
      cg.refused = true;
      return;
    }
    case NC_REFERENCE:
    case NC_SUBSCRIPTED:
    case NC_SPLIT_CALL:
    case NC_SPECIAL_CALL:
      generate_reference(node);
      return;
    case NC_ELMCOUNT:
      generate_elmcount(node);
      return;
    case NC_NUMBER:
      emit(OP_CONST);
      emit(node_field(node));
      return;
    case NC_TEXT:
      emit(OP_TEXT);
      emit(append_text_in_block(node_text(node)));
      return;
    default:
      break;
  }
  if (uint32_t op = operator_opcode(code)) {
    i_expout(first_operand(node));
    i_expout(second_operand(node));
    emit(op);
    return;
  }
  cg.refused = true;
  if (code < NODE_FIRST_OPERAND_CODE)
    report_message(LEVEL_INTERNAL, "Unknown 1-2 expression node %d RLE", code);
  else if (code < 165)
    report_message(LEVEL_INTERNAL, "i_expout unknown name expression %d", code);
  else
    report_message(LEVEL_INTERNAL, "i_expout unknown number node %d", code);
}

}  // namespace
