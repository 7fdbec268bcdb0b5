// Units of whole equations: the right side by the kind of equation, with the
// stock-and-flow rules, against the units declared for the defined variable.
#include "engine/analysis/units_check.h"
#include "engine/analysis/units_internal.h"
#include "engine/analysis/units_print.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"

namespace {

// Works out the units of an equation's right side according to its root code and compares them
// with the units declared for the variable on the left. Stock-like equations go through
// stock_path, which first makes their parts agree with each other; others take the units straight
// from get_units. The shared checker state must name the equation before any expression is walked,
// because the printer reads it from there.
constexpr int MSG_HAS_UNITS = 1759;
constexpr int MSG_SAMPLE = 1801;
constexpr int MSG_STOCK = 1802;
constexpr int MSG_PARTS = 1803;
constexpr int MSG_UNKNOWN_KIND = 1804;
constexpr int MSG_MISMATCH = 1805;

// failed marks a mismatch between parts that was already reported here; units is null whenever it
// is set.
struct right_side {
  const units_value* units = nullptr;
  bool failed = false;
};

// The caller guarantees that right is not null. Calls other than INTEG and SINTEG under a level
// root are left to check_structure_units.
right_side stock_path(model_db model, uint16_t top, const expr_node* right) {
  right_side s;
  uint16_t code = node_code(right);
  if ((top == NC_LEVEL_ROOT && code != NC_INTEG && code != NC_SINTEG) || (top == NC_AUXILIARY_ROOT && code == NC_CALL_160)) {
    s.units = check_structure_units(model, right);
    return s;
  }
  const expr_node* first = units_operand1(right);
  const expr_node* second = units_operand2(right);
  if (code == NC_SAMPLE_IF_TRUE) {
    // The condition must have valid units but is not compared with anything; the input and the
    // initial value must agree. The first operand is a pair holding condition and input.
    if (!get_units(model, units_operand1(first))) return s;
    const expr_node* input = units_operand2(first);
    const units_value* a = get_units(model, input);
    const units_value* b = a ? get_units(model, second) : nullptr;
    if (!a || !b) return s;
    s.units = units_agree(a, b);
    if (!s.units) {
      s.failed = true;
      units_numbered(LEVEL_ERROR, MSG_SAMPLE, "SAMPLE IF TRUE");
      print_units_argument(model, input, a);
      print_units_argument(model, second, b);
    }
    return s;
  }
  // SINTEG nests one level deeper: its second operand is a node whose first operand is the value
  // to compare.
  if (code == NC_SINTEG) second = units_operand1(second);
  const units_value* a = get_units(model, first);
  const units_value* b = a ? get_units(model, second) : nullptr;
  if (!a || !b) return s;
  // A rate given as a bare number stays open: it agrees with any stock.
  if (top == NC_LEVEL_ROOT && (code == NC_INTEG || code == NC_SINTEG) && a != units_dimensionless())
    a = units_multiply(a, units_time_unit());
  // For INTEG a rate in Widget/Month has by now been multiplied by Month, giving Widget, which
  // must agree with the initial value. For the other forms the two parts are compared as they
  // stand.
  s.units = units_agree(a, b);
  if (!s.units) {
    s.failed = true;
    units_numbered(LEVEL_ERROR, top == NC_LEVEL_ROOT ? MSG_STOCK : MSG_PARTS);
    print_units_argument(model, first, a);
    print_units_argument(model, second, b);
  }
  return s;
}

}  // namespace

// A result of 0 does not imply a printed message: kinds that are not compared and variables
// without units return it too.
int check_equation_units(model_db model, uint32_t record_index, const units_value** units_out) {
  units_check_state& state = units_checker;
  if (units_out) *units_out = nullptr;
  const uint32_t* record = expr_record(model, record_index);
  uint32_t size = expr_record_bytes(model, record_index);
  // The record is verified before its root is followed, since the walk relies on its offsets.
  if (!record || !expr_check_record(record, size)) {
    state.equation = nullptr;
    units_message(LEVEL_INTERNAL, "Damaged equation tree");
    return 0;
  }
  state.model = model;
  state.span = expr_span{record, size};
  const expr_node* root = expr_root(record);
  state.equation = root;
  uint16_t top = node_code(root);
  if (top == 0 || top == NC_FUNCTION_OF_ROOT) return 0;
  const expr_node* left = units_operand1(root);
  // An EXCEPT node wraps the defined variable, which is then its first operand.
  const expr_node* defined = left && node_code(left) == NC_EXCEPT ? units_operand1(left) : left;
  // During a whole-model run the setup was done once at the start; a single check from elsewhere
  // does it here.
  if (!state.output) init_units_check(model, 1);
  const expr_node* right = units_operand2(root);
  right_side s;
  switch (top) {
    // These kinds have no right side to compare, so units_out stays null.
    case NC_DATA_ROOT:
    case NC_DATA_SHEET_ROOT:
    case NC_CONSTANT_ROOT:
    case NC_CONSTANT_EQ_ROOT:
    case NC_LOOKUP_ROOT:
    case NC_TEST_INPUT_ROOT:
    case NC_CONSTRAINT_ROOT:
      return 0;
    case NC_ASSIGN_ONCE_ROOT:
    case NC_TIME_BASE_ROOT:
    case NC_INITIAL_ROOT:
    case NC_AUXILIARY_ROOT_65:
    case NC_GAME_ROOT:
    case NC_REINITIAL_ROOT:
      s.units = get_units(model, right);
      break;
    case NC_AUXILIARY_ROOT: {
      uint16_t code = right ? node_code(right) : 0;
      if (code == NC_CALL_160 || code == NC_ACTIVE_INITIAL || code == NC_SIMULTANEOUS)
        s = stock_path(model, top, right);
      else
        s.units = get_units(model, right);
      break;
    }
    case NC_LEVEL_ROOT:
    case NC_SAMPLED_LEVEL_ROOT:
      if (!right) return 0;
      s = stock_path(model, top, right);
      break;
    default:
      units_numbered(LEVEL_INTERNAL, MSG_UNKNOWN_KIND);
      return 0;
  }
  if (s.failed || !s.units) return 0;
  // Delivered before the comparison, so the caller gets the units even when they disagree with the
  // variable.
  if (units_out) *units_out = s.units;
  // Codes from 130 up are name nodes that carry a symbol; for lower ones there is no variable to
  // ask.
  int32_t variable = defined && node_code(defined) >= 130 ? node_symbol(defined) : 0;
  const units_value* v = variable_units(variable, model);
  if (!v) return 0;
  if (units_agree(v, s.units)) return 1;
  if (units_out) return 0;
  units_numbered(LEVEL_ERROR, MSG_MISMATCH);
  print_node_text(model, defined);
  print_units_value(message_text(MSG_HAS_UNITS), model, v);
  print_node_text(model, right);
  print_units_value(message_text(MSG_HAS_UNITS), model, s.units);
  return 0;
}
