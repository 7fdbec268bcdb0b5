// Element kinds: the kind of the equation that computes each element goes
// into the slot kind array; elements that two equations define, and
// references to elements that none defines, are reported.
#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_except.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

// Each slot of a variable gets the kind of the equation that computes it, written to the model's
// slot_kinds. For subscripted variables, assign_variable_kinds marks the covered elements in a
// byte map, which shows elements defined twice and elements left out. If any are left out, the
// same map goes to check_undefined_element_refs, which searches the variable's own equations and
// those of its users. Errors clear CF_CLASSIFIED on the variable. First slots must be assigned and
// slot_kinds sized before this runs. The EXCEPT helpers at the end also serve the filling of
// constant tables.
constexpr int MSG_SCALAR_TWICE = 507;
constexpr int MSG_ELEMENT_TWICE = 508;
constexpr int MSG_ELEMENT_UNDEFINED = 509;
constexpr int MSG_MORE_UNDEFINED = 510;
// The limit holds for each reference separately, not for the variable as a whole.
constexpr int UNDEFINED_REPORTS_PER_REFERENCE = 12;

bool element_kind_variable(uint8_t kind) {
  switch (kind) {
    case KIND_CONSTANT: case KIND_CONSTANT_EQ: case KIND_AUXILIARY: case KIND_LEVEL: case KIND_LOOKUP:
    case KIND_DATA: case KIND_INITIAL: case KIND_TIME_BASE:
      return true;
    default:
      return false;
  }
}

// Other root codes have the same number as the kind they compute, so the default only narrows the
// type.
uint8_t equation_element_kind(uint16_t root) {
  switch (root) {
    case NC_REINITIAL_ROOT: return KIND_INITIAL;
    case NC_AUXILIARY_ROOT_65: case NC_SAMPLED_LEVEL_ROOT: return KIND_AUXILIARY;
    case NC_GAME_ROOT: return KIND_GAME;
    default: return static_cast<uint8_t>(root);
  }
}

// Just the equations with these roots have their right sides searched for undefined elements.
bool checked_root(uint16_t root) {
  switch (root) {
    case 17: case 8: case 70: case 65: case 87: case 22: case 74: case 12: case 15:
      return true;
    default:
      return false;
  }
}

void put_slot_kind(model_db model, uint32_t slot, uint8_t kind) {
  std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  // A slot beyond the array is ignored without a message.
  if (slot < kinds.size()) kinds[slot] = kind;
}

// Every subscripted reference (150) to `target` in the tree from `node`.
void check_reference_elements(model_db model, const expr_span& span, const expr_node* node, int32_t target,
                              const std::vector<uint8_t>& covered, int depth) {
  if (depth > 4096) return;
  for (; node; node = node_next_sibling_in(span, node)) {
    uint16_t code = node_code(node);
    if (code == NC_SUBSCRIPTED && node_symbol(node) == target) {
      int32_t symbols[8];
      int32_t count = collect_subscripts(model, span, node, symbols, nullptr, false);
      element_loop loop;
      // A reference whose subscripts cannot be collected or looped over is passed by, and the walk
      // goes on with its siblings.
      if (count <= 0 || !element_loop_start(model, count, symbols, &loop)) continue;
      uint32_t descriptor = variable_descriptor(model, target);
      int reported = 0;
      // A range in the reference stands for all its elements, so x[R] tests each element of R
      // against the map.
      do {
        int64_t flat = element_loop_flat(model, loop, descriptor);
        if (flat < 0 || static_cast<size_t>(flat) >= covered.size() || covered[static_cast<size_t>(flat)]) continue;
        // Tested before reporting: twelve elements get an error of their own, and a thirteenth
        // brings the closing line and ends the loop.
        if (reported == UNDEFINED_REPORTS_PER_REFERENCE) {
          report_numbered(LEVEL_CONTINUATION, MSG_MORE_UNDEFINED, subscript_symbol_name(model, target));
          break;
        }
        report_numbered(LEVEL_ERROR, MSG_ELEMENT_UNDEFINED, element_name(model, target, static_cast<int32_t>(flat)));
        // The mark is taken from the variable that lacks the element, not from the one that refers
        // to it.
        var_flags_of(model, target) &= static_cast<uint16_t>(~CF_CLASSIFIED);
        ++reported;
      } while (element_loop_next(&loop));
      continue;
    }
    if (code < NODE_FIRST_OPERAND_CODE)
      if (const expr_node* child = node_first_child_in(span, node))
        check_reference_elements(model, span, child, target, covered, depth + 1);
  }
}

void check_undefined_element_refs(model_db model, int32_t v, const std::vector<uint8_t>& covered) {
  std::vector<int32_t> users = variable_users(model, v);
  // The variable goes in front of its users, so index 0 below means its own equations.
  users.insert(users.begin(), v);
  for (size_t i = 0; i < users.size(); ++i) {
    for (const equation_view& eq : variable_equations(model, users[i])) {
      if (!checked_root(eq.code) || (i == 0 && eq.code == NC_ASSIGN_ONCE_ROOT)) continue;
      // The right side only: the left side names the variable being defined.
      check_reference_elements(model, eq.span, eq.right, v, covered, 0);
    }
  }
}

void assign_variable_kinds(model_db model, int32_t v) {
  uint8_t kind = var_kind_of(model, v);
  // The scalar descriptor is written into the record itself, so later readers of the raw word no
  // longer find 0.
  if (var_record(model, v)[VR_DESCRIPTOR] == 0) var_record(model, v)[VR_DESCRIPTOR] = SCALAR_DESCRIPTOR;
  uint32_t first = var_record(model, v)[VR_SLOT];
  uint32_t count = variable_element_count(model, v);
  // Lookups go through the same checks for double and missing definitions, but no slot kinds are
  // written for them.
  bool lookup = kind == KIND_LOOKUP;
  equation_list eqs = variable_equations(model, v);
  // With no equation to take a kind from, every element gets the variable's own kind, and coverage
  // is not checked.
  if (eqs.empty() || eqs[0].code == NC_FUNCTION_OF_ROOT) {
    if (!lookup)
      for (uint32_t i = 0; i < count; ++i) put_slot_kind(model, first + i, kind);
    return;
  }
  subscript_descriptor d;
  // A descriptor that cannot be read is treated as a scalar.
  bool scalar = !read_subscript_descriptor(model, variable_descriptor(model, v), &d) || d.dimensions == 0;
  if (scalar) {
    // A scalar has room for one equation. With more, the slot kind stays unwritten and all the
    // equations are logged.
    if (eqs.size() > 1) {
      report_numbered(LEVEL_ERROR, MSG_SCALAR_TWICE, subscript_symbol_name(model, v));
      var_flags_of(model, v) &= static_cast<uint16_t>(~CF_CLASSIFIED);
      log_variable_equations(model, v);
      return;
    }
    if (lookup) return;
    uint8_t slot_kind = kind;
    // A data variable's slot takes the root code of its equation directly, without the mapping of
    // equation_element_kind.
    if (kind == KIND_DATA) slot_kind = static_cast<uint8_t>(eqs[0].code);
    else if (kind == KIND_AUXILIARY && eqs[0].code == NC_GAME_ROOT) slot_kind = KIND_GAME;
    put_slot_kind(model, first, slot_kind);
    return;
  }
  std::vector<uint8_t> covered(count, 0);
  bool twice = false;
  for (const equation_view& eq : eqs) {
    uint8_t element_kind = equation_element_kind(eq.code);
    // EXCEPT lists are honoured, so an element left to another equation is not counted twice. With
    // R of a, b, c, an equation for x[R] except b covers elements 0 and 2, and one for x[b] covers
    // 1.
    for_each_covered_element(model, v, eq, true, [&](uint32_t flat) {
      // The first equation to cover an element keeps its kind. Each repeat is reported, but the
      // equations are logged once, after the loop.
      if (covered[flat]) {
        report_numbered(LEVEL_ERROR, MSG_ELEMENT_TWICE, element_name(model, v, static_cast<int32_t>(flat)));
        twice = true;
        return;
      }
      covered[flat] = 1;
      if (!lookup) put_slot_kind(model, first + flat, element_kind);
    });
  }
  if (twice) {
    var_flags_of(model, v) &= static_cast<uint16_t>(~CF_CLASSIFIED);
    log_variable_equations(model, v);
  }
  // One gap is enough: the search it starts tests every reference against the whole map, so the
  // loop ends there.
  for (uint8_t c : covered)
    if (!c) {
      var_flags_of(model, v) |= CF_MIXED_ELEMENTS;
      check_undefined_element_refs(model, v, covered);
      break;
    }
}

}  // namespace

void assign_element_kinds(model_db model) {
  for_each_variable(model, [&](int32_t v) {
    if (element_kind_variable(var_kind_of(model, v))) assign_variable_kinds(model, v);
  });
}

// Gives one descriptor for each EXCEPT list on the left side, and an empty result when there is
// none. Callers take an empty result to mean that nothing is excepted.
std::vector<uint32_t> equation_except_masks(model_db model, const expr_span& span, const expr_node* left,
                                            uint32_t descriptor) {
  std::vector<uint32_t> masks;
  if (!left || node_code(left) != NC_EXCEPT) return masks;
  subscript_descriptor d;
  if (!read_subscript_descriptor(model, descriptor, &d)) return masks;
  for (const expr_node* list : except_lists(span, left)) {
    std::vector<int32_t> symbols;
    // A list must name one symbol for each dimension of the variable; any other is left out and
    // excepts nothing.
    if (!except_list_symbols(model, span, list, &symbols) || static_cast<int32_t>(symbols.size()) != d.dimensions)
      continue;
    uint32_t mask = find_subscript_descriptor(model, d.dimensions, symbols.data(), descriptor);
    // A zero means no descriptor was found, so there is no mask to test elements against.
    if (mask) masks.push_back(mask);
  }
  return masks;
}

// An element is excepted as soon as one of the lists names it.
bool element_in_except_list(model_db model, const std::vector<uint32_t>& masks, uint32_t flat) {
  for (uint32_t mask : masks)
    if (mask_names_element(model, mask, flat)) return true;
  return false;
}
