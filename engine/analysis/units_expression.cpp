// Units of expression trees, bottom-up, with the checks of operands that
// must agree.
#include "engine/analysis/document_output.h"
#include "engine/analysis/units_check.h"
#include "engine/analysis/units_internal.h"
#include "engine/analysis/units_print.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"

namespace {

// Computes the units of an expression by recursion from the leaves up, with get_units choosing the
// rule for each node code. Numbers are dimensionless, references take the units of their variable,
// and the helpers combine or compare operands. Null means no units could be found and is passed
// upward, so one problem does not set off further messages in the enclosing sums and products.
// units_agree is the common test of equality, and a bare number passes it against other units
// unless strict mode is on.
constexpr int MSG_PROD_DIMENSIONLESS = 1776;
constexpr int MSG_LOOKUP_INPUT = 1777;
constexpr int MSG_OPERANDS_DIFFER = 1778;
constexpr int MSG_EXPONENT = 1779;
constexpr int MSG_BASE = 1780;
constexpr int MSG_HAS_UNITS = 1759;
// The deepest expression the check follows; deeper trees are refused rather
// than run the stack out.
constexpr int MAX_DEPTH = 2000;
// Counts the get_units calls now nested, across the helpers and function_check as well.
int depth = 0;

// Tying the count to a scope keeps it right on each of the many return paths of get_units.
struct depth_guard {
  depth_guard() { ++depth; }
  ~depth_guard() { --depth; }
};

// The right operand is visited only once the left has units, so its own problems stay unreported
// until the left is in order.
const units_value* both_match(model_db model, const expr_node* a, const expr_node* b) {
  const units_value* x = get_units(model, a);
  if (!x) return nullptr;
  const units_value* y = get_units(model, b);
  if (!y) return nullptr;
  const units_value* m = units_agree(x, y);
  if (m) return m;
  units_numbered(LEVEL_ERROR, MSG_OPERANDS_DIFFER);
  print_units_argument(model, a, x);
  print_units_argument(model, b, y);
  return nullptr;
}

const units_value* power_units(model_db model, const expr_node* node) {
  const expr_node* base = units_operand1(node);
  const expr_node* exponent = units_operand2(node);
  const units_value* tentative = units_dimensionless();
  // The exponent is examined before the base, and a problem in it does not stop the base from
  // being checked.
  const units_value* e = get_units(model, exponent);
  if (e && !units_is_dimensionless(e)) {
    units_numbered(LEVEL_ERROR, MSG_EXPONENT);
    print_units_argument(model, exponent, e);
    tentative = nullptr;
  }
  const units_value* b = get_units(model, base);
  if (!b) return tentative;
  // A literal exponent is known now, so a base with units is allowed: Meter to the power 2 gives
  // Meter squared.
  if (exponent && node_code(exponent) == NC_NUMBER) {
    const units_value* r = units_power(b, static_cast<double>(node_number(exponent)));
    if (!r) print_units_argument(model, base, b);
    return r;
  }
  // With a computed exponent the resulting units would vary with its value, so the base must be
  // dimensionless.
  if (!units_is_dimensionless(b)) {
    units_numbered(LEVEL_ERROR, MSG_BASE);
    print_units_argument(model, base, b);
    return nullptr;
  }
  return b;
}

const units_value* lookup_units(model_db model, const expr_node* node) {
  bool with_lookup = node_code(node) == NC_WITH_LOOKUP;
  // The two forms store their operands in opposite order: WITH LOOKUP has the input first, a plain
  // lookup call has the table first.
  const expr_node* input = with_lookup ? units_operand1(node) : units_operand2(node);
  const expr_node* table = with_lookup ? units_operand2(node) : units_operand1(node);
  const units_value* in = get_units(model, input);
  if (!in) return nullptr;
  int32_t lookup = table && node_code(table) >= 130 ? node_symbol(table) : 0;
  // An input with units is a warning and not an error, so the result still has the units of the
  // lookup.
  if (!units_is_dimensionless(in) && message_quiet == 0) {
    units_numbered(LEVEL_WARNING, MSG_LOOKUP_INPUT,
                   model_valid_index(model, lookup) ? variable_display_name(model, lookup, 0) : "");
    print_units_value(" ", model, in);
  }
  return variable_units(lookup, model);
}

// Functions other than PROD pass on the units of their operand. A product of three elements in
// Meter would be in cubic Meter, so its units would depend on the number of elements; PROD
// therefore asks for a dimensionless operand.
const units_value* reduction_units(model_db model, const expr_node* node) {
  const expr_node* operand = units_operand2(node);
  const units_value* u = get_units(model, operand);
  int32_t function = node_symbol(node);
  bool prod = model_valid_index(model, function) && name_compare(var_name(model, function), "PROD") == 0;
  if (!prod || !u) return u;
  if (units_is_dimensionless(u)) return units_dimensionless();
  units_numbered(LEVEL_ERROR, MSG_PROD_DIMENSIONLESS);
  print_node_text(model, node);
  print_units_value(message_text(MSG_HAS_UNITS), model, u);
  // Dimensionless is returned even after the message, so that the surrounding expression goes on
  // being checked.
  return units_dimensionless();
}

}  // namespace

// Returns the units both sides share, or null. Outside strict mode 5 + Meter yields Meter, because
// a bare number takes on the other side's units.
const units_value* units_agree(const units_value* x, const units_value* y) {
  // This compares addresses: it matches the shared dimensionless value itself. Another value that
  // merely equals it goes on to units_equal.
  if (!units_strict && x == units_dimensionless()) return y;
  if (!units_strict && y == units_dimensionless()) return x;
  if (!x || !y) return nullptr;
  if (!units_equal(x, y)) return nullptr;
  // Normalising works on a fresh copy, so x, which may be a variable's own units, is left
  // unchanged.
  units_value* r = units_new_value();
  *r = *x;
  return units_normalise(r);
}

// Judges by content and not by address, so it can hold for values that units_agree would not let
// through as bare numbers.
bool units_is_dimensionless(const units_value* x) { return units_match(units_dimensionless(), x, false) != nullptr; }

const units_value* get_units(model_db model, const expr_node* node) {
  if (!node) {
    units_message(LEVEL_INTERNAL, "Got a 0 node in get_units RLE");
    return nullptr;
  }
  depth_guard guard;
  if (depth > MAX_DEPTH) {
    units_message(LEVEL_INTERNAL, "Expression too deep in get_units");
    return nullptr;
  }
  uint16_t code = node_code(node);
  switch (code) {
    case NC_NUMBER:
    case NC_TEXT:
      return units_dimensionless();
    case NC_CALL_143:
    case NC_VECTOR_CALL_162:
      return function_check(node, model);
    case NC_VECTOR_CALL:
      return reduction_units(model, node);
    case NC_REFERENCE:
    case NC_SUBSCRIPTED:
      return variable_units(node_symbol(node), model);
    case NC_SPLIT_CALL:
    case NC_SPECIAL_CALL:
      // At format level 2 or below the result is null without a message, which quietly ends the
      // check of that equation.
      return units_format_level(model) > 2 ? variable_units(node_symbol(node), model) : nullptr;
    case NC_ELMCOUNT:
      return units_dimensionless();
    case NC_NOT:
    case NC_PAREN:
    case NC_NEGATE:
      return get_units(model, units_operand1(node));
    case NC_ADD:
    case NC_SUBTRACT:
      return both_match(model, units_operand1(node), units_operand2(node));
    case NC_MULTIPLY:
    case NC_DIVIDE: {
      // Unlike sums, products accept differing operands; both just need units of some kind.
      const units_value* a = get_units(model, units_operand1(node));
      if (!a) return nullptr;
      const units_value* b = get_units(model, units_operand2(node));
      if (!b) return nullptr;
      return code == NC_MULTIPLY ? units_multiply(a, b) : units_divide(a, b);
    }
    case NC_EQUAL:
    case NC_NOT_EQUAL:
    case NC_LESS:
    case NC_LESS_EQUAL:
    case NC_GREATER:
    case NC_GREATER_EQUAL:
      // The operands must agree with each other, but the comparison itself is a plain truth value.
      return both_match(model, units_operand1(node), units_operand2(node)) ? units_dimensionless() : nullptr;
    case NC_POWER:
      return power_units(model, node);
    case NC_AND:
    case NC_OR: {
      // Both sides are visited before the test, so problems in either are reported. Their units
      // need not agree.
      const units_value* a = get_units(model, units_operand1(node));
      const units_value* b = get_units(model, units_operand2(node));
      return a && b ? units_dimensionless() : nullptr;
    }
    case NC_LIST:
    case NC_LIST_49:
      units_message(LEVEL_INTERNAL, "Inside a function in get_units - this should not happen");
      return nullptr;
    case NC_LOOKUP_CALL:
    case NC_WITH_LOOKUP:
      return lookup_units(model, node);
    default:
      break;
  }
  // The code range picks the wording: 170 is reported as a number node, 140 as a name expression
  // and 100 as an operator node.
  if (code >= 165)
    units_message(LEVEL_INTERNAL, "PROGRAM error - get_units unknown number node %d", code);
  else if (code >= 130)
    units_message(LEVEL_INTERNAL, "PROGRAM in get_units unknown name expression %d", code);
  else
    units_message(LEVEL_INTERNAL, "Program error unknown 1-2 expression node %d", code);
  return nullptr;
}

const units_value* require_dimensionless_argument(const units_value* units, model_db model, const expr_node* argument,
                                                  int k, int32_t function) {
  // Units passed in spare a second walk of the argument, which would repeat any messages from the
  // first.
  if (!units) units = get_units(model, argument);
  if (!units) return nullptr;
  if (units_is_dimensionless(units)) return units;
  units_numbered(LEVEL_ERROR, 1758, k, units_function_name(model, function));
  print_units_argument(model, argument, units);
  return nullptr;
}
