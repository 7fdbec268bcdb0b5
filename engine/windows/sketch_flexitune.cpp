// The Flexitune set built from the sketch view shown: every slot hidden but
// the time settings and the slots of the view's primary variables within the
// hidden level, then the run's inputs marked on top.
#include "engine/windows/sketch_flexitune.h"

#include <algorithm>

#include "engine/equations/compile_model.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/simulation/flexitune.h"

// Keeps one shared set that records, for each value slot of one model, whether the slot is shown,
// hidden or an input. Collecting with type 1 binds the set to the record's model and sizes its
// arrays; inputs added afterwards only join a list, and the next collection stamps them onto the
// flags, marks and kinds. The hold functions, once installed in interp_services, read those marks
// and act only while the set is active, has inputs and belongs to current_model.
flexitune_sketch_set flexitune_set;

namespace {

// The larger of the two per-slot tables counts, so the flags also cover a slot that only one of
// them has. No model, or a model without parts, gives 0.
size_t slot_count_of(model_db model) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  if (!parts) return 0;
  return std::max(parts->slot_kinds.size(), parts->values.size());
}

// The elements of a variable take consecutive slots: a first slot of 40 and 3 elements set flags
// 40, 41 and 42. The loop also stops at the end of the flags, so a longer run writes nothing
// outside them.
void show_variable_slots(model_db model, int32_t variable, uint8_t flag) {
  if (!model_valid_index(model, variable)) return;
  uint32_t first = var_record(model, variable)[VR_SLOT];
  uint32_t count = variable_element_count(model, variable);
  std::vector<uint8_t>& flags = flexitune_set.slot_flags;
  for (uint32_t e = 0; e < count && first + e < flags.size(); ++e) flags[first + e] = flag;
}

}  // namespace

void clear_flexitune_set() { flexitune_set = flexitune_sketch_set{}; }

// Only type 1 can start a set. Another type than 1 or 2 re-collects a set that is already active
// and asks for no run; with a null record it leaves the view's flags alone and just marks the
// inputs again.
int collect_flexitune_set(output_record* record, int type, bool restart) {
  flexitune_sketch_set& set = flexitune_set;
  sketch_fields* sk = record ? sketch_of(record) : nullptr;
  if (type == 1) {
    if (!sk || !sk->model) return 0;
    // Slot numbers mean something only within their model, so a change of model drops the inputs
    // together with the arrays.
    if (!set.active || set.model != sk->model) {
      clear_flexitune_set();
      size_t slots = slot_count_of(sk->model);
      set.model = sk->model;
      set.slot_flags.assign(slots, 1);
      set.input_marks.assign(slots, 0);
      set.slot_words.assign(slots, 0);
      set.active = true;
    }
  }
  if (!set.active) return 0;
  // The flags start from hidden on each collection, so a variable that has left the view does not
  // stay shown.
  if (type != 2 && sk && sk->model == set.model) {
    std::fill(set.slot_flags.begin(), set.slot_flags.end(), uint8_t{1});
    for (const char* name : {"Time", "TIME STEP", "FINAL TIME", "SAVEPER"}) {
      int32_t v = symtab_lookup(set.model, name);
      if (v > 0 && model_valid_index(set.model, v)) {
        uint32_t slot = var_record(set.model, v)[VR_SLOT];
        if (slot < set.slot_flags.size()) set.slot_flags[slot] = 0;
      }
    }
    for (uint32_t k = 1; k < sketch_count(sk->view); ++k) {
      const uint8_t* r = sketch_object(sk->view, k);
      // With a hidden level of 2, variables at levels 0 to 2 pass and one at level 3 stays hidden.
      if (!r || r[2] != SK_VARIABLE || !(r[17] & 1) || r[18] > sk->hidden_level) continue;
      int32_t v = sk32(r, 4);
      if (model_valid_index(set.model, v) && var_kind_of(set.model, v) <= 25) show_variable_slots(set.model, v, 0);
    }
  }
  std::fill(set.input_marks.begin(), set.input_marks.end(), uint8_t{0});
  // Emptying the list here makes the loop below find no input, so inputs_present turns false and
  // the kinds are dropped as well.
  if (type == 2) {
    set.inputs.clear();
    set.active = false;
  }
  bool any = false;
  for (const flexitune_input_entry& e : set.inputs) {
    // add_flexitune_input takes slots without a range check, so they are checked here before they
    // index the flags and the marks, which have the same length.
    if (e.value_kind == 0 || e.slot < 0 || static_cast<size_t>(e.slot) >= set.slot_flags.size()) continue;
    if (!any) {
      model_parts* parts = model_parts_of(set.model);
      // The kinds are copied at the first usable input, so the changes below go into the copy and
      // the model's own table stays as it is.
      if (set.kinds.empty() && parts) set.kinds = parts->slot_kinds;
      any = true;
    }
    set.input_marks[e.slot] = 2;
    set.slot_flags[e.slot] = 2;
    // The kinds can be shorter than the flags, which are sized by the larger of two tables.
    if (static_cast<size_t>(e.slot) < set.kinds.size())
      set.kinds[e.slot] = e.value_kind == FLEXITUNE_INPUT_CONSTANT ? 23 : 17;
  }
  set.inputs_present = any;
  if (!any) {
    set.inputs.clear();
    set.kinds.clear();
  }
  if (type == 1 && restart) interactive_run_request(2);
  return 1;
}

int collect_flexitune_variables(output_record* record, int type) { return collect_flexitune_set(record, type, true); }

// A slot already listed gets its new kind in place, so no slot is listed twice. Kind 0 is turned
// away because it marks a free entry. The input holds nothing until the next collection marks it.
bool add_flexitune_input(int32_t slot, int32_t value_kind) {
  flexitune_sketch_set& set = flexitune_set;
  if (!set.active || set.inputs.size() >= FLEXITUNE_MAX_INPUTS || value_kind == 0) return false;
  for (flexitune_input_entry& e : set.inputs)
    if (e.slot == slot) {
      e.value_kind = value_kind;
      return true;
    }
  set.inputs.push_back({slot, value_kind});
  return true;
}

int flexitune_slot_flag(int32_t slot) {
  const flexitune_sketch_set& set = flexitune_set;
  if (!set.active || !set.model || set.model != current_model || slot < 0 ||
      static_cast<size_t>(slot) >= set.slot_flags.size())
    return -1;
  return set.slot_flags[slot];
}

namespace {

// The inputs of the set hold their values while an interactive run of its
// model re-runs: the slot of a value cell marked as an input, else -1.
int32_t held_slot(uint32_t cell) {
  const flexitune_sketch_set& set = flexitune_set;
  if (!set.active || !set.inputs_present || !set.model || set.model != current_model) return -1;
  const run_arena& ar = interp_arena;
  // Cells below the value vector must go first, as the unsigned subtraction would wrap. With the
  // vector at 1000, cell 1007 is slot 7, while cell 990 would become a huge number.
  if (cell < ar.value_vector) return -1;
  const uint32_t slot = cell - ar.value_vector;
  return slot < set.input_marks.size() && set.input_marks[slot] == 2 ? int32_t(slot) : -1;
}

// The initial values are computed with the set suspended: only inputs that
// count as constants (a slider's) hold then, so a held level starts from
// its initial value.
bool input_cell_held(uint32_t cell) {
  const int32_t slot = held_slot(cell);
  if (slot < 0) return false;
  if (!flexitune_holds_suspended) return true;
  const std::vector<uint8_t>& kinds = flexitune_set.kinds;
  return size_t(slot) < kinds.size() && kinds[size_t(slot)] == 23;
}

// A level that is an input stays where it was put: its rate is 0.
void hold_input_levels() {
  const flexitune_sketch_set& set = flexitune_set;
  if (!set.active || !set.inputs_present || set.model != current_model) return;
  float* cells = interp_arena.cells();
  if (!cells) return;
  // A level's rate lies at the same offset from rate_vector as its value from value_vector, so one
  // slot number serves both.
  const int32_t levels = std::min<int32_t>(sim_level_count, int32_t(set.input_marks.size()));
  for (int32_t slot = 1; slot < levels; ++slot)
    if (set.input_marks[size_t(slot)] == 2) cells[interp_arena.rate_vector + uint32_t(slot)] = 0;
}

}  // namespace

void install_flexitune_holds() {
  interp_services.flexitune_held = input_cell_held;
  interp_services.flexitune_hold_rates = hold_input_levels;
}

void remove_flexitune_holds() {
  // Each pointer is cleared only while it still points to this file's function, so a hold
  // installed later by other code survives.
  if (interp_services.flexitune_held == input_cell_held) interp_services.flexitune_held = nullptr;
  if (interp_services.flexitune_hold_rates == hold_input_levels) interp_services.flexitune_hold_rates = nullptr;
}
