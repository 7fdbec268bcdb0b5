// Units of stock-like right sides: delays, cascades, queues, conveyors and
// releases, by the roles their arguments play.
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/analysis/units_check.h"
#include "engine/analysis/units_internal.h"
#include "engine/analysis/units_print.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"

namespace {

// Settles the units of a stock-like right side by sorting its arguments into roles such as inflow,
// delay time and initial value and comparing these. check_structure_units fills the roles of plain
// nodes from their operand positions, while call_structure fills them by opcode; both end in
// general_steps, except for opcodes 159 to 162, which own_rules handles. A structure_check carries
// the roles through the steps, finds units on demand and remembers whether anything failed, so
// that one bad argument does not set off a chain of messages. Null means that no units could be
// settled.
constexpr int MSG_WRONG_COUNT = 1763;
constexpr int MSG_ORDER = 1764;
constexpr int MSG_NEEDS_TIME = 1760;
constexpr int MSG_TIME_ARGUMENT = 1768;
constexpr int MSG_EXPECTED = 1769;
constexpr int MSG_RATE = 1770;
constexpr int MSG_INPUT = 1771;
constexpr int MSG_PER_TIME = 1772;
constexpr int MSG_PAIR = 1773;
constexpr int MSG_X = 1774;
constexpr int MSG_X_EXPECTED = 1775;

// An argument with its units, computed once when first asked for.
struct role {
  const expr_node* node = nullptr;
  const units_value* units = nullptr;
  // Kept apart from units because null is also an outcome; without it get_units would run again at
  // each later use of an argument that has no units.
  bool computed = false;
  bool present() const { return node != nullptr; }
};

struct structure_check {
  model_db model = 0;
  int32_t function = 0;
  uint32_t opcode = 0;
  // A role left without a node takes no part: present() is false and u() gives null.
  role in, in2, dt, dt2, rate, level, init, level2, level3, out, pair_a, pair_b, x;
  bool failed = false;

  const units_value* u(role& r) {
    if (r.node && !r.computed) {
      r.units = get_units(model, r.node);
      r.computed = true;
    }
    return r.units;
  }
  void print(role& r) { print_units_argument(model, r.node, u(r)); }
  // A failure prints its message only when it is the check's first.
  bool fail(int message) {
    bool first = !failed;
    failed = true;
    if (first) units_numbered(LEVEL_ERROR, message);
    return first;
  }
};

const units_value* T() { return units_time_unit(); }
const units_value* D() { return units_dimensionless(); }

// The units of a level argument per time unit (the wildcard stays itself).
const units_value* per_time(const units_value* u) { return u == D() ? u : units_divide(u, T()); }

void print_per_time(structure_check& c, role& r, const units_value* units) {
  print_node_text(c.model, r.node);
  print_units_value(message_text(MSG_PER_TIME), c.model, units);
}

const units_value* general_steps(structure_check& c) {
  // 1. Time arguments.
  if (c.dt.present() && c.u(c.dt)) {
    role* wrong = nullptr;
    if (!units_agree(c.u(c.dt), T()))
      wrong = &c.dt;
    else if (c.dt2.present() && c.u(c.dt2) && !units_agree(c.u(c.dt2), T()))
      wrong = &c.dt2;
    // dt2 is looked at only once dt has passed. A failure here does not return, so the later steps
    // can still yield a result.
    if (wrong && c.fail(MSG_TIME_ARGUMENT)) {
      c.print(*wrong);
      print_expected_units(c.model, MSG_EXPECTED, T());
    }
  }
  // 2. A rate: per time unit.
  if (c.rate.present()) {
    // A fresh value divided by time stands for one over time, such as 1/month.
    const units_value* expected = units_divide(units_new_value(), T());
    if (!units_agree(c.u(c.rate), expected) && c.fail(MSG_RATE)) {
      c.print(c.rate);
      print_expected_units(c.model, MSG_EXPECTED, expected);
    }
  }
  // 3. The flow.
  const units_value* flow = c.u(c.in);
  if (flow && c.in2.present()) {
    const units_value* m = units_agree(c.u(c.in2), flow);
    if (!m && c.fail(MSG_INPUT)) {
      c.print(c.in);
      c.print(c.in2);
    }
    // A mismatch leaves flow null and ends the check just below; a match carries the agreed units
    // on.
    flow = m;
  }
  if (!flow) return nullptr;
  // 4. The output against the flow.
  const units_value* e = nullptr;
  if (c.level.present()) {
    // A level in widgets becomes widgets per month, comparable with an inflow. per_time leaves the
    // dimensionless value undivided, since one over time would be a real unit.
    e = c.u(c.level) ? per_time(c.u(c.level)) : nullptr;
    if (c.init.present()) {
      role* offending = nullptr;
      const units_value* offending_units = e;
      if (!units_agree(c.u(c.init), e)) {
        offending = &c.level;
      } else {
        for (role* further : {&c.level2, &c.level3}) {
          if (!further->present()) continue;
          const units_value* divided = c.u(*further) ? per_time(c.u(*further)) : nullptr;
          if (!units_agree(divided, c.u(c.init))) {
            offending = further;
            offending_units = divided;
            break;
          }
        }
      }
      if (offending) {
        if (c.fail(MSG_INPUT)) {
          c.print(c.init);
          print_per_time(c, *offending, offending_units);
        }
        return nullptr;
      }
    }
  } else {
    // Without a level the initial value is expected in the units of the flow itself, so it is not
    // divided by time.
    e = c.u(c.init);
  }
  if (!e) return nullptr;
  const units_value* output = units_agree(e, flow);
  if (!output) {
    if (c.fail(MSG_INPUT)) {
      c.print(c.in);
      if (c.level.present())
        print_per_time(c, c.level, e);
      else
        c.print(c.init);
    }
    return nullptr;
  }
  if (c.out.present() && !units_agree(c.u(c.out), output)) {
    if (c.fail(MSG_INPUT)) {
      print_units_argument(c.model, c.in.node, output);
      c.print(c.out);
    }
    return nullptr;
  }
  if (c.level.present() && c.init.present() && !units_agree(c.u(c.init), output)) {
    if (c.fail(MSG_INPUT)) {
      c.print(c.in);
      c.print(c.init);
    }
    return nullptr;
  }
  // 5. Two arguments that must agree.
  if (c.pair_a.present() && c.pair_b.present() && !c.failed && !units_agree(c.u(c.pair_a), c.u(c.pair_b))) {
    // Reached only when nothing failed before, so the message is printed above the two arguments.
    // A mismatch does not return, and output remains the result.
    c.fail(MSG_PAIR);
    c.print(c.pair_a);
    c.print(c.pair_b);
  }
  // 6. An argument per time unit of the pair's units.
  if (c.x.present() && !c.failed) {
    // With pair_a in dollars, x must be in dollars per month; opcode 136 sets no pair, so its x
    // must be one over time.
    const units_value* base = c.pair_a.present() && c.u(c.pair_a) ? c.u(c.pair_a) : units_new_value();
    const units_value* expected = units_divide(base, T());
    if (!units_agree(c.u(c.x), expected)) {
      c.fail(MSG_X);
      c.print(c.x);
      print_expected_units(c.model, MSG_X_EXPECTED, expected);
    }
  }
  // 7. Queues of batches and of valued items give their content per time.
  if (c.opcode == 133 || c.opcode == 134) return units_multiply(output, T());
  // Other structures keep the flow's units, such as widgets per month; the two opcodes above
  // multiply by time and give widgets.
  return output;
}

// Reports directly and not through fail(), so c.failed stays as it was.
bool time_argument(structure_check& c, role& r, int k) {
  if (units_agree(c.u(r), T())) return true;
  units_numbered(LEVEL_ERROR, MSG_NEEDS_TIME, k, units_function_name(c.model, c.function));
  c.print(r);
  return false;
}

bool dimensionless_argument(structure_check& c, role& r, int k) {
  return require_dimensionless_argument(c.u(r), c.model, r.node, k, c.function) != nullptr;
}

// Rates of return, profile releases, even releases and discounted sums.
const units_value* own_rules(structure_check& c, std::vector<role>& a) {
  // Numbers are 1-based and unchecked; call_structure makes sure of four or five arguments first.
  // Returning a reference keeps units, once found, in the vector.
  auto A = [&](int k) -> role& { return a[size_t(k - 1)]; };
  switch (c.opcode) {
    case 159: {
      if (!time_argument(c, A(4), 4)) return nullptr;
      // With argument 1 in dollars per month, argument 3 must be in dollars; the result is
      // argument 2 per time unit.
      if (!units_agree(units_multiply(c.u(A(1)), T()), c.u(A(3)))) {
        units_numbered(LEVEL_ERROR, 1766);
        c.print(A(3));
        c.print(A(1));
        return nullptr;
      }
      return units_divide(c.u(A(2)), T());
    }
    case 160: {
      if (!time_argument(c, A(5), 5) || !time_argument(c, A(4), 4) || !dimensionless_argument(c, A(2), 2))
        return nullptr;
      if (!units_agree(units_multiply(c.u(A(1)), T()), c.u(A(3)))) {
        units_numbered(LEVEL_ERROR, 1766);
        c.print(A(3));
        c.print(A(1));
      }
      return c.u(A(1));
    }
    case 161: {
      if (!time_argument(c, A(2), 2) || !c.u(A(3))) return nullptr;
      if (!units_agree(c.u(A(1)), c.u(A(4)))) {
        units_numbered(LEVEL_ERROR, 1767);
        c.print(A(1));
        c.print(A(4));
        return nullptr;
      }
      return c.u(A(1));
    }
    default: {  // 162
      if (!dimensionless_argument(c, A(5), 5) || !time_argument(c, A(4), 4)) return nullptr;
      // Argument 3 in widgets asks for widgets per month in argument 2; the result is argument 1
      // times the time unit.
      if (!units_agree(c.u(A(2)), units_divide(c.u(A(3)), T()))) {
        units_numbered(LEVEL_ERROR, 1765);
        c.print(A(2));
        c.print(A(3));
        return nullptr;
      }
      return units_multiply(c.u(A(1)), T());
    }
  }
}

void assign(std::vector<role>& a, role& r, size_t k) {
  // A number past the end leaves the role absent. Only the node is copied, so units already found
  // for the argument are not carried over.
  if (k >= 1 && k <= a.size()) r.node = a[k - 1].node;
}

const units_value* call_structure(structure_check& c, const expr_node* call) {
  c.function = node_symbol(call);
  if (!model_valid_index(c.model, c.function)) {
    units_message(LEVEL_INTERNAL, "In check_structure_units without a function");
    return nullptr;
  }
  const uint32_t* record = var_record(c.model, c.function);
  c.opcode = record[VR_SLOT];
  // Summed in 64 bits so two large counts cannot wrap round. The count must match exactly, whereas
  // function_check drops extra arguments.
  const uint64_t expected = uint64_t{record[VR_RANGE]} + record[VR_WORD_11];
  std::vector<const expr_node*> nodes = units_call_arguments(units_operand2(call));
  if (nodes.size() != expected) {
    units_numbered(LEVEL_ERROR, MSG_WRONG_COUNT);
    return nullptr;
  }
  std::vector<role> a(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) a[i].node = nodes[i];
  if (c.opcode >= 159 && c.opcode <= 162) {
    // own_rules reads up to argument 4 for opcodes 159 and 161 and up to argument 5 for the
    // others, without a bounds test of its own.
    if (a.size() < (c.opcode == 159 || c.opcode == 161 ? 4u : 5u)) {
      units_numbered(LEVEL_ERROR, MSG_WRONG_COUNT);
      return nullptr;
    }
    return own_rules(c, a);
  }
  switch (c.opcode) {
    case 130:
      assign(a, c.in, 1), assign(a, c.dt, 2), assign(a, c.init, 3), assign(a, c.out, 4);
      break;
    case 133:
      // Arguments given no role, such as the third here, are neither evaluated nor checked.
      assign(a, c.in, 1), assign(a, c.in2, 2), assign(a, c.level, 4), assign(a, c.dt, 5);
      break;
    case 134:
      assign(a, c.in, 1), assign(a, c.in2, 2), assign(a, c.pair_a, 3), assign(a, c.x, 4);
      assign(a, c.level, 7), assign(a, c.pair_b, 8), assign(a, c.dt, 9);
      break;
    case 136:
      assign(a, c.in, 2), assign(a, c.dt, 3), assign(a, c.init, 4), assign(a, c.x, 5);
      break;
    case 154:
      assign(a, c.in, 1), assign(a, c.dt, 2), assign(a, c.rate, 3), assign(a, c.level, 5);
      break;
    case 157:
      assign(a, c.in, 1), assign(a, c.level, 2), assign(a, c.dt, 3), assign(a, c.dt2, 5);
      break;
    default:
      assign(a, c.in, 1), assign(a, c.dt, 2), assign(a, c.init, 3);
      break;
  }
  if ((c.opcode == 135 || c.opcode == 145) && a.size() >= 4 && !units_is_dimensionless(c.u(a[3]))) {
    // Setting the failure here silences the later messages of general_steps, though its result is
    // still worked out.
    c.fail(MSG_ORDER);
    c.print(a[3]);
  }
  return general_steps(c);
}

}  // namespace

const units_value* check_structure_units(model_db model, const expr_node* node) {
  if (!node) return nullptr;
  structure_check c;
  c.model = model;
  uint16_t code = node_code(node);
  if (code == NC_CALL_159 || code == NC_CALL_160) return call_structure(c, node);
  const expr_node* first = units_operand1(node);
  const expr_node* second = units_operand2(node);
  c.in.node = units_operand1(first);
  // Operands are nested in pairs: a fixed delay keeps the time and the initial value in the second
  // pair, while the other nodes keep the time beside the input.
  if (code == NC_DELAY_FIXED) {
    c.dt.node = units_operand1(second);
    c.init.node = units_operand2(second);
  } else {
    c.dt.node = units_operand2(first);
    c.init.node = units_operand1(second);
    if (code == NC_DELAY_MATERIAL) c.out.node = units_operand2(second);
  }
  if (!c.in.node) {
    // general_steps would return null for a missing input without saying why.
    units_numbered(LEVEL_ERROR, MSG_WRONG_COUNT);
    return nullptr;
  }
  return general_steps(c);
}
