// Checks of whole equations: left sides make the descriptors, right sides
// must use every variable as the kind its operator needs.
#include <algorithm>

#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

// Two passes go over the model's variables. The left-side pass collects the subscripts of each
// left side and then hands it to check_equation_lhs. The right-side pass recurses between
// check_equation_kind and check_rhs_references: one walks an operand down to a reference, the
// other compares that variable's kind with the operator above it. The right-side pass works
// through two shared globals, left_side_subscripts and checking_assign_once_equation, which are
// set before an equation's right side is walked.
constexpr int MSG_ELMCOUNT_NOT_RANGE = 465;
constexpr int MSG_NOT_A_LOOKUP = 466;
constexpr int MSG_WRONG_KIND = 467;
constexpr int MSG_NOT_IN_ASSIGN_ONCE = 2300;

// Kinds outside this list, such as KIND_RANGE, are passed over by both the left-side and the
// right-side pass.
bool checked_kind(uint8_t kind) {
  switch (kind) {
    case KIND_AUXILIARY: case KIND_LEVEL: case KIND_CONSTANT: case KIND_CONSTANT_EQ: case KIND_DATA:
    case KIND_INITIAL: case KIND_LOOKUP: case KIND_CONSTRAINT: case KIND_TEST_INPUT: case KIND_TIME_BASE:
    case KIND_TEXT:
      return true;
    default:
      return false;
  }
}

// Operations of built-ins that keep state or read data, which a ":="
// equation (computed once, before the run) cannot use.
bool refused_in_assign_once(uint32_t op) {
  static constexpr uint32_t refused[] = {34, 35, 36, 37, 41, 50, 54, 55, 56, 57, 58, 59, 60, 61, 62, 68, 104,
                                         120, 129, 147, 149, 150, 151, 153, 158, 163, 164, 165, 166, 180};
  return std::find(std::begin(refused), std::end(refused), op) != std::end(refused);
}

// Range definitions and equivalences leave an empty list and still succeed. On a failed collection
// the shared list keeps what it held before, so the caller must skip the equation.
bool set_left_side_list(model_db model, const equation_view& eq, bool repeat_check) {
  int32_t symbols[8] = {};
  int32_t count = 0;
  if (eq.code != NC_RANGE_DEFINITION && eq.code != NC_RANGE_EQUIVALENCE)
    count = collect_subscripts(model, eq.span, eq.left, symbols, nullptr, repeat_check);
  if (count < 0) return false;
  left_side_subscripts.count = count;
  std::copy(symbols, symbols + count, left_side_subscripts.symbols);
  return true;
}

// The first item of `operand` (and its siblings) that matters to its operator.
int32_t check_rhs_references(model_db model, const expr_span& span, const expr_node* operand) {
  for (const expr_node* node = operand; node; node = node_next_sibling_in(span, node)) {
    uint16_t code = node_code(node);
    if (code < NODE_FIRST_OPERAND_CODE) {
      // A pass-through node carries no check of its own; the walk moves to its next sibling.
      if (node_code_class(code) == NODE_PASSTHROUGH) continue;
      const expr_node* child = node_first_child_in(span, node);
      if (code == NC_LOOKUP_CALL && child && (node_code(child) == NC_REFERENCE || node_code(child) == NC_SUBSCRIPTED) &&
          var_kind_of(model, node_symbol(child)) != KIND_LOOKUP)
        report_numbered(LEVEL_ERROR, MSG_NOT_A_LOOKUP, subscript_symbol_name(model, node_symbol(child)));
      if (code == NC_EXCEPT) return 0;
      if (child) check_equation_kind(model, span, code, child);
      // The siblings that follow are handed on under this node's code, and the recursion finishes
      // the chain. The return of 0 then leaves the caller no kind to compare.
      const expr_node* sibling = node_next_sibling_in(span, node);
      if (sibling) check_equation_kind(model, span, code, sibling);
      return 0;
    }
    if (code == NC_REFERENCE || code == NC_SUBSCRIPTED) {
      // Only a positive result is a symbol whose kind the caller can compare; anything else
      // becomes 0.
      int32_t found = check_equation_lhs(model, span, node, false);
      return found > 0 ? found : 0;
    }
    if (code == NC_ELMCOUNT) {
      int32_t symbol = node_symbol(node);
      if (var_kind_of(model, symbol) != KIND_RANGE)
        report_numbered(LEVEL_ERROR, MSG_ELMCOUNT_NOT_RANGE, subscript_symbol_name(model, symbol));
      return 0;
    }
    // There is no return here, so the walk goes on to the siblings after the call. The slot word
    // of the function's record is read as its operation number.
    if (code == NC_CALL_143 && checking_assign_once_equation) {
      int32_t function = node_symbol(node);
      if (refused_in_assign_once(var_record(model, function)[VR_SLOT]))
        report_numbered(LEVEL_ERROR, MSG_NOT_IN_ASSIGN_ONCE, subscript_symbol_name(model, function));
    }
  }
  return 0;
}

}  // namespace

// Node codes and variable kinds are compared as the same numbers, so a variable fits when its kind
// equals the code of the operator above it. The exceptions below are tested before anything is
// reported.
void check_equation_kind(model_db model, const expr_span& span, uint16_t op, const expr_node* operand) {
  int32_t found = check_rhs_references(model, span, operand);
  if (found <= 0) return;
  uint8_t kind = var_kind_of(model, found);
  if (kind == op || op == NC_LIST) return;
  // A lookup is used where it is called: with an argument, by a built-in, or
  // as the table of WITH LOOKUP (whose table is a reference to its lookup).
  if (kind == KIND_LOOKUP && (op == NC_LOOKUP_CALL || op == NC_CALL_143 || op == NC_WITH_LOOKUP)) return;
  if (kind == KIND_TEST_INPUT && (op == 51 || op == 2 || op == 42 || op == 41 || op == 1)) return;
  report_numbered(LEVEL_ERROR, MSG_WRONG_KIND, subscript_symbol_name(model, found));
}

void check_left_sides(model_db model) {
  for_each_variable(model, [&](int32_t v) {
    if (!checked_kind(var_kind_of(model, v))) return;
    for (const equation_view& eq : variable_equations(model, v)) {
      if (eq.code == NC_FUNCTION_OF_ROOT) continue;
      int32_t symbols[8];
      // Just the sign of the result matters; the symbols are thrown away. A left side that fails
      // here never reaches check_equation_lhs.
      if (collect_subscripts(model, eq.span, eq.left, symbols, nullptr, true) < 0) {
        log_equation(model, eq.record);
        continue;
      }
      check_equation_lhs(model, eq.span, eq.left, true);
    }
  });
}

bool check_right_sides(model_db model) {
  bool function_of = false;
  for_each_variable(model, [&](int32_t v) {
    if (!checked_kind(var_kind_of(model, v))) return;
    for (const equation_view& eq : variable_equations(model, v)) {
      // The break leaves only this variable; the walk goes on with the next one, and the flag
      // becomes the return value.
      if (eq.code == NC_FUNCTION_OF_ROOT) {
        function_of = true;
        break;
      }
      // Comparing the count before and after logs the equation once, however many errors its right
      // side raised.
      uint32_t before = error_count();
      if (!set_left_side_list(model, eq, false)) continue;
      checking_assign_once_equation = eq.code == NC_ASSIGN_ONCE_ROOT;
      if (eq.right) check_equation_kind(model, eq.span, eq.code, eq.right);
      // Cleared after each equation so that the refusal of built-ins cannot carry over to checks
      // made outside this loop.
      checking_assign_once_equation = 0;
      if (error_count() > before) log_equation(model, eq.record);
    }
  });
  left_side_subscripts = {};
  return function_of;
}

void describe_function_of_variables(model_db model) {
  for_each_variable(model, [&](int32_t v) {
    // A descriptor that already exists is left alone. What remains are variables whose first
    // equation check_left_sides passed over.
    if (var_record(model, v)[VR_DESCRIPTOR] != 0) return;
    equation_list eqs = variable_equations(model, v);
    if (eqs.empty() || eqs[0].code != NC_FUNCTION_OF_ROOT) return;
    check_equation_lhs(model, eqs[0].span, eqs[0].left, false);
  });
}
