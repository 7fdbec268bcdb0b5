// The causes of a variable as its equations name them, with the sign and
// delay marks the sketch's arrows are checked against.
#include <algorithm>
#include <cstring>

#include "engine/foundation/expr.h"
#include "engine/windows/sketch_view.h"

namespace {

// Gathers the distinct variables named in a variable's equations, marks each with a sign bit (1)
// and a delay bit (2), and sorts them by name. collect_causes follows the chain of equation
// records and hands each to walk, which goes along sibling nodes while walk_node goes down to
// their children; references end in add_cause. causes and flags are parallel arrays with the
// variable itself at entry 0, so a change to one must be made to the other and entry 0 must stay
// first.
constexpr uint16_t CODE_NEGATE = 4;
constexpr uint16_t CODE_INITIAL_ROOT = 22;
constexpr uint16_t CODE_SUBTRACT = 36;
constexpr uint16_t CODE_REFERENCE = 149;
constexpr uint16_t CODE_MARKED_REFERENCE = 150;
constexpr uint16_t CODE_FIRST_SKIPPED = 165;
constexpr int MAX_WALK_DEPTH = 200;

bool usable_cause(model_db model, int32_t v) {
  return model_valid_index(model, v) && var_kind_of(model, v) <= 30 && var_record(model, v)[VR_NAME] != 0 &&
         (var_flags_of(model, v) & 0x3000) == 0;
}

// The first mention decides the flags: for x - x the entry keeps 0 and the later negative mention
// is dropped. Entry 0 is searched too, so a variable's reference to itself adds nothing.
void add_cause(model_db model, sketch_cause_list* list, int32_t v, uint8_t flags) {
  if (!usable_cause(model, v)) return;
  if (std::find(list->causes.begin(), list->causes.end(), v) != list->causes.end()) return;
  list->causes.push_back(v);
  list->flags.push_back(flags);
}

void walk(model_db model, const expr_span& span, const expr_node* node, int negated, uint8_t* delayed,
          sketch_cause_list* list, int depth);

// One node and what hangs below it (not its siblings).
void walk_node(model_db model, const expr_span& span, const expr_node* node, int negated, uint8_t* delayed,
               sketch_cause_list* list, int depth) {
  uint16_t code = node_code(node);
  if (code >= CODE_FIRST_SKIPPED) return;
  // The mark is shared through the pointer and is not cleared on the way back up: references
  // visited later in the same equation count as delayed too, while those already listed keep their
  // flags.
  if (code == CODE_INITIAL_ROOT) *delayed = 2;
  if (code == CODE_REFERENCE || code == CODE_MARKED_REFERENCE) {
    add_cause(model, list, node_symbol(node), static_cast<uint8_t>((negated & 1) | *delayed));
    return;
  }
  if (code >= NODE_FIRST_OPERAND_CODE) return;
  const expr_node* child = node_first_child_in(span, node);
  if (code == CODE_NEGATE) {
    // The sign is flipped, not set, so a double negation cancels out.
    walk(model, span, child, negated ^ 1, delayed, list, depth + 1);
  } else {
    walk(model, span, child, negated, delayed, list, depth + 1);
  }
}

void walk(model_db model, const expr_span& span, const expr_node* node, int negated, uint8_t* delayed,
          sketch_cause_list* list, int depth) {
  if (depth > MAX_WALK_DEPTH) return;
  for (; node; node = node_next_sibling_in(span, node)) {
    node = skip_passthrough_nodes_in(span, node);
    if (!node) return;
    walk_node(model, span, node, negated, delayed, list, depth);
    if (node_code(node) == CODE_SUBTRACT) {
      // An operator's right operand follows it in the chain: what is
      // subtracted counts with the other sign, and ends the chain.
      walk(model, span, node_next_sibling_in(span, node), negated ^ 1, delayed, list, depth + 1);
      // Returning keeps the loop from going over the right operand again with the unflipped sign.
      // In a - (b - c), b gets sign 1 and c is flipped back to 0.
      return;
    }
  }
}

// Names compared as the sketch sorts them: a leading quote ignored, "_" as
// a blank, letters without case.
int cause_name_compare(const char* a, const char* b) {
  if (*a == '"') ++a;
  if (*b == '"') ++b;
  for (;; ++a, ++b) {
    // Read as unsigned, bytes above 127 sort after the ASCII characters, not before them.
    int ca = *a == '_' ? ' ' : static_cast<unsigned char>(*a);
    int cb = *b == '_' ? ' ' : static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca -= 32;
    if (cb >= 'a' && cb <= 'z') cb -= 32;
    if (ca != cb || !ca) return ca - cb;
  }
}

}  // namespace

int collect_causes(model_db model, int32_t variable, sketch_cause_list* list, bool drop_delayed) {
  list->causes.assign(1, variable);
  list->flags.assign(1, 0);
  if (!model_valid_index(model, variable)) return 0;
  constexpr uint8_t KIND_NO_CAUSES = 132;
  if (var_kind_of(model, variable) != KIND_NO_CAUSES) {
    uint32_t index = var_record(model, variable)[VR_EQUATION];
    // Index 0 ends the chain; the cap stops records that link back in a circle.
    for (int guard = 0; index && guard < 10000; ++guard) {
      const uint32_t* record = expr_record(model, index);
      if (!record) break;
      expr_span span{record, expr_record_bytes(model, index)};
      uint8_t delayed = 0;
      const expr_node* root = expr_root(record);
      if (expr_node_inside(span, root)) {
        // The left side names the variable itself, which the list skips.
        if (node_code(root) == CODE_INITIAL_ROOT) delayed = 2;
        // The right side goes first: as first mentions win, its marks take precedence over those
        // found below the root.
        walk(model, span, node_next_sibling_in(span, root), 0, &delayed, list, 0);
        walk(model, span, node_first_child_in(span, root), 0, &delayed, list, 0);
      }
      index = expr_next_record(record);
    }
  }
  if (drop_delayed) {
    // Runs from the last entry down to 1, so an erase shifts only entries already visited and
    // entry 0 stays.
    for (size_t i = list->causes.size(); i-- > 1;)
      if (list->flags[i] & 2) {
        list->causes.erase(list->causes.begin() + static_cast<std::ptrdiff_t>(i));
        list->flags.erase(list->flags.begin() + static_cast<std::ptrdiff_t>(i));
      }
  }
  // Sorted by name, the flags moving with their entries.
  std::vector<size_t> order(list->causes.size() - 1);
  for (size_t i = 0; i < order.size(); ++i) order[i] = i + 1;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return cause_name_compare(var_name(model, list->causes[a]), var_name(model, list->causes[b])) < 0;
  });
  sketch_cause_list sorted;
  sorted.causes.push_back(variable);
  sorted.flags.push_back(0);
  for (size_t i : order) {
    sorted.causes.push_back(list->causes[i]);
    sorted.flags.push_back(list->flags[i]);
  }
  *list = sorted;
  list->matched.assign(list->causes.size(), 0);
  return static_cast<int>(list->causes.size()) - 1;
}
