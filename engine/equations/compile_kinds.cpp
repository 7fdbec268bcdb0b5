// Kinds from equations: every variable's kind follows from the roots of its
// equations; combinations that cannot be computed together are refused.
#include "engine/equations/compile_internal.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

// Derives each variable's kind from the root codes of its equations, taken in chain order, and
// stores it in the variable's record. classify_variables picks the variables and classify_variable
// folds the kinds of their equations into one, with range definitions judged on the way. Conflicts
// are reported as numbered errors, not returned to the caller. CF_CLASSIFIED is the shared state:
// a variable that carries it is skipped until something clears the flag.
constexpr int MSG_LEVEL_MIXED = 484;
constexpr int MSG_NO_COMPLETE_EQUATION = 485;
constexpr int MSG_RANGE_TWICE = 486;
constexpr int MSG_KINDS_MIXED = 487;

// Asked only about two different kinds, so an exclusive kind refuses each partner here while
// several equations of that one kind still pass.
bool cannot_combine(uint8_t a, uint8_t b) {
  auto exclusive = [](uint8_t k) { return k == KIND_LOOKUP || k == KIND_CONSTANT_EQ || k == KIND_TEXT; };
  if (exclusive(a) || exclusive(b)) return true;
  auto dynamic = [](uint8_t k) { return k == KIND_AUXILIARY || k == KIND_INITIAL; };
  return (a == KIND_LEVEL && dynamic(b)) || (b == KIND_LEVEL && dynamic(a));
}

// The order of the tests is the precedence: a level wins over what it may join, then an added
// auxiliary or initial gives auxiliary. A constant followed by data becomes data, and data
// followed by a constant stays data through the last return.
uint8_t combined_kind(uint8_t old_kind, uint8_t added) {
  if (old_kind == KIND_LEVEL || added == KIND_LEVEL) return KIND_LEVEL;
  if (added == KIND_AUXILIARY || added == KIND_INITIAL) return KIND_AUXILIARY;
  if ((added == KIND_DATA || added == KIND_ASSIGN_ONCE || added == KIND_DATA_SHEET) && old_kind == KIND_CONSTANT)
    return KIND_DATA;
  if (added == KIND_11) return KIND_11;
  return old_kind;
}

// A range with a second definition: the first one goes when the range was
// marked as redefined, else the definition is an error.
bool take_range_definition(model_db model, int32_t v, int count) {
  // `count` is the number of range definitions met before this one, so the first is accepted
  // outright and a third fails even when the second was allowed.
  if (count == 0) return true;
  uint16_t& flags = var_flags_of(model, v);
  if (count == 1 && (flags & CF_RANGE_REDEFINED)) {
    uint32_t first = var_record(model, v)[VR_EQUATION];
    const uint32_t* record = expr_record(model, first);
    uint32_t second = record ? expr_next_record(record) : 0;
    // Unlink the first record; the equation store keeps its item until the
    // model is saved, which drops unreferenced records.
    var_record(model, v)[VR_EQUATION] = second;
    // The mark pays for one replacement and is used up by it.
    var_flags_of(model, v) &= static_cast<uint16_t>(~CF_RANGE_REDEFINED);
    return true;
  }
  report_numbered(LEVEL_ERROR, MSG_RANGE_TWICE, subscript_symbol_name(model, v));
  log_variable_equations(model, v);
  return false;
}

void classify_variable(model_db model, int32_t v) {
  // Set before the equations are looked at, so a variable refused below is not taken up again by
  // the next classify_variables.
  var_flags_of(model, v) |= CF_CLASSIFIED | CF_CHANGED;
  uint8_t kind = 0;
  bool level_seen = false;
  int range_definitions = 0;
  // Fetched once: take_range_definition may change the head of the chain during the loop, but the
  // views in this list stay as they were.
  equation_list eqs = variable_equations(model, v);
  for (size_t i = 0; i < eqs.size(); ++i) {
    const equation_view& eq = eqs[i];
    const expr_node* root = partial_run_tolerance ? eq.root : eq.raw_root;
    uint16_t code = node_code(root);
    uint8_t added;
    bool stop_after = false;
    if (code == NC_FUNCTION_OF_ROOT || code == NC_IGNORE) {
      if (!partial_run_tolerance) {
        report_numbered(LEVEL_ERROR, MSG_NO_COMPLETE_EQUATION, subscript_symbol_name(model, v));
        log_variable_equations(model, v);
      }
      added = KIND_AUXILIARY;
      stop_after = eq.code == NC_FUNCTION_OF_ROOT;
    } else if (code == NC_REINITIAL_ROOT) {
      added = KIND_INITIAL;
    } else if (code == NC_GAME_ROOT || code == NC_AUXILIARY_ROOT_65) {
      added = KIND_AUXILIARY;
    } else if (code == NC_SAMPLED_LEVEL_ROOT) {
      added = KIND_LEVEL;
      level_seen = true;
    } else if (code == NC_DATA_SHEET_ROOT) {
      model_parts_of(model)->compile.flags |= MF_SPREADSHEET_DATA;
      added = KIND_DATA_SHEET;
    } else if (code == NC_RANGE_DEFINITION || code == NC_RANGE_EQUIVALENCE) {
      // The post-increment hands over the number of earlier definitions and leaves the counter
      // including this one, which the test below relies on.
      if (!take_range_definition(model, v, range_definitions++)) break;
      added = KIND_RANGE;
      if (range_definitions > 1) {
        // The first definition was dropped: this one stands alone.
        kind = KIND_RANGE;
        continue;
      }
    } else {
      if (code == NC_DATA_ROOT && i == 0) var_flags_of(model, v) &= static_cast<uint16_t>(~CF_MIXED_ELEMENTS);
      // The remaining root codes double as kind numbers, so the code itself becomes the kind.
      added = static_cast<uint8_t>(code);
    }
    // Catches only roots that follow a sampled level. An auxiliary root that comes before one is
    // refused by cannot_combine below.
    if (level_seen && code != NC_SAMPLED_LEVEL_ROOT) {
      report_numbered(LEVEL_ERROR, MSG_LEVEL_MIXED, "SAMPLE IF TRUE");
      log_variable_equations(model, v);
    }
    if (i == 0) {
      kind = added;
    } else if (added != kind) {
      if (cannot_combine(kind, added)) {
        report_numbered(LEVEL_ERROR, MSG_KINDS_MIXED);
        log_variable_equations(model, v);
        break;
      }
      var_flags_of(model, v) |= CF_MIXED_ELEMENTS;
      // A constant equation followed by a data equation ends here with CF_MIXED_ELEMENTS set and
      // the kind KIND_DATA.
      kind = combined_kind(kind, added);
    }
    if (stop_after) break;
  }
  // Kind 0 means that no equation supplied one. A variable declared as a lookup is reported but
  // keeps its declared kind.
  if (kind == 0 && reinterpret_cast<uint8_t*>(var_record(model, v))[VR_DECLARED_KIND_BYTE] == KIND_LOOKUP) {
    report_numbered(LEVEL_ERROR, MSG_NO_COMPLETE_EQUATION, subscript_symbol_name(model, v));
    kind = KIND_LOOKUP;
  }
  var_kind_of(model, v) = kind;
}

}  // namespace

void classify_variables(model_db model) {
  // Cleared before the walk because classify_variable only ever turns MF_SPREADSHEET_DATA on.
  model_parts_of(model)->compile.flags &= static_cast<uint8_t>(~(MF_SPREADSHEET_DATA | MF_KEEP_16));
  for_each_variable(model, [&](int32_t v) {
    uint8_t kind = var_kind_of(model, v);
    if ((var_flags_of(model, v) & CF_CLASSIFIED) || kind == 136 || kind == KIND_GROUP || kind == 140) return;
    if (kind >= 135 || kind == KIND_DELETED) return;
    classify_variable(model, v);
  });
}
