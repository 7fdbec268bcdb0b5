// Calls of built-in functions checked against the unit rule each built-in
// carries.
#include <cstring>
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/analysis/units_check.h"
#include "engine/analysis/units_internal.h"
#include "engine/analysis/units_print.h"
#include "engine/equations/opcodes.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"

namespace {

// Derives the units of a built-in function call from the units of its arguments. function_check
// unpacks the argument list, works out each argument's units and passes both in a call_check to
// apply_rule, which picks a case by the rule number in the function's record; the small helpers
// test shared patterns and report mismatches. A null result means that no units could be settled.
// Argument walking reads the shared units_checker.span, so that span must cover the call's record,
// and carried_units has to put it back after visiting other equations.
constexpr int MSG_HAS_UNITS = 1759;
constexpr int MSG_TOO_FEW = 1781;
constexpr int MSG_EXPECTED_1789 = 1789;
constexpr int MSG_EXPECTED_1794 = 1794;
// Highest number apply_rule has a case for; function_check reports anything above it before the
// switch is reached.
constexpr int MAX_RULE = 40;
constexpr uint32_t QUEUE_ATTRIBUTE_OPERATION = 134;
constexpr size_t QUEUE_ATTRIBUTE_ARGUMENTS = 9;
constexpr size_t QUEUE_ATTRIBUTE_UNITS_ARGUMENT = 7;

// One call under check: its arguments and their units, 1-based.
struct call_check {
  model_db model;
  int32_t function;
  // nodes and units run in parallel, both sized by function_check to the argument count the
  // function declares, so n() is that count and not the number written in the call.
  std::vector<const expr_node*> nodes;
  std::vector<const units_value*> units;
  int n() const { return static_cast<int>(nodes.size()); }
  // Rules name argument numbers without testing the count, so a number outside 1 to n() gives null
  // instead of reading past the vector.
  const expr_node* node(int k) const { return k >= 1 && k <= n() ? nodes[size_t(k - 1)] : nullptr; }
  const units_value* u(int k) const { return k >= 1 && k <= n() ? units[size_t(k - 1)] : nullptr; }
  const char* name() const { return units_function_name(model, function); }
  void print(int k) const { print_units_argument(model, node(k), u(k)); }
};

const units_value* T() { return units_time_unit(); }
const units_value* D() { return units_dimensionless(); }

// Every argument of `from`..`to` dimensionless; false after the first report.
bool all_dimensionless(const call_check& c, int from, int to, int skip = 0) {
  // An empty range passes: rule 9 on a one-argument call asks for 2 to 1 and succeeds.
  for (int k = from; k <= to; ++k)
    if (k != skip && !require_dimensionless_argument(c.u(k), c.model, c.node(k), k, c.function)) return false;
  return true;
}

// Each argument of `from`..`to` matches T (message `message` naming the
// function, with the argument number when `numbered`).
bool all_time(const call_check& c, int from, int to, int message, bool numbered, int expected_label) {
  for (int k = from; k <= to; ++k) {
    if (units_agree(c.u(k), T())) continue;
    if (numbered)
      units_numbered(LEVEL_ERROR, message, c.name(), k);
    else
      units_numbered(LEVEL_ERROR, message, c.name());
    c.print(k);
    print_expected_units(c.model, expected_label, T());
    return false;
  }
  return true;
}

// The units a queue of valued items declares for what it carries: argument 7
// of the first call of that queue in the equations of the variable that
// argument 1 references; null when there is none.
const units_value* carried_units(const call_check& c) {
  const expr_node* ref = c.node(1);
  if (!ref || (node_code(ref) != NC_REFERENCE && node_code(ref) != NC_SUBSCRIPTED)) return nullptr;
  int32_t variable = node_symbol(ref);
  if (!model_valid_index(c.model, variable)) return nullptr;
  // The operand helpers read units_checker.span, so it must follow each record visited. Every way
  // out of the loop leads to the restore, without which the caller's remaining arguments would be
  // walked in the wrong record.
  const expr_span saved = units_checker.span;
  const units_value* result = nullptr;
  for (uint32_t e = var_record(c.model, variable)[VR_EQUATION]; e != 0 && !result;) {
    const uint32_t* record = expr_record(c.model, e);
    uint32_t size = expr_record_bytes(c.model, e);
    if (!record || !expr_check_record(record, size)) break;
    units_checker.span = expr_span{record, size};
    const expr_node* right = units_operand2(expr_root(record));
    if (right && (node_code(right) == NC_CALL_159 || node_code(right) == NC_CALL_160) &&
        model_valid_index(c.model, node_symbol(right)) &&
        var_record(c.model, node_symbol(right))[VR_SLOT] == QUEUE_ATTRIBUTE_OPERATION) {
      std::vector<const expr_node*> args = units_call_arguments(units_operand2(right));
      // With another argument count the search goes on to the next equation; with nine it ends
      // here, even when argument 7 has no units.
      if (args.size() == QUEUE_ATTRIBUTE_ARGUMENTS) {
        result = get_units(c.model, args[QUEUE_ATTRIBUTE_UNITS_ARGUMENT - 1]);
        break;
      }
    }
    uint32_t next = expr_next_record(record);
    // A record linked to itself would otherwise keep the loop running for good.
    if (next == e) break;
    e = next;
  }
  units_checker.span = saved;
  return result;
}

// Rules 17, 20 to 24, 29 and 34: the first two arguments (or the second
// alone) set the units; the bound arguments must share them, the others be
// dimensionless.
const units_value* bound_rule(const call_check& c, int rule) {
  if (c.n() < 2) return all_dimensionless(c, 1, c.n()) ? D() : nullptr;
  // Rule 34 leaves argument 1 out of the comparisons and starts from argument 2 alone.
  const units_value* r = rule == 34 ? c.u(2) : units_agree(c.u(1), c.u(2));
  if (!r) {
    units_numbered(LEVEL_ERROR, 1784, c.name());
    return nullptr;
  }
  // Argument numbers held to the common units, by rule. Rule 17 takes the default, so from
  // argument 3 on nothing is compared with r; rule 24 on a six-argument call compares 3, 4 and 5
  // and sends 6 to the dimensionless test.
  auto bound = [rule](int k) {
    switch (rule) {
      case 20: case 34: return k == 3 || k == 4;
      case 21: return k == 3;
      case 22: return k == 4;
      case 23: return k == 5;
      case 24: return k >= 3 && k <= 5;
      case 29: return k == 4 || k == 5;
      default: return false;
    }
  };
  for (int k = 3; k <= c.n(); ++k) {
    if (bound(k)) {
      const units_value* m = units_agree(c.u(k), r);
      if (!m) {
        units_numbered(LEVEL_ERROR, 1785, k, c.name());
        return nullptr;
      }
      r = m;
    } else {
      require_dimensionless_argument(c.u(k), c.model, c.node(k), k, c.function);
    }
  }
  return r;
}

const units_value* pair_rule(const call_check& c, int a, int b, int message) {
  const units_value* m = units_agree(c.u(a), c.u(b));
  if (m) return m;
  units_numbered(LEVEL_ERROR, message, c.name());
  c.print(a);
  c.print(b);
  return nullptr;
}

// Arguments 1 and 2 combined by `op` into `q` must agree with argument 3:
// else `message`, naming the combination and its units beside argument 3.
const units_value* combined_rule(const call_check& c, const units_value* q, const char* op, int message) {
  const units_value* m = units_agree(q, c.u(3));
  if (m) return m;
  units_numbered(LEVEL_ERROR, message, c.name());
  print_node_text(c.model, c.node(1));
  docprintf("%s", op);
  print_node_text(c.model, c.node(2));
  print_units_value(message_text(MSG_HAS_UNITS), c.model, q);
  c.print(3);
  return nullptr;
}

const units_value* apply_rule(const call_check& c, int rule) {
  const int n = c.n();
  switch (rule) {
    case 0:
      return all_dimensionless(c, 1, n) ? D() : nullptr;
    case 1:
    case 39: {
      // Rule 39 with five arguments: 5 must be dimensionless, 2 to 4 must share units among
      // themselves, and the result has the units of argument 1. Rule 1 compares all the arguments
      // and returns what they share.
      if (rule == 39 && !all_dimensionless(c, n, n)) return nullptr;
      const int from = rule == 39 ? 2 : 1, to = rule == 39 ? n - 1 : n;
      const units_value* r = from <= to ? c.u(from) : D();
      for (int k = from + 1; k <= to; ++k) {
        const units_value* m = units_agree(r, c.u(k));
        if (!m) {
          units_numbered(LEVEL_ERROR, 1787, c.name());
          c.print(k - 1);
          c.print(k);
          return nullptr;
        }
        r = m;
      }
      return rule == 39 ? c.u(1) : r;
    }
    case 2:
      return all_time(c, 1, n, 1788, false, MSG_EXPECTED_1789) ? D() : nullptr;
    case 3: {
      if (units_strict && !units_is_dimensionless(c.u(1))) {
        units_numbered(LEVEL_ERROR, 1790, c.name());
        c.print(1);
        return nullptr;
      }
      return pair_rule(c, 2, 3, 1791);
    }
    case 4:
      // With metres and seconds in arguments 1 and 2, argument 3 has to be in metres per second,
      // and that is the result.
      return combined_rule(c, units_divide(c.u(1), c.u(2)), " / ", 1792);
    case 5:
      return units_divide(c.u(1), c.u(2));
    case 6: case 14: case 32:
      return D();
    case 7: {
      // Argument 1 must be argument 2 accumulated over time: widgets per month in 2 asks for
      // widgets in 1, as the month cancels.
      const units_value* expected = units_multiply(c.u(2), T());
      if (units_agree(c.u(1), expected)) return c.u(1);
      units_numbered(LEVEL_ERROR, 1796, c.name());
      c.print(1);
      print_expected_units(c.model, MSG_EXPECTED_1794, expected);
      return nullptr;
    }
    case 8:
      return all_time(c, 2, n, 1795, true, MSG_EXPECTED_1794) ? c.u(1) : nullptr;
    case 16:
      if (!all_time(c, 2, n, 1795, true, MSG_EXPECTED_1794)) return nullptr;
      // The result gains the time unit, but the shared dimensionless value is recognised by
      // address and returned as it is, so it does not turn into a time unit.
      return c.u(1) == D() ? c.u(1) : units_multiply(c.u(1), T());
    case 30:
      return all_time(c, 2, n < 2 ? n : 2, 1795, true, MSG_EXPECTED_1794) ? c.u(1) : nullptr;
    case 9: case 33:
      return all_dimensionless(c, 2, n) ? c.u(1) : nullptr;
    case 10:
      if (!pair_rule(c, 1, 5, 1800)) return nullptr;
      return all_dimensionless(c, 2, 4) ? D() : nullptr;
    case 11:
      return pair_rule(c, 2, 3, 1791) ? units_multiply(c.u(1), c.u(2)) : nullptr;
    case 12:
      // With four arguments, 1 to 3 must be in time units and 4 gives the result; a single
      // argument goes unchecked.
      if (!all_time(c, 1, n - 1, 1788, false, MSG_EXPECTED_1789)) return nullptr;
      return n <= 1 ? c.u(1) : c.u(n);
    case 13:
      // While messages are quiet the arguments go untested and the result is argument 1; otherwise
      // the first one with units draws a warning and the result is null.
      if (message_quiet == 0)
        for (int k = 2; k <= n; ++k)
          if (!units_is_dimensionless(c.u(k))) {
            units_numbered(LEVEL_WARNING, 1782, k, c.name());
            c.print(k);
            return nullptr;
          }
      return c.u(1);
    case 15: case 18:
      return c.u(1);
    case 19: {
      const units_value* r = units_sqrt(c.u(1));
      if (!r) units_numbered(LEVEL_ERROR, 1786, c.name());
      return r;
    }
    case 25:
      return T();
    case 26:
      return carried_units(c);
    case 27:
    case 28: {
      const units_value* r = carried_units(c);
      // Rule 28 asks for the carried units times those of argument 1: dollars per widget and
      // widgets call for dollars from argument 2 on. When no carried units are found, r is null
      // and the arguments pass unchecked.
      if (r && rule == 28) r = units_multiply(r, c.u(1));
      if (r)
        for (int k = 2; k <= n; ++k) {
          if (units_agree(c.u(k), r)) continue;
          units_numbered(LEVEL_ERROR, 1793, c.name(), k);
          c.print(k);
          print_expected_units(c.model, MSG_EXPECTED_1794, r);
          return nullptr;
        }
      return c.u(1);
    }
    case 31:
      if (units_equal(c.u(2), c.u(1))) return D();
      units_numbered(LEVEL_ERROR, 1783, c.name());
      c.print(2);
      return nullptr;
    case 35:
      if (!pair_rule(c, 1, 3, 1799)) return nullptr;
      // Argument 3 was matched with argument 1 above, so of four arguments only 2 and 4 have to be
      // dimensionless.
      return all_dimensionless(c, 2, n, 3) ? c.u(1) : nullptr;
    case 38:
      if (!pair_rule(c, 1, 4, 1798)) return nullptr;
      return all_dimensionless(c, 2, n, 4) ? c.u(1) : nullptr;
    case 36:
      if (!pair_rule(c, 1, 3, 1798)) return nullptr;
      return pair_rule(c, 2, 4, 1797) ? c.u(2) : nullptr;
    case 37:
      return pair_rule(c, 2, 3, 1797) ? c.u(1) : nullptr;
    case 40:
      if (!all_dimensionless(c, 4, n)) return nullptr;
      return combined_rule(c, units_multiply(c.u(1), c.u(2)), " * ", 2576);
    case 17: case 20: case 21: case 22: case 23: case 24: case 29: case 34:
      return bound_rule(c, rule);
    default:
      return D();
  }
}

}  // namespace

const char* units_function_name(model_db model, int32_t function) {
  return model_valid_index(model, function) ? variable_display_name(model, function, 0) : "";
}

std::vector<const expr_node*> units_call_arguments(const expr_node* list) {
  std::vector<const expr_node*> items;
  std::vector<const expr_node*> pending{list};
  // Left-nested lists: the first operand holds the earlier items.
  while (!pending.empty()) {
    const expr_node* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    uint16_t code = node_code(node);
    if (code == NC_LIST || code == NC_LIST_49 || code == NC_LIST_82) {
      // Bounds the work on a malformed tree: past 4096 gathered and waiting nodes, the items found
      // so far are returned.
      if (items.size() + pending.size() > 4096) break;
      // The second operand goes in first, so the first comes off the stack before it: ((a, b), c)
      // yields a, b, c.
      pending.push_back(units_operand2(node));
      pending.push_back(units_operand1(node));
      continue;
    }
    items.push_back(node);
  }
  return items;
}

void print_expected_units(model_db model, int label_message, const units_value* units) {
  print_units_value(message_text(label_message), model, units);
}

const units_value* function_check(const expr_node* call, model_db model) {
  int32_t function = call ? node_symbol(call) : 0;
  uint8_t kind = model_valid_index(model, function) ? var_kind_of(model, function) : 0;
  if (kind != KIND_FUNCTION_143 && kind != NC_VECTOR_CALL_162) {
    units_message(LEVEL_INTERNAL, "In function_check in units without a function");
    return nullptr;
  }
  const uint32_t* record = var_record(model, function);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
  uint16_t cls = static_cast<uint16_t>(bytes[VR_CLASS_BYTE] | bytes[VR_CLASS_BYTE + 1] << 8);
  const uint32_t n = record[VR_RANGE];
  // Classes 9, 11 and 13 ignore the rule in their record and give a dimensionless result whatever
  // their arguments' units.
  const uint32_t rule = cls == 9 || cls == 11 || cls == 13 ? 14 : record[VR_INCREMENT];
  call_check c{model, function, {}, {}};
  c.nodes = units_call_arguments(units_operand2(call));
  if (c.nodes.size() < n) {
    units_numbered(LEVEL_ERROR, MSG_TOO_FEW);
    return nullptr;
  }
  // Arguments beyond the declared count are dropped without a message.
  c.nodes.resize(n);
  c.units.assign(n, nullptr);
  for (size_t k = n; k-- > 0;) {
    // Works from the last argument to the first and gives up at the first one without units, so no
    // rule sees a null for a declared argument.
    c.units[k] = get_units(model, c.nodes[k]);
    if (!c.units[k]) return nullptr;
  }
  // rule is still unsigned here, so a huge stored number is caught before the cast to int.
  if (rule > MAX_RULE) {
    units_message(LEVEL_INTERNAL, "Got an unknown unit type inside a function");
    return D();
  }
  return apply_rule(c, static_cast<int>(rule));
}
