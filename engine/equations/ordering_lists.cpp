// The sweeps that order a model phase by phase, the entries they emit, and
// the nine execution lists of a run.
#include <cstring>

#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/foundation/report.h"

execution_lists ordered_lists;

namespace {

constexpr int MSG_NO_INITIAL_TIME = 543;
constexpr int MSG_NO_TIME_STEP = 544;
constexpr uint16_t ALL_ORDER_MARKS = OF_DONE_RATE | OF_DONE_OTHER | OF_IN_PROGRESS;

// Whether any value slot is of `kind`: a sweep that wants only variables
// with a slot of it has nothing to visit otherwise.
bool any_slot_kind(model_db model, uint8_t kind) {
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  return !kinds.empty() && std::memchr(kinds.data(), kind, kinds.size()) != nullptr;
}

bool has_slot_kind(model_db model, int32_t v, uint8_t kind) {
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  uint32_t first = var_record(model, v)[VR_SLOT];
  uint32_t n = variable_element_count(model, v);
  for (uint32_t i = 0; i < n; ++i)
    if (first + i < kinds.size() && kinds[first + i] == kind) return true;
  return false;
}

// A sweep's visit of a variable it wants, a record: none when the phase
// leaves it as it is (ordering_record_leaves_as_is); one whose kind the
// phase orders plainly and that is not done goes to its walk with what the
// sweep read of it (inline: asked of most variables of every sweep).
inline void sweep_visit(model_db model, int32_t v) {
  const uint8_t* const record = reinterpret_cast<const uint8_t*>(ordering.memo.words + v);
  const int order = ordering_kind_order(v, record[VR_KIND_BYTE]);
  if (order == 0) return;
  if (order == 2 || (ordering_initial_needs && ordering_phase != 0)) {
    if (!ordering_record_leaves_as_is(model, v)) order_variable(model, v, ORDER_WHOLE);
    return;
  }
  const uint16_t flags = *reinterpret_cast<const uint16_t*>(record + VR_FLAGS_BYTE);
  if (flags & (ordering_phase == 0 ? OF_DONE_RATE : OF_DONE_OTHER)) return;
  if (ordering_initial_needs) {
    order_variable(model, v, ORDER_WHOLE);
    return;
  }
  order_swept_variable(model, v);
}

// A flagged sweep (when the model asks for one) over variables flagged
// 0x8000, then a full sweep; over the partial list when one is set.
template <class Wanted>
void sweep(model_db model, const Wanted& wanted) {
  auto each = [&](auto&& visit) {
    if (ordering_partial_list) {
      for (const int32_t* p = ordering_partial_list; *p; ++p)
        if (model_valid_index(model, *p)) visit(*p);
    } else {
      for (int32_t v : ordering.memo.listed) visit(v);
    }
  };
  // A variable the phase leaves as it is (most of those a sweep meets once
  // the walks from the earlier ones ordered them) gets no visit.
  // The sweep's variables are records (the listed ones, or the partial
  // list's that are valid), which the memo's words hold.
  if (model_parts_of(model)->compile.flags & MF_ORDER_FLAGGED_FIRST)
    each([&](int32_t v) {
      if ((ordering_flags(v) & CF_ORDER_FLAGGED) && wanted(v, true)) sweep_visit(model, v);
    });
  each([&](int32_t v) {
    if (wanted(v, false)) sweep_visit(model, v);
  });
}

// Each list starts from clean marks: phases -1, 1 and 2 share one done mark.
// The first phase's are as the set-up left them, cleared.
void start_phase(model_db model, int32_t phase, std::vector<order_entry>* list, bool marks_clean = false) {
  ordering_phase = phase;
  ordering.list = list;
  if (marks_clean) return;
  ordering_clear_marks(model, ALL_ORDER_MARKS);
  std::fill(ordering.slot_map.begin(), ordering.slot_map.end(), uint8_t(0));
}

// Inline: a sweep asks it of every variable, and most are answered by the
// kind and flags alone.
inline bool assign_once_wanted(model_db model, int32_t v, bool flagged) {
  uint8_t kind = ordering_kind(v);
  bool mixed = ordering_flags(v) & CF_MIXED_ELEMENTS;
  bool chosen = flagged ? (mixed && (kind == KIND_DATA || kind == KIND_LEVEL || kind == KIND_AUXILIARY))
                        : (kind == KIND_DATA || ((kind == KIND_LEVEL || kind == KIND_AUXILIARY) && mixed));
  return chosen && has_slot_kind(model, v, KIND_ASSIGN_ONCE);
}

// `initial_list`: the run's initial list, which also starts the profile
// releases, the sampled values and the simultaneous sets: a SAMPLE IF TRUE
// holds its initial value until its condition first holds, and every member
// of a simultaneous set starts from its initial guess at the initial time,
// so those are computed at the start whether or not another initial value
// uses them.
bool auxiliary_initial_wanted(model_db model, int32_t v, bool flagged, bool initial_list);
inline bool initial_wanted(model_db model, int32_t v, bool flagged, bool initial_list, bool auxiliaries_initial) {
  uint8_t kind = ordering_kind(v);
  if (v == special_vars.time) return false;
  if (kind == KIND_LEVEL || kind == KIND_INITIAL) return true;
  if (kind != KIND_AUXILIARY) return false;
  if (auxiliaries_initial) return true;
  return auxiliary_initial_wanted(model, v, flagged, initial_list);
}

// An auxiliary, when the model does not put every auxiliary in the
// initial phase.
bool auxiliary_initial_wanted(model_db model, int32_t v, bool flagged, bool initial_list) {
  if ((ordering_flags(v) & CF_MIXED_ELEMENTS) && has_slot_kind(model, v, KIND_INITIAL)) return true;
  if (!initial_list || flagged) return false;
  // One look at the equations for both kinds that start in the initial list.
  for (const equation_view& eq : ordering_equations(model, v)) {
    if (!eq.right) continue;
    const uint16_t right = node_code(eq.right);
    if ((eq.code == NC_AUXILIARY_ROOT && (right == NC_CALL_160_CODE || right == NC_SIMULTANEOUS)) ||
        (eq.code == NC_SAMPLED_LEVEL_ROOT && right == NC_SAMPLE_IF_TRUE))
      return true;
  }
  return false;
}

void set_up(model_db model, int run_mode) {
  ordering.model = model;
  ordering.run_mode = run_mode;
  ordering.slot_map.assign(model_parts_of(model)->values.size(), 0);
  if (!ordering_memo_take_over(model)) ordering_memo_start(model);
  ordering_clear_marks(model, ALL_ORDER_MARKS | OF_NEEDED_INITIAL);
}

void tear_down() {
  ordering.slot_map.clear();
  ordering.slot_map.shrink_to_fit();
  ordering.list = nullptr;
  ordering.sim_set.clear();
  ordering.ordered_by_elements.clear();
  ordering_memo_end();
  ordering_phase = 0;
  ordering_generation = false;
}

void push_entry(int32_t v, const equation_view& eq, uint8_t part, int32_t slot, const loop_record* loops) {
  order_entry& e = ordering.list->emplace_back();
  e.variable = v;
  e.equation = eq.record;
  e.part = part;
  if (is_element_item(slot)) {
    e.kind = OE_LOOP;
    e.slot = slot;
    e.loop_count = loops->left_count;
    for (int i = 0; i < loops->left_count; ++i) e.positions[i] = loops->left_positions[i];
  }
}

order_entry equation_entry(int32_t v, uint32_t record, uint8_t part) {
  order_entry e;
  e.variable = v;
  e.equation = record;
  e.part = part;
  return e;
}

// The levels' parts in one pass: the integrations to `rate`, the others to
// `delay` (none without a delay list).
void level_parts(model_db model, std::vector<order_entry>* rate, std::vector<order_entry>* delay) {
  for (int32_t v : ordering.memo.listed) {
    uint8_t kind = ordering_kind(v);
    if (kind != KIND_LEVEL && v != special_vars.time) continue;
    ordering_flags(v) &= static_cast<uint16_t>(~ALL_ORDER_MARKS);
    for (const equation_view& eq : ordering_equations(model, v)) {
      if (eq.code != NC_LEVEL_ROOT || !eq.right) continue;
      uint16_t right = node_code(eq.right);
      std::vector<order_entry>* list = right == NC_INTEG || right == NC_SINTEG ? rate : delay;
      if (list) list->push_back(equation_entry(v, eq.record, 0));
    }
  }
}

// The appendix of the auxiliary list: a constraint-testing run computes
// every Constraint after everything else; a run in a higher mode computes
// the equations of the variable being worked on once more at the end.
void append_run_mode_equations(model_db model, int run_mode, std::vector<order_entry>* list) {
  if (run_mode == RUN_MODE_CONSTRAINTS) {
    for (int32_t v : ordering.memo.listed) {
      if (ordering_kind(v) != KIND_CONSTRAINT) continue;
      for (const equation_view& eq : ordering_equations(model, v))
        if (eq.code == NC_CONSTRAINT_ROOT) list->push_back(equation_entry(v, eq.record, 0));
    }
  } else if (run_mode > RUN_MODE_CONSTRAINTS && current_variable > 0 && model_valid_index(model, current_variable)) {
    for (const equation_view& eq : ordering_equations(model, current_variable))
      list->push_back(equation_entry(current_variable, eq.record, 0));
  }
}

}  // namespace

int32_t current_variable = 0;

void emit_equations(model_db model, int32_t v, int32_t slot) {
  if (!ordering.list) return;
  if (!is_element_item(slot)) {
    ordering_emit_whole(v, ordering_equations(model, v));
    return;
  }
  for (const equation_view& eq : ordering_equations(model, v)) {
    const int part = ordering_emitted_part(eq, ordering_phase, ordering.run_mode);
    if (part < 0) continue;
    loop_record loops;
    if (!element_loop_record(model, eq.record, slot, v, &loops)) continue;
    push_entry(v, eq, uint8_t(part), slot, &loops);
  }
}

void build_execution_lists(model_db model, int run_mode) {
  ordered_lists = execution_lists{};
  execution_lists& out = ordered_lists;
  cache_special_variables(model);
  if (error_count() != 0) return;
  set_up(model, run_mode);
  ordering_generation = true;
  const model_parts* parts = model_parts_of(model);

  // Room for the entries of the long lists, which would otherwise be moved
  // entry by entry as they grow: about one an ordered variable.
  const uint32_t* kinds = ordering.memo.listed_kinds;
  const size_t levels = kinds[KIND_LEVEL];
  size_t auxiliaries = size_t{kinds[KIND_AUXILIARY]} + kinds[KIND_TIME_BASE];
  if (run_mode != 0)
    auxiliaries += size_t{kinds[KIND_LEVEL]} + kinds[KIND_DATA] + kinds[KIND_CONSTANT] + kinds[KIND_CONSTANT_EQ] +
                   kinds[KIND_INITIAL] + (run_mode == RUN_MODE_CONSTRAINTS ? kinds[KIND_CONSTRAINT] : 0);
  out.lists[SEG_RATE].reserve(levels + 1);
  out.lists[SEG_AUX].reserve(auxiliaries + 1);
  out.lists[SEG_INIT].reserve(levels + kinds[KIND_INITIAL] +
                              (parts->compile.auxiliaries_initial ? kinds[KIND_AUXILIARY] : 0));

  start_phase(model, -1, &out.lists[SEG_SETUP], true);
  const bool assign_once = any_slot_kind(model, KIND_ASSIGN_ONCE);
  if (assign_once) sweep(model, [&](int32_t v, bool flagged) { return assign_once_wanted(model, v, flagged); });

  // Without special slots there is no delay list.
  out.delay_present = parts->compile.special_slot_count != 0;
  level_parts(model, &out.lists[SEG_RATE], out.delay_present ? &out.lists[SEG_DELAY] : nullptr);

  // Without the ":=" sweep no mark was set since the set-up cleared them
  // (the levels' parts only clear theirs).
  start_phase(model, 0, &out.lists[SEG_TSTEP], !assign_once);
  if (ordering_partial_list) {
    for (int32_t v : ordering.memo.listed) ordering_flags(v) |= OF_DONE_RATE;
    for (const int32_t* p = ordering_partial_list; *p; ++p)
      if (model_valid_index(model, *p)) var_flags_of(model, *p) &= static_cast<uint16_t>(~OF_DONE_RATE);
  }
  const int32_t tstep = special_vars.time_step;
  auto aux_or_base = [&](int32_t v) {
    uint8_t k = var_kind_of(model, v);
    return v != special_vars.time && (k == KIND_AUXILIARY || k == KIND_TIME_BASE);
  };
  if (tstep && aux_or_base(tstep)) order_variable(model, tstep, ORDER_WHOLE);
  ordering.list = &out.lists[SEG_AUX];
  sweep(model, [&](int32_t v, bool) {
    uint8_t k = ordering_kind(v);
    return (v != special_vars.time && (k == KIND_AUXILIARY || k == KIND_TIME_BASE)) || (run_mode != 0 && (k == KIND_LEVEL || k == KIND_DATA || k == KIND_CONSTANT ||
                                                k == KIND_CONSTANT_EQ || k == KIND_INITIAL));
  });
  append_run_mode_equations(model, run_mode, &out.lists[SEG_AUX]);

  start_phase(model, 1, &out.lists[SEG_INIT_TIME]);
  const int32_t initial_time = special_vars.initial_time;
  if (!initial_time || !variable_has_equations(model, initial_time)) {
    report_numbered(LEVEL_ERROR, MSG_NO_INITIAL_TIME);
  } else {
    if (var_kind_of(model, initial_time) != KIND_CONSTANT) order_variable(model, initial_time, ORDER_WHOLE);
    if (special_vars.time) {
      const ordering_views eqs = ordering_equations(model, special_vars.time);
      if (!eqs.empty()) out.lists[SEG_INIT_TIME].push_back(equation_entry(special_vars.time, eqs[0].record, 1));
    }
  }
  ordering.list = &out.lists[SEG_INIT_TSTEP];
  if (!tstep || !variable_has_equations(model, tstep)) {
    report_numbered(LEVEL_ERROR, MSG_NO_TIME_STEP);
  } else if (var_kind_of(model, tstep) != KIND_CONSTANT) {
    order_variable(model, tstep, ORDER_WHOLE);
  }

  ordering.list = &out.lists[SEG_INIT];
  const bool auxiliaries_initial = parts->compile.auxiliaries_initial;
  sweep(model, [&](int32_t v, bool flagged) { return initial_wanted(model, v, flagged, true, auxiliaries_initial); });

  start_phase(model, 2, &out.lists[SEG_REINIT]);
  sweep(model, [&](int32_t v, bool flagged) { return initial_wanted(model, v, flagged, false, auxiliaries_initial); });
  tear_down();
}

std::vector<std::vector<int32_t>> simultaneous_sets(model_db model) {
  std::vector<std::vector<int32_t>> sets;
  cache_special_variables(model);
  set_up(model, 0);
  ordering_generation = false;
  ordering_sets_seen = &sets;
  start_phase(model, 0, nullptr, true);
  // As the run's rate phase walks them: TIME STEP first, then the sweep.
  const int32_t tstep = special_vars.time_step;
  auto aux_or_base = [&](int32_t v) {
    uint8_t k = var_kind_of(model, v);
    return v != special_vars.time && (k == KIND_AUXILIARY || k == KIND_TIME_BASE);
  };
  if (tstep && aux_or_base(tstep)) order_variable(model, tstep, ORDER_WHOLE);
  sweep(model, [&](int32_t v, bool) { return aux_or_base(v); });
  ordering_sets_seen = nullptr;
  tear_down();
  return sets;
}

void compile_ordering_sweeps(model_db model) {
  set_up(model, 0);
  clear_variable_flags(model, CF_CHANGED | CF_USED_BY_CHANGED);
  ordering_generation = false;
  start_phase(model, -1, nullptr, true);
  if (any_slot_kind(model, KIND_ASSIGN_ONCE))
    sweep(model, [&](int32_t v, bool flagged) { return assign_once_wanted(model, v, flagged); });
  start_phase(model, 0, nullptr);
  sweep(model, [&](int32_t v, bool) { return ordering_kind(v) == KIND_AUXILIARY; });
  start_phase(model, 1, nullptr);
  const bool auxiliaries_initial = model_parts_of(model)->compile.auxiliaries_initial;
  sweep(model, [&](int32_t v, bool flagged) { return initial_wanted(model, v, flagged, false, auxiliaries_initial); });
  tear_down();
}
