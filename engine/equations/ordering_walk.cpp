// The depth-first walk of the ordering: one variable or one element at a
// time, with marks that make every item visited once per phase, the
// handling of a cycle where it closes, and the path lines printed as the
// walk unwinds back to where the cycle began.
#include <exception>
#include <memory>

#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/equations/ordering_steps.h"
#include "engine/equations/render_names.h"
#include "engine/foundation/report.h"

int32_t ordering_phase = 0;
bool ordering_generation = false;
const int32_t* ordering_partial_list = nullptr;
bool ordering_initial_needs = false;
ordering_context ordering;
void (*ordering_item_observer)(model_db model, int32_t variable, int32_t slot) = nullptr;
std::vector<std::vector<int32_t>>* ordering_sets_seen = nullptr;

namespace {

constexpr int MSG_ANCHOR_LOOP = 533;
constexpr int MSG_SIMULTANEOUS_AFTER_OTHER = 534;
constexpr int MSG_SOLVER_AFTER_OTHER = 535;
constexpr int MSG_ORDINARY_AFTER_SIMULTANEOUS = 536;
constexpr int MSG_TWO_SOLVED = 537;
constexpr int MSG_MIXED_LOOP = 538;
constexpr int MSG_CYCLE_ASSIGN = 539;
constexpr int MSG_CYCLE_INITIAL = 540;
constexpr int MSG_CYCLE_RATE = 541;
constexpr int MSG_UNEXPECTED_EQUATION = 542;
constexpr int MSG_ORDERING_FAILED = 532;
constexpr uint16_t SOLVER_CLASS_ABOVE = 11;

// The counts read inline (error_count() reads the same count).
uint32_t errors() { return message_level_counts[LEVEL_ERROR]; }
uint32_t& cycle_count() { return message_level_counts[LEVEL_WARNING]; }
bool counters_moved() { return errors() != ordering.saved_errors || cycle_count() != ordering.saved_cycles; }

bool is_marked(model_db model, int32_t v, int32_t slot, uint16_t bits) {
  if (is_element_item(slot)) return slot_marked(slot, static_cast<uint8_t>(bits));
  return var_flags_of(model, v) & bits;
}
void set_mark(model_db model, int32_t v, int32_t slot, uint16_t bits, bool on) {
  if (is_element_item(slot)) {
    mark_slot(slot, static_cast<uint8_t>(bits), on);
  } else if (on) {
    var_flags_of(model, v) |= bits;
  } else {
    var_flags_of(model, v) &= static_cast<uint16_t>(~bits);
  }
}

bool has_root(model_db model, int32_t v, uint16_t root) {
  for (const equation_view& eq : ordering_equations(model, v))
    if (eq.code == root) return true;
  return false;
}

bool kind_is_ordered(model_db model, int32_t v, uint8_t kind) {
  const int order = ordering_kind_order(v, kind);
  return order == 2 ? has_root(model, v, NC_REINITIAL_ROOT) : order == 1;
}

// 0 no equations, 1 ordinary, 2 SIMULTANEOUS, 3 an external solver; -1 when
// a later equation changes the state (reported).
int simultaneous_state(model_db model, int32_t v) {
  int state = 0;
  for (const equation_view& eq : ordering_equations(model, v)) {
    int s = 1;
    if (eq.code == NC_AUXILIARY_ROOT && eq.right && node_code(eq.right) == NC_SIMULTANEOUS) {
      s = 2;
    } else if (eq.code == NC_AUXILIARY_ROOT_65 && eq.right && node_code(eq.right) >= NODE_FIRST_OPERAND_CODE) {
      int32_t fn = node_symbol(eq.right);
      if (model_valid_index(model, fn)) {
        auto cls = *reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(var_record(model, fn)) +
                                                     VR_CLASS_BYTE);
        if (cls > SOLVER_CLASS_ABOVE) s = 3;
      }
    }
    if (state != 0 && s != state) {
      int msg = s == 2 ? MSG_SIMULTANEOUS_AFTER_OTHER : s == 3 ? MSG_SOLVER_AFTER_OTHER : MSG_ORDINARY_AFTER_SIMULTANEOUS;
      report_numbered(LEVEL_ERROR, msg, var_name(model, v));
      return -1;
    }
    state = s;
  }
  return state;
}

void phase_message(model_db model, int32_t v, int32_t slot) {
  const char* name = ordering_item_name(model, v, slot);
  if (ordering_phase == 2) return;  // no message, and the mark stays set
  int msg = ordering_phase < 0 ? MSG_CYCLE_ASSIGN : ordering_phase == 0 ? MSG_CYCLE_RATE : MSG_CYCLE_INITIAL;
  report_numbered(LEVEL_ERROR, msg, name);
  set_mark(model, v, slot, OF_IN_PROGRESS, false);
}

// A cycle closes at v (it is in progress).
void cycle_closes(model_db model, int32_t v, int32_t slot) {
  bool collecting = !ordering.sim_set.empty();
  if (ordering.sim_anchor) {
    if (v != ordering.sim_anchor) {
      report_numbered(LEVEL_ERROR, MSG_ANCHOR_LOOP, var_name(model, v));
      set_mark(model, v, slot, ordering_done_mark(), true);
    } else {
      ++ordering.sim_depth;
    }
    return;
  }
  if (collecting && in_simultaneous_set(v)) {
    ++ordering.sim_depth;
    return;
  }
  if (is_element_item(slot)) {
    if (collecting) report_numbered(LEVEL_ERROR, MSG_MIXED_LOOP, var_name(model, v));
    phase_message(model, v, slot);
    return;
  }
  int state = simultaneous_state(model, v);
  if (state < 0) {
    set_mark(model, v, ORDER_WHOLE, OF_IN_PROGRESS, false);
    return;
  }
  if (state == 1) {
    if (!collecting) {
      // Possibly only apparent: the callers try the elements one by one.
      ++cycle_count();
      set_mark(model, v, ORDER_WHOLE, ordering_done_mark(), true);
      set_mark(model, v, ORDER_WHOLE, OF_IN_PROGRESS, false);
      return;
    }
    report_numbered(LEVEL_ERROR, MSG_MIXED_LOOP, var_name(model, v));
    phase_message(model, v, ORDER_WHOLE);
    return;
  }
  if (collecting) {
    if (state == 3) {
      report_numbered(LEVEL_ERROR, MSG_TWO_SOLVED);
      set_mark(model, v, ORDER_WHOLE, OF_IN_PROGRESS, false);
      return;
    }
    ++ordering.sim_depth;
    ordering.sim_set.push_back(v);
    return;
  }
  ordering.sim_depth = 1;
  ordering.sim_set.assign(1, v);
  if (state == 3) ordering.sim_anchor = v;
}

const expr_node* first_operand(const equation_view& eq) { return node_first_child_in(eq.span, eq.right); }
const expr_node* second_operand(const equation_view& eq) { return node_next_sibling_in(eq.span, eq.right); }

// One part of an equation to walk, and the item it is walked for.
// `initial_needs` walks it under the partial run's initial-needs rule.
struct equation_walk {
  const expr_node* node = nullptr;
  int32_t user = 0;
  bool initial_needs = false;
};
// What one equation asks to walk in this phase, in order. `go_on` false
// ends the variable's walk without a dependency (an A FUNCTION OF under the
// partial-run tolerance).
struct equation_walks {
  equation_walk walks[2];
  int count = 0;
  bool go_on = true;
};

// The parts one equation uses in this phase, to be walked in order (by the
// visit, which awaits each walk).
// Inline: every visit asks it of each equation, and a whole variable's
// visit (most of the ordering) passes `element` false.
[[gnu::always_inline]] inline equation_walks order_equation(model_db model, int32_t v, const equation_view& eq,
                                                            bool element, int32_t current) {
  equation_walks plan;
  auto walk_as = [&](const expr_node* node, int32_t user, bool initial_needs = false) {
    if (node) plan.walks[plan.count++] = {node, user, initial_needs};
  };
  auto walk = [&](const expr_node* node) { walk_as(node, current); };
  const uint16_t right = eq.right ? node_code(eq.right) : 0;
  if (ordering_phase < 0) {
    if (eq.code == NC_ASSIGN_ONCE_ROOT) walk(eq.right);
    return plan;
  }
  bool extended = ordering.run_mode != 0 && eq.code >= NC_LESS_2 && eq.code <= NC_CONDITION_EQUAL;
  switch (eq.code) {
    case NC_AUXILIARY_ROOT:
    case NC_GAME_ROOT:
      if (right == NC_ACTIVE_INITIAL || right == NC_SIMULTANEOUS)
        walk(ordering_phase == 1 ? second_operand(eq) : first_operand(eq));
      else
        walk(eq.right);
      return plan;
    case NC_SAMPLED_LEVEL_ROOT:
      if (ordering_phase == 1 && right == NC_SAMPLE_IF_TRUE) {
        walk(second_operand(eq));
      } else {
        // The sampled value may use the variable's own earlier value.
        walk_as(right == NC_SAMPLE_IF_TRUE ? first_operand(eq) : eq.right, element ? current : v);
      }
      return plan;
    case NC_REINITIAL_ROOT:
      if (ordering_phase != 0) walk(eq.right);
      return plan;
    case NC_AUXILIARY_ROOT_65:
      walk(eq.right);
      return plan;
    case NC_FUNCTION_OF_ROOT:
      if (partial_run_tolerance) {
        if (!eq.right || node_code(eq.right) != NC_NUMBER) var_flags_of(model, v) |= OF_NEEDED_INITIAL;
        plan.go_on = false;
        return plan;
      }
      report_numbered(LEVEL_INTERNAL, MSG_UNEXPECTED_EQUATION);
      return plan;
    case NC_LEVEL_ROOT:
      if (ordering_phase == 1 && eq.right) {
        const expr_node* rate = first_operand(eq);
        const expr_node* initial = second_operand(eq);
        if (right == NC_CALL_159) {
          const expr_node* after = node_next_sibling_in(eq.span, eq.right);
          rate = after ? node_first_child_in(eq.span, after) : nullptr;
          initial = after ? node_next_sibling_in(eq.span, after) : nullptr;
        }
        if (partial_run_tolerance && rate) walk_as(rate, current, true);
        walk(initial);
      }
      return plan;
    case NC_INITIAL_ROOT:
      if (ordering_phase == 1) walk(eq.right);
      return plan;
    default:
      if (extended) walk(right == NC_ACTIVE_INITIAL || right == NC_SIMULTANEOUS
                             ? (ordering_phase == 1 ? second_operand(eq) : first_operand(eq))
                             : eq.right);
      return plan;
  }
}

// Sets or clears marks of the item being visited: a whole variable's
// flags, an element's slot, or every slot of its widened block (`span`).
template <bool Element>
void mark_item(uint16_t& flags, int32_t slot, const std::vector<int32_t>& span, uint16_t bits, bool on) {
  if (!Element) {
    flags = on ? static_cast<uint16_t>(flags | bits) : static_cast<uint16_t>(flags & ~bits);
  } else if (span.empty()) {
    mark_slot(slot, static_cast<uint8_t>(bits), on);
  } else {
    for (int32_t s : span) mark_slot(s, static_cast<uint8_t>(bits), on);
  }
}

// The start of the visit of one item: a whole variable (`Element` false,
// `slot` ORDER_WHOLE) or one element, each its own instance, so that a whole
// variable's visit, most of the ordering, carries nothing of an element's.
// True when the item is to be walked (item_visit); false when its marks
// settle it here (done, a cycle closing, a kind this phase leaves).
template <bool Element>
bool item_opens(model_db model, int32_t v, int32_t slot) {
  uint32_t* const w = ordering.memo.words ? ordering.memo.words : hblock_words(model);
  // A variable whose equations the memo holds is a record (only records'
  // are looked up or handed over; an empty entry holds 0, which is none);
  // another is tested.
  const std::vector<ordering_memo::known>& known = ordering.memo.variables;
  const size_t at = static_cast<uint32_t>(v) / VAR_RECORD_WORDS;
  if (!(v != 0 && at < known.size() && known[at].variable == v) && !model_record_at(w, v)) return false;
  uint8_t* const record = reinterpret_cast<uint8_t*>(w + v);
  uint16_t& flags = *reinterpret_cast<uint16_t*>(record + VR_FLAGS_BYTE);
  if (!kind_is_ordered(model, v, record[VR_KIND_BYTE])) return false;
  const uint16_t done = ordering_phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER;
  if (ordering_initial_needs && ordering_phase != 0) {
    const ordering_views eqs = ordering_equations(model, v);
    if (eqs.empty() || (eqs[0].code == NC_FUNCTION_OF_ROOT &&
                        (!eqs[0].right || node_code(eqs[0].right) != NC_NUMBER)))
      flags |= OF_NEEDED_INITIAL;
    return false;
  }
  if ((flags & done) || (Element && slot_marked(slot, static_cast<uint8_t>(done)))) {
    if (!ordering.sim_set.empty() && in_simultaneous_set(v)) ++ordering.sim_depth;
    return false;
  }
  if (Element ? slot_marked(slot, static_cast<uint8_t>(OF_IN_PROGRESS)) : (flags & OF_IN_PROGRESS)) {
    cycle_closes(model, v, slot);
    return false;
  }
  if (ordering_item_observer) ordering_item_observer(model, v, slot);
  return true;
}

// `v`, walked inside a simultaneous set, joins it; the set's first
// variable, walked last, closes it and emits its block.
void join_simultaneous_set(model_db model, int32_t v) {
  if (!ordering.sim_set.empty() && ordering.sim_set.front() == v) {
    if (ordering_sets_seen) ordering_sets_seen->push_back(ordering.sim_set);
    emit_simultaneous_block(model);
    ordering.sim_set.clear();
    ordering.sim_depth = 0;
    ordering.sim_anchor = 0;
  } else if (!in_simultaneous_set(v)) {
    ordering.sim_set.push_back(v);
  }
}

// The walk of an item that item_opens opened: what each of its equations
// uses is ordered first (each awaited in turn), then the item itself.
template <bool Element>
ordering_step item_visit(model_db model, int32_t v, int32_t slot) {
  // The ordering changes only flags, so the record stays where it is (and
  // the words the set-up found stand).
  uint32_t* const w = ordering.memo.words ? ordering.memo.words : hblock_words(model);
  uint16_t& flags = *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(w + v) + VR_FLAGS_BYTE);
  const uint16_t done = ordering_phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER;
  // An element of a block-filling equation stands for its whole block (the
  // slots of `span` once it is widened; until then the item's own).
  std::vector<int32_t> span;
  mark_item<Element>(flags, slot, span, OF_IN_PROGRESS, true);

  const int32_t depth_before = ordering.sim_depth;
  bool covered = false;
  const ordering_views eqs = ordering_equations(model, v);
  // An element's loops (element_loop_record fills them afresh for each
  // equation); a whole variable has none.
  std::unique_ptr<loop_record> element_loops;
  if (Element) element_loops = std::make_unique<loop_record>();
  loop_record* const loops = element_loops.get();
  for (uint32_t index = 0; index < eqs.count; ++index) {
    const equation_view& eq = eqs[index];
    if (counters_moved()) break;
    if (Element && !element_loop_record(model, eq.record, slot, v, loops)) continue;
    if (Element && eq.code == NC_AUXILIARY_ROOT_65) {
      std::vector<int32_t> widened = mark_element_span(model, v, eq, slot);
      if (widened.front() != slot && !element_loop_record(model, eq.record, widened.front(), v, loops)) continue;
      span = std::move(widened);
      slot = span.front();
      mark_item<Element>(flags, slot, span, OF_IN_PROGRESS, true);
    }
    uint32_t errors_before = errors();
    uint32_t cycles_before = cycle_count();
    const equation_walks plan = order_equation(model, v, eq, Element, slot);
    for (int k = 0; k < plan.count; ++k) {
      const equation_walk& part = plan.walks[k];
      if (part.initial_needs) ordering_initial_needs = true;
      if (Element) {
        co_await order_references_step(model, eq.span, part.node, loops, part.user);
      } else {
        // A whole variable's walk of a part is read from the part's one
        // walk. The finds may grow while the items below are ordered: read
        // by index. Each is a record (the walk noted only records), whose
        // words stay where they are while the ordering runs.
        const ordering_found f = ordering_part_finds(model, v, eqs, eq.span, part.node);
        const std::vector<int32_t>& found = ordering.memo.found;
        const uint8_t* words = reinterpret_cast<const uint8_t*>(w);
        for (uint32_t i = 0; i < f.count; ++i) {
          if (counters_moved()) break;
          const int32_t used = found[f.first + i];
          if (used == part.user ||
              ordering_whole_settled(used, words + size_t(uint32_t(used)) * 4, !ordering.sim_set.empty()))
            continue;
          if (item_opens<false>(model, used, ORDER_WHOLE)) co_await item_visit<false>(model, used, ORDER_WHOLE);
        }
      }
      if (part.initial_needs) ordering_initial_needs = false;
    }
    if (errors() > errors_before) {
      report_message(LEVEL_CONTINUATION, "                                :  %s", ordering_item_name(model, v, slot));
      if (!is_marked(model, v, slot, OF_IN_PROGRESS)) {
        // The cycle began here: its report is complete.
        ordering.saved_errors = errors();
        mark_item<Element>(flags, slot, span, OF_DONE_RATE | OF_DONE_OTHER, true);
        co_return true;
      }
      mark_item<Element>(flags, slot, span, OF_IN_PROGRESS, false);
      co_return true;
    }
    if (ordering.sim_depth == depth_before && cycle_count() > cycles_before) {
      if (!Element && (flags & done)) co_await order_by_elements_step(model, v, done);
      mark_item<Element>(flags, slot, span, OF_IN_PROGRESS, false);
      co_return true;
    }
    if (!plan.go_on) break;
    covered = true;
    if (Element && ordering.run_mode == 0) break;
  }
  if (Element && !covered) {
    mark_slot(slot, static_cast<uint8_t>(OF_IN_PROGRESS), false);
    const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
    // An element that no equation defines has no value to compute.
    if ((flags & CF_MIXED_ELEMENTS) && size_t(slot) < kinds.size() && kinds[size_t(slot)] == 0)
      co_return true;
    if (var_kind_of(model, v) == KIND_DATA && !variable_has_equations(model, v)) co_return true;
    if (!counters_moved()) report_message(LEVEL_INTERNAL, "Lost equation for %s", value_offset_name(model, slot));
    co_return true;
  }
  if (ordering.sim_depth > depth_before) {
    mark_item<Element>(flags, slot, span, done, true);
    mark_item<Element>(flags, slot, span, OF_IN_PROGRESS, false);
    join_simultaneous_set(model, v);
    co_return true;
  }
  mark_item<Element>(flags, slot, span, done, true);
  mark_item<Element>(flags, slot, span, OF_IN_PROGRESS, false);
  if (Element) ordering.ordered_by_elements.push_back(v);
  if (ordering_generation) emit_equations(model, v, slot);
  co_return true;
}

// The visit of a whole variable as a plain call, the same walk as
// item_visit<false>: a walk that goes no deeper than PLAIN_DEPTH (most go
// two or three deep) makes no coroutine frame and passes through no driver,
// which cost a third of the ordering. Deeper, the visit goes on as a
// coroutine under a driver of its own, which holds the rest of the walk on
// the heap however deep it goes.
constexpr int PLAIN_DEPTH = 48;

void whole_visit(model_db model, int32_t v, int depth);

void whole_visit_nested(model_db model, int32_t v, int depth) {
  if (depth < PLAIN_DEPTH)
    whole_visit(model, v, depth);
  else
    ordering_run(item_visit<false>(model, v, ORDER_WHOLE));
}

// The usual variable: one equation, an auxiliary's, a level's or an
// initial value's, whose walk in this phase is of one part or none (the
// same as order_equation's plan, without its general frame): the part to
// walk (null: none) and the code part its entry runs (-1: no entry).
// False for any other, which the general visit walks.
inline bool usual_plan(const equation_view& eq, int32_t phase, const expr_node** node, int* part) {
  if (phase < 0) return false;
  const uint16_t right = eq.right ? node_code(eq.right) : 0;
  switch (eq.code) {
    case NC_AUXILIARY_ROOT:
      if (right == NC_ACTIVE_INITIAL || right == NC_SIMULTANEOUS) return false;
      *node = eq.right;
      *part = phase == 1 && (right == NC_SAMPLE_IF_TRUE || right == NC_CALL_160_CODE) ? 1 : 0;
      return true;
    case NC_LEVEL_ROOT:
      if (phase != 1) {
        *node = nullptr;
        *part = -1;
        return true;
      }
      if (!eq.right || right == NC_CALL_159 || partial_run_tolerance) return false;
      *node = second_operand(eq);
      *part = 1;
      return true;
    case NC_INITIAL_ROOT:
      *node = phase == 1 ? eq.right : nullptr;
      *part = phase == 1 ? 0 : -1;
      return true;
    default:
      return false;
  }
}

void whole_visit_usual(model_db model, int32_t v, int depth, const ordering_views& eqs, const expr_node* node,
                       int entry_part);

// Walks the finds `f` of a part of an equation of the variable being
// visited, each as the phase wants it; `user` (0: none) is a find passed
// over as the part's own item.
[[gnu::always_inline]] inline void walk_part_finds(model_db model, uint8_t* words, const ordering_found& f, int32_t user, int32_t phase,
                            uint16_t done, int depth) {
  bool moved = counters_moved();
  for (uint32_t i = 0; i < f.count && !moved; ++i) {
    // Read by index: the finds may grow while the items below are
    // ordered. Each is a record (the walk noted only records), whose
    // words stay where they are while the ordering runs.
    const int32_t used = ordering.memo.found[f.first + i];
    if (used == user) continue;
    uint8_t* const record = words + size_t(uint32_t(used)) * 4;
    // item_opens<false> over a record, what the phase leaves as it is
    // settled first (ordering_whole_settled); a re-initial kind and the
    // partial run's initial needs go the whole way.
    const int order = ordering_kind_order(used, record[VR_KIND_BYTE]);
    if (order == 0) continue;
    if (order == 2 || (ordering_initial_needs && phase != 0)) {
      if (item_opens<false>(model, used, ORDER_WHOLE)) whole_visit_nested(model, used, depth + 1);
    } else {
      const uint16_t used_flags = *reinterpret_cast<const uint16_t*>(record + VR_FLAGS_BYTE);
      if (used_flags & done) {
        if (!ordering.sim_set.empty() && in_simultaneous_set(used)) ++ordering.sim_depth;
        continue;
      }
      if (used_flags & OF_IN_PROGRESS) {
        cycle_closes(model, used, ORDER_WHOLE);
      } else {
        if (ordering_item_observer) ordering_item_observer(model, used, ORDER_WHOLE);
        whole_visit_nested(model, used, depth + 1);
      }
    }
    moved = counters_moved();
  }
}

// After an equation of `v` was walked: true when a cycle reported or
// closed on the way ends the visit (its flags left as the cycle wants).
[[gnu::always_inline]] inline bool visit_cut_short(model_db model, int32_t v, uint16_t& flags, uint16_t done, uint32_t errors_before,
                            uint32_t cycles_before, int32_t depth_before) {
  if (errors() > errors_before) {
    report_message(LEVEL_CONTINUATION, "                                :  %s", ordering_item_name(model, v, ORDER_WHOLE));
    if (!(flags & OF_IN_PROGRESS)) {
      // The cycle began here: its report is complete.
      ordering.saved_errors = errors();
      flags |= OF_DONE_RATE | OF_DONE_OTHER;
      return true;
    }
    flags &= static_cast<uint16_t>(~OF_IN_PROGRESS);
    return true;
  }
  if (ordering.sim_depth == depth_before && cycle_count() > cycles_before) {
    if (flags & done) ordering_run(order_by_elements_step(model, v, done));
    flags &= static_cast<uint16_t>(~OF_IN_PROGRESS);
    return true;
  }
  return false;
}

// `v` walked whole and marked done: false when it is one of a
// simultaneous set (its block is emitted when the set closes), true when
// its own entry follows.
[[gnu::always_inline]] inline bool visit_done(model_db model, int32_t v, uint16_t& flags, uint16_t done, int32_t depth_before) {
  if (ordering.sim_depth <= depth_before) {
    flags |= done;
    flags &= static_cast<uint16_t>(~OF_IN_PROGRESS);
    return true;
  }
  flags |= done;
  flags &= static_cast<uint16_t>(~OF_IN_PROGRESS);
  join_simultaneous_set(model, v);
  return false;
}


void whole_visit(model_db model, int32_t v, int depth) {
  {
    const ordering_views eqs = ordering_equations(model, v);
    const expr_node* node = nullptr;
    int part = -1;
    if (eqs.count == 1 && usual_plan(eqs.views[0], ordering_phase, &node, &part)) {
      whole_visit_usual(model, v, depth, eqs, node, part);
      return;
    }
  }
  uint32_t* const w = ordering.memo.words ? ordering.memo.words : hblock_words(model);
  uint8_t* const words = reinterpret_cast<uint8_t*>(w);
  uint16_t& flags = *reinterpret_cast<uint16_t*>(words + size_t(uint32_t(v)) * 4 + VR_FLAGS_BYTE);
  // The phase's marks, read once: the flags the walk writes could be any
  // word for all the compiler knows, which would read them again each time.
  const int32_t phase = ordering_phase;
  const uint16_t done = phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER;
  flags |= OF_IN_PROGRESS;

  const int32_t depth_before = ordering.sim_depth;
  const ordering_views eqs = ordering_equations(model, v);
  for (uint32_t index = 0; index < eqs.count; ++index) {
    const equation_view& eq = eqs[index];
    if (counters_moved()) break;
    uint32_t errors_before = errors();
    uint32_t cycles_before = cycle_count();
    const equation_walks plan = order_equation(model, v, eq, false, ORDER_WHOLE);
    for (int k = 0; k < plan.count; ++k) {
      const equation_walk& part = plan.walks[k];
      if (part.initial_needs) ordering_initial_needs = true;
      const ordering_found f = ordering_part_finds(model, v, eqs, eq.span, part.node);
      // The counters move only where a find is walked or a cycle closes
      // (or in the observer): they are read again only after those.
      walk_part_finds(model, words, f, part.user, phase, done, depth);
      if (part.initial_needs) ordering_initial_needs = false;
    }
    if (visit_cut_short(model, v, flags, done, errors_before, cycles_before, depth_before)) return;
    if (!plan.go_on) break;
  }
  if (!visit_done(model, v, flags, done, depth_before)) return;
  if (ordering_generation) ordering_emit_whole(v, eqs);
}

// whole_visit of the usual variable (usual_plan): its one part's finds
// walked as the general visit walks them, then its entry.
void whole_visit_usual(model_db model, int32_t v, int depth, const ordering_views& eqs, const expr_node* node,
                       int entry_part) {
  uint8_t* const words = reinterpret_cast<uint8_t*>(ordering.memo.words ? ordering.memo.words : hblock_words(model));
  uint16_t& flags = *reinterpret_cast<uint16_t*>(words + size_t(uint32_t(v)) * 4 + VR_FLAGS_BYTE);
  const int32_t phase = ordering_phase;
  const uint16_t done = phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER;
  flags |= OF_IN_PROGRESS;
  const int32_t depth_before = ordering.sim_depth;
  if (!counters_moved()) {
    const uint32_t errors_before = errors();
    const uint32_t cycles_before = cycle_count();
    if (node) {
      const ordering_found f = ordering_part_finds(model, v, eqs, eqs.views[0].span, node);
      walk_part_finds(model, words, f, 0, phase, done, depth);
    }
    if (visit_cut_short(model, v, flags, done, errors_before, cycles_before, depth_before)) return;
  }
  if (!visit_done(model, v, flags, done, depth_before)) return;
  std::vector<order_entry>* const list = ordering.list;
  if (ordering_generation && list && entry_part >= 0) {
    order_entry& e = list->emplace_back();
    e.variable = v;
    e.equation = eqs.views[0].record;
    e.part = uint8_t(entry_part);
  }
}

}  // namespace

uint16_t ordering_done_mark() { return ordering_phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER; }

bool ordering_has_reinitial(model_db model, int32_t v) { return has_root(model, v, NC_REINITIAL_ROOT); }

const char* ordering_item_name(model_db model, int32_t variable, int32_t slot) {
  if (!is_element_item(slot)) return var_name(model, variable);
  return element_name(model, variable, slot - static_cast<int32_t>(var_record(model, variable)[VR_SLOT]));
}

bool order_item_opens(model_db model, int32_t v, int32_t slot) {
  return is_element_item(slot) ? item_opens<true>(model, v, slot) : item_opens<false>(model, v, ORDER_WHOLE);
}

ordering_step order_item_visit(model_db model, int32_t v, int32_t slot) {
  return is_element_item(slot) ? item_visit<true>(model, v, slot) : item_visit<false>(model, v, ORDER_WHOLE);
}

void order_item(model_db model, int32_t v, int32_t slot) {
  if (is_element_item(slot)) {
    if (item_opens<true>(model, v, slot)) ordering_run(item_visit<true>(model, v, slot));
  } else if (item_opens<false>(model, v, ORDER_WHOLE)) {
    whole_visit(model, v, 0);
  }
}

namespace {

// Sets the walk up for `variable`; false when a partial run leaves it out
// (an auxiliary given as a function of others).
bool begin_variable_order(model_db model, int32_t variable) {
  ordering.saved_errors = errors();
  ordering.saved_cycles = cycle_count();
  ordering.sim_depth = 0;
  ordering.sim_anchor = 0;
  ordering.sim_set.clear();
  ordering.ordered_by_elements.clear();
  if (partial_run_tolerance && var_kind_of(model, variable) == KIND_AUXILIARY) {
    const ordering_views eqs = ordering_equations(model, variable);
    if (!eqs.empty() && eqs[0].code == NC_FUNCTION_OF_ROOT) return false;
  }
  return true;
}

// Orders `variable` by `order`. A failure while one variable is ordered
// must not pass unnoticed: it is reported and counted as an error, and the
// next variable is ordered.
template <typename Order>
void order_guarded(model_db model, int32_t variable, Order order) {
  try {
    order();
  } catch (const engine_recovery&) {
    throw;
  } catch (const std::exception& e) {
    report_numbered(LEVEL_ERROR, MSG_ORDERING_FAILED, var_name(model, variable), e.what());
    ordering_initial_needs = false;
  } catch (...) {
    report_numbered(LEVEL_ERROR, MSG_ORDERING_FAILED, var_name(model, variable), "unexpected failure");
    ordering_initial_needs = false;
  }
}

}  // namespace

void order_swept_variable(model_db model, int32_t variable) {
  if (!begin_variable_order(model, variable)) return;
  order_guarded(model, variable, [&] {
    // What item_opens asks that the sweep has not: a cycle closing here,
    // and the observer.
    if (ordering_flags(variable) & OF_IN_PROGRESS) {
      cycle_closes(model, variable, ORDER_WHOLE);
      return;
    }
    if (ordering_item_observer) ordering_item_observer(model, variable, ORDER_WHOLE);
    whole_visit(model, variable, 0);
  });
}

void order_variable(model_db model, int32_t variable, int32_t slot) {
  if (!begin_variable_order(model, variable)) return;
  order_guarded(model, variable, [&] { order_item(model, variable, slot); });
}
