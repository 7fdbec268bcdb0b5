// The oracle's walk over one equation tree for one element.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/equations/builtins.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/opcodes.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/na_value.h"
#include "tests/support/oracle/oracle.h"

namespace {

// Thrown for a form the oracle does not compute; the caller answers nothing.
struct unknown_form : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The counter is a place in the range and not in its family. For a range made of the family's
// third and fourth elements, counter 0 stands for family position 2.
struct binding {
  int32_t range;
  int32_t counter;  // index in the range's own element list
};

// Holds what is needed to compute one element: the tree, the cells and the loops in force. The
// methods change nothing, so a vector function works on a copy with loops of its own. A form that
// cannot be computed leaves by throwing unknown_form. Model and arena are not owned and must
// outlive the walker.
struct walker {
  model_db model;
  const run_arena& arena;
  expr_span span;
  std::vector<binding> left;  // the left side's ranges for this element
  std::vector<binding> sums;  // the "!" ranges of the vector function being summed

  const expr_node* first(const expr_node* n) const { return n ? node_first_child_in(span, n) : nullptr; }
  // A node's second operand hangs on its own sibling link, not on that of its first child. So
  // second(n) is the right operand of an operator, the argument list of a call and the first
  // subscript of a reference. Both helpers pass null through.
  const expr_node* second(const expr_node* n) const { return n ? node_next_sibling_in(span, n) : nullptr; }

  // Lists nest to the left: 1, 2, 3 is stored as ((1, 2), 3), so the recursion collects the
  // earlier items before the last one is added. A single expression counts as a list of one, and
  // null gives an empty list.
  std::vector<const expr_node*> items(const expr_node* list) const {
    std::vector<const expr_node*> out;
    if (!list) return out;
    if (node_code(list) == NC_LIST || node_code(list) == NC_LIST_49) {
      out = items(first(list));
      if (const expr_node* last = second(list)) out.push_back(last);
      return out;
    }
    out.push_back(list);
    return out;
  }

  // Position in the family of the element a range stands for under the
  // current loops: the same range, else a range of the same family (the
  // loop's own element), else a mapping (elements correspond in order).
  int32_t range_position(int32_t range, const std::vector<binding>& loops) const {
    // The three searches run one after the other over all loops, so an exact match further down
    // the list wins over a family match nearer the top.
    for (const binding& b : loops)
      if (b.range == range) return element_position(model, range_element_at(model, range, b.counter));
    for (const binding& b : loops)
      if (family_head_of(model, b.range) == family_head_of(model, range))
        return element_position(model, range_element_at(model, b.range, b.counter));
    // Here the loop's counter is applied to the referenced range: with the loop at its second
    // element, the second element of `range` is taken. Equal element counts are the only
    // condition.
    for (const binding& b : loops)
      if (range_element_count(model, b.range) == range_element_count(model, range))
        return element_position(model, range_element_at(model, range, b.counter));
    throw unknown_form("a range no loop carries");
  }

  // The element offset of a subscripted reference in its variable's storage.
  uint32_t element_offset(const expr_node* reference) const {
    if (!reference || node_code(reference) != NC_SUBSCRIPTED) return 0;
    subscript_descriptor d;
    if (!read_subscript_descriptor(model, variable_descriptor(model, node_symbol(reference)), &d))
      throw unknown_form("descriptor");
    uint32_t offset = 0, i = 0;
    // Adds up position times stride. With strides 3 and 1, positions 1 and 2 give 1 * 3 + 2 = 5.
    // bind_left_side undoes the same sum, so the two must agree on the strides.
    for (const expr_node* s = second(reference); s; s = second(s), ++i) {
      int32_t symbol = node_symbol(s), position = 0;
      // A "!" range follows the loops of the vector function and a plain range follows the left
      // side, so the same range can stand for two different elements within one reference.
      if (node_code(s) == NC_WHOLE_RANGE)
        position = range_position(symbol, sums);
      else if (is_subscript_range(model, symbol))
        position = range_position(symbol, left);
      else
        position = element_position(model, symbol);
      // A negative position counts as 0, and subscripts beyond the variable's dimensions add
      // nothing.
      offset += static_cast<uint32_t>(position < 0 ? 0 : position) * (i < d.dimensions ? d.strides[i] : 0);
    }
    return offset;
  }

  float cell(uint32_t at) const { return arena.cells()[at]; }

  lookup_record* lookup_of(const expr_node* table) const {
    int32_t symbol = table ? node_symbol(table) : 0;
    if (!table || !model_valid_index(model, symbol) || var_kind_of(model, symbol) != KIND_LOOKUP)
      throw unknown_form("lookup");
    // The slot of a lookup counts lookup records and not value cells, hence the step of
    // LOOKUP_RECORD_WORDS words.
    uint32_t index = var_record(model, symbol)[VR_SLOT] + element_offset(table);
    return reinterpret_cast<lookup_record*>(arena.words + arena.lookup_records + index * LOOKUP_RECORD_WORDS);
  }

  float lookup_call(const expr_node* input, const expr_node* table) const {
    float x = value(input);
    return float(lookup_interpolate(lookup_of(table), x));
  }

  float reference(const expr_node* n) const {
    int32_t symbol = node_symbol(n);
    if (!model_valid_index(model, symbol)) throw unknown_form("symbol");
    switch (var_kind_of(model, symbol)) {
      // As a number, an element is its place in the family counted from 1, so the first one gives
      // 1. A range gives the number of the element the left side is at.
      case KIND_ELEMENT: return static_cast<float>(element_position(model, symbol) + 1);
      case KIND_RANGE: return static_cast<float>(1 + range_position(symbol, left));
      case KIND_LOOKUP: case KIND_TEXT: case KIND_TEST_INPUT: throw unknown_form("reference kind");
      default: break;
    }
    // Other variables are read from their cells and never worked out again, so they must have been
    // computed before the oracle is asked.
    return cell(arena.value_vector + var_record(model, symbol)[VR_SLOT] + element_offset(n));
  }

  // The comparison is made in double and includes both limits. A NaN is not near zero, so the
  // division goes ahead with it.
  static bool near_zero(float d) { return double(d) >= -1e-6 && double(d) <= 1e-6; }

  float call(const expr_node* n) const {
    int32_t symbol = node_symbol(n);
    if (!model_valid_index(model, symbol)) throw unknown_form("function");
    // For a function, the slot holds its operation code instead of a place in the value cells.
    uint32_t operation = var_record(model, symbol)[VR_SLOT];
    std::vector<const expr_node*> a = items(second(n));
    // Evaluates an argument on demand, for the forms below that must not read all of theirs.
    auto arg = [&](size_t i) {
      if (i >= a.size()) throw unknown_form("missing argument");
      return value(a[i]);
    };
    switch (operation) {
      // Just the branch that is taken gets evaluated, so a form the oracle does not know in the
      // other branch does no harm. A NaN condition is not equal to 0 and takes the first branch.
      case OP_IF: return arg(0) == 0 ? arg(2) : arg(1);
      case OP_DIV_GUARD: {  // XIDZ: the alternative where the divisor is about 0
        float divisor = arg(1);
        return near_zero(divisor) ? arg(2) : arg(0) / divisor;
      }
      case OP_DIV_OR_ZERO: {  // ZIDZ
        float divisor = arg(1);
        return near_zero(divisor) ? 0.0f : arg(0) / divisor;
      }
      default: break;
    }
    // The remaining built-ins read every argument, in order, before computing.
    std::vector<float> v;
    for (size_t i = 0; i < a.size(); ++i) v.push_back(value(a[i]));
    // Checked before the values are indexed, so a call with too few arguments gives no answer
    // instead of reading past the vector.
    auto need = [&](size_t count) {
      if (v.size() < count) throw unknown_form("missing argument");
    };
    switch (operation) {
      // The order of the comparison matters for identical bits: on a tie, or when either value is
      // NaN, the first argument is returned. 0 and -0 are such a tie.
      case OP_MIN: need(2); return v[1] < v[0] ? v[1] : v[0];
      case OP_MAX: need(2); return v[1] > v[0] ? v[1] : v[0];
      case OP_ABS: need(1); return std::fabs(v[0]);
      // Rounds towards zero, so -2.7 gives -2. Values beyond two thousand million in either
      // direction give the NA value.
      case OP_INT: need(1); return (v[0] > 2e9f || v[0] < -2e9f) ? na_value() : std::trunc(v[0]);
      // This and the functions below work in double and round to float once, at the end.
      case OP_EXP: need(1); return float(std::exp(double(v[0])));
      case OP_LN: need(1); return float(std::log(double(v[0])));
      case OP_SQRT: need(1); return float(std::sqrt(double(v[0])));
      case OP_POW: case OP_POWER: need(2); return float(power_value(v[0], v[1]));
      case OP_MODULO: need(2); return float(modulo_value(v[0], v[1]));
      case OP_STEP: need(2); return float(step_value(v[0], v[1]));
      case OP_PULSE: need(2); return float(pulse_value(v[0], v[1]));
      case OP_RAMP: need(3); return float(ramp_value(v[0], v[1], v[2]));
      case OP_PULSE_TRAIN: need(4); return float(pulse_train_value(v[0], v[1], v[2], v[3]));
      default: throw unknown_form("built-in");
    }
  }

  // Gathers the "!" ranges in the order they first appear, each once, so a range used twice in the
  // argument makes one loop. The order decides which loop runs fastest. The code test keeps the
  // recursion from following the child of an operand node.
  void collect_sum_ranges(const expr_node* n, std::vector<int32_t>& ranges) const {
    for (; n; n = second(n)) {
      if (node_code(n) == NC_WHOLE_RANGE) {
        bool known = false;
        for (int32_t r : ranges) known = known || r == node_symbol(n);
        if (!known) ranges.push_back(node_symbol(n));
      }
      if (node_code(n) < NODE_FIRST_OPERAND_CODE) collect_sum_ranges(first(n), ranges);
    }
  }

  // SUM, PROD, VMIN, VMAX: the argument for every combination of the "!"
  // ranges, the last range fastest, accumulated in double.
  float vector_call(const expr_node* n) const {
    if (node_code(n) != NC_VECTOR_CALL) throw unknown_form("vector call");
    const char* name = var_name(model, node_symbol(n));
    // The place in this table is also the VK_ value tested below, so the names have to stay in the
    // order of those constants.
    static const char* const names[] = {"SUM", "PROD", "VMIN", "VMAX"};
    int kind = -1;
    for (int k = 0; k < 4; ++k)
      if (name && std::strcmp(name, names[k]) == 0) kind = k;
    // A vector function inside another one is refused, because its loops would mix with those
    // already running.
    if (kind < 0 || sums.size()) throw unknown_form("vector function");
    std::vector<int32_t> ranges;
    collect_sum_ranges(second(n), ranges);
    // The copy keeps the left side's bindings and gets loops of its own, all starting at counter
    // 0.
    walker inner = *this;
    for (int32_t r : ranges) inner.sums.push_back(binding{r, 0});
    // The starting values leave the first result unchanged: 0 for a sum, 1 for a product, and the
    // largest float or its negative for the minimum and the maximum.
    double acc = kind == VK_PRODUCT ? 1.0 : kind == VK_MIN ? double(FLT_MAX) : kind == VK_MAX ? -double(FLT_MAX) : 0.0;
    for (;;) {
      // Each term is rounded to float before it is added in double. An argument without "!" ranges
      // is evaluated once.
      double v = inner.value(second(n));
      switch (kind) {
        case VK_SUM: acc += v; break;
        case VK_PRODUCT: acc *= v; break;
        // A NaN fails this comparison and the one below, so it never replaces the running minimum
        // or maximum.
        case VK_MIN: if (v < acc) acc = v; break;
        default: if (v > acc) acc = v; break;
      }
      int i = static_cast<int>(inner.sums.size()) - 1;
      // Steps the counters like an odometer: with ranges of 2 and 3 elements they go 0 0, 0 1, 0
      // 2, 1 0, 1 1, 1 2. When the first counter wraps as well, i reaches -1 and the loop ends.
      for (; i >= 0; --i) {
        if (++inner.sums[i].counter < range_element_count(model, inner.sums[i].range)) break;
        inner.sums[i].counter = 0;
      }
      if (i < 0) break;
    }
    return float(acc);
  }

  // Returns float at every level of the tree, so intermediate results are rounded step by step.
  // Keeping them in double would change the last bits of the answer.
  float value(const expr_node* n) const {
    if (!n) throw unknown_form("missing node");
    switch (node_code(n)) {
      case NC_NUMBER: return node_number(n);
      case NC_PAREN: return value(first(n));
      case NC_NEGATE: return -value(first(n));
      case NC_NOT: return value(first(n)) == 0 ? 1.0f : 0.0f;
      // The result is one of the operands and not 1 or 0: 3 and 5 give 5. When the first is 0, the
      // second is not evaluated.
      case NC_AND: {  // the first value when it is 0, else the second
        float a = value(first(n));
        return a == 0 ? a : value(second(n));
      }
      case NC_OR: {
        float a = value(first(n));
        return a != 0 ? a : value(second(n));
      }
      // The two lookup forms store their operands the other way round: here the table comes first,
      // in the next one the input.
      case NC_LOOKUP_CALL: return lookup_call(second(n), first(n));
      case NC_WITH_LOOKUP: return lookup_call(first(n), second(n));
      case NC_CALL_143: return call(n);
      case NC_VECTOR_CALL: return vector_call(n);
      case NC_REFERENCE: case NC_SUBSCRIPTED: return reference(n);
      case NC_ELMCOUNT: return static_cast<float>(range_element_count(model, node_symbol(n)));
      default: break;
    }
    uint16_t code = node_code(n);
    // Lets through only the codes handled below. Without this check an unknown code would reach
    // the last default and be computed as >=.
    switch (code) {
      case NC_ADD: case NC_SUBTRACT: case NC_MULTIPLY: case NC_DIVIDE: case NC_POWER: case NC_EQUAL:
      case NC_NOT_EQUAL: case NC_LESS: case NC_LESS_2: case NC_LESS_EQUAL: case NC_LESS_EQUAL_2: case NC_GREATER:
      case NC_GREATER_2: case NC_GREATER_EQUAL: case NC_GREATER_EQUAL_2: break;
      default: throw unknown_form("node code");
    }
    // The operands are taken in separate statements to fix their order, left before right.
    float a = value(first(n));
    float b = value(second(n));
    switch (code) {
      case NC_ADD: return a + b;
      case NC_SUBTRACT: return a - b;
      case NC_MULTIPLY: return a * b;
      case NC_DIVIDE: return a / b;
      case NC_POWER: return float(power_value(a, b));
      case NC_EQUAL: return a == b ? 1.0f : 0.0f;
      // Written as the reverse of equality, so a NaN on either side gives 1 here and 0 in the
      // other comparisons.
      case NC_NOT_EQUAL: return a == b ? 0.0f : 1.0f;
      case NC_LESS: case NC_LESS_2: return a < b ? 1.0f : 0.0f;
      case NC_LESS_EQUAL: case NC_LESS_EQUAL_2: return a <= b ? 1.0f : 0.0f;
      case NC_GREATER: case NC_GREATER_2: return a > b ? 1.0f : 0.0f;
      default: return a >= b ? 1.0f : 0.0f;
    }
  }
};

// The left side's ranges bound to the counters that name `element`; false
// when the left side does not cover it.
bool bind_left_side(model_db model, int32_t variable, const equation_view& eq, uint32_t element,
                    std::vector<binding>& out) {
  const expr_node* left = eq.left;
  // With an EXCEPT clause the actual left side is the first child. Whether the element is excepted
  // is not tested here; the caller asks covers() first.
  if (left && node_code(left) == NC_EXCEPT) left = node_first_child_in(eq.span, left);
  subscript_descriptor d;
  if (!left || !read_subscript_descriptor(model, variable_descriptor(model, variable), &d)) return false;
  // Without subscripts there is a single element, number 0.
  if (node_code(left) != NC_SUBSCRIPTED) return element == 0;
  uint32_t rest = element, i = 0;
  for (const expr_node* s = node_next_sibling_in(eq.span, left); s; s = node_next_sibling_in(eq.span, s), ++i) {
    if (i >= d.dimensions) return false;
    // Takes the flat index apart by the strides: element 5 with strides 3 and 1 gives position 1,
    // rest 2, and then position 2.
    int32_t position = static_cast<int32_t>(rest / d.strides[i]);
    rest %= d.strides[i];
    int32_t symbol = node_symbol(s);
    if (!is_subscript_range(model, symbol)) {
      // A fixed element on the left covers its own position alone and needs no binding, since
      // nothing loops over it.
      if (element_position(model, symbol) != position) return false;
      continue;
    }
    int32_t found = -1;
    // Turns the family position back into a counter of this range. A range that lacks the element
    // leaves found at -1, and the equation does not apply. `out` may then already hold earlier
    // bindings, so the caller must drop it.
    for (int32_t c = 0; c < range_element_count(model, symbol) && found < 0; ++c)
      if (element_position(model, range_element_at(model, symbol, c)) == position) found = c;
    if (found < 0) return false;
    out.push_back(binding{symbol, found});
  }
  return true;
}

// Asks the engine's own walk over the covered elements. The walk has no early end, so the result
// is gathered over all of them.
bool covers(model_db model, int32_t variable, const equation_view& eq, uint32_t element) {
  bool covered = false;
  for_each_covered_element(model, variable, eq, true, [&](uint32_t flat) { covered = covered || flat == element; });
  return covered;
}

}  // namespace

std::optional<float> oracle_evaluate(model_db model, int32_t variable, uint32_t element, const run_arena& arena,
                                     oracle_part part) {
  for (const equation_view& eq : variable_equations(model, variable)) {
    if (!eq.left || !eq.right || !covers(model, variable, eq, element)) continue;
    // A new walker for each equation starts without bindings, so nothing is left over from one
    // that did not fit.
    walker w{model, arena, eq.span, {}, {}};
    if (!bind_left_side(model, variable, eq, element, w.left)) continue;
    try {
      const expr_node* expression = eq.right;
      // A level's tree has INTEG on its right side, with the rate as first operand and the initial
      // value as second. The part asked for picks one of them, and for other equations an initial
      // part gives no answer.
      if (eq.code == NC_LEVEL_ROOT) {
        if (node_code(eq.right) != NC_INTEG) return std::nullopt;
        expression = part == oracle_part::initial ? w.second(eq.right) : w.first(eq.right);
      } else if (part == oracle_part::initial) {
        return std::nullopt;
      }
      if (node_code(expression) == NC_LIST || node_code(expression) == NC_LIST_49) {
        // A list of numbers gives the covered elements their values in order.
        uint32_t index = 0, at = 0;
        // Finds the element's place among the covered ones, which need not be its flat index: when
        // an equation covers elements 2, 3 and 4 with the list 10, 20, 30, element 3 is at place 1
        // and gets 20.
        for_each_covered_element(model, variable, eq, true, [&](uint32_t flat) {
          if (flat == element) at = index;
          ++index;
        });
        std::vector<const expr_node*> values = w.items(expression);
        // A list shorter than the covered elements gives no answer for those past its end.
        if (at >= values.size()) return std::nullopt;
        return w.value(values[at]);
      }
      return w.value(expression);
    } catch (const unknown_form&) {
      // No later equation is tried after an unknown form. Other exceptions are not caught and
      // reach the caller.
      return std::nullopt;
    }
  }
  return std::nullopt;
}
