// The range check, the initial-value recheck and the settle test.
#include "engine/simulation/sim_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/compile_model.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/render_names.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/declared_range.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"

namespace {
// The ranges the model itself declares.
bool model_declared_range(int32_t variable, float* minimum, float* maximum) {
  return declared_range(sim_model, variable, minimum, maximum);
}
}  // namespace

// Replacing this function between two checks takes effect at the next one: check_variable_ranges
// compares it with the source its list was gathered from and gathers again when they differ.
bool (*sim_declared_range)(int32_t, float*, float*) = model_declared_range;
uint8_t* slot_message_flags = nullptr;
float initial_check_absolute = na_value();
float initial_check_relative = na_value();

namespace {

constexpr uint8_t MUTE_ABOVE = 0x08;
constexpr uint8_t MUTE_BELOW = 0x10;
// STATE_INSIDE has to stay 0, because check_variable_ranges starts every slot's state by filling
// the vector with 0.
constexpr uint8_t STATE_INSIDE = 0, STATE_ABOVE = 1, STATE_BELOW = 2;
constexpr double SETTLE_SHARE = 0.001;

std::vector<uint8_t> range_state;
// Entry 0 belongs to slot sim_level_count, not to slot 0.
std::vector<float> settle_snapshot;

bool is_set(float v) { return !is_na(v); }

uint8_t flags_of(int32_t slot) { return slot_message_flags ? slot_message_flags[slot] : 0; }

// Compares one element with its bounds and reports only a change of state. With bounds 0 and 10,
// the values 5, -1, -2, 12, 4 give one message below at -1, nothing at -2, one above at 12 and one
// back inside at 4.
void check_element(int32_t variable, int32_t element, int32_t slot, float minimum, float maximum) {
  const float value = sim_values[slot];
  const double time = sim_values[0];
  // Bounds that leave no room between them, such as 5 and 5 or 10 and 0, report no departure and
  // leave the state untouched.
  const bool empty_range = is_set(minimum) && is_set(maximum) && !(minimum < maximum);
  uint8_t& state = range_state[size_t(slot)];
  if (is_set(minimum) && value < minimum) {
    if (empty_range) return;
    if (state != STATE_BELOW && !(flags_of(slot) & MUTE_BELOW))
      report_numbered(LEVEL_WARNING, MSG_BELOW_MINIMUM, time, element_name(sim_model, variable, element));
    // Recorded even when the message was muted, so that the return into the range can be
    // recognised as that of a muted departure.
    state = STATE_BELOW;
  } else if (is_set(maximum) && value > maximum) {
    if (empty_range) return;
    if (state != STATE_ABOVE && !(flags_of(slot) & MUTE_ABOVE))
      report_numbered(LEVEL_WARNING, MSG_ABOVE_MAXIMUM, time, element_name(sim_model, variable, element));
    state = STATE_ABOVE;
  } else if (state != STATE_INSIDE) {
    // A departure that was muted gets no message on return either.
    if (slot_message_flags && ((state == STATE_BELOW && (flags_of(slot) & MUTE_BELOW)) ||
                               (state == STATE_ABOVE && (flags_of(slot) & MUTE_ABOVE))))
      return;
    report_numbered(LEVEL_WARNING, MSG_BACK_IN_RANGE, time, element_name(sim_model, variable, element));
    state = STATE_INSIDE;
  }
}

}  // namespace

namespace {

// One element of a variable that declares a range, with the larger of its
// variable's and its slot's kinds: the checks during the run leave out the
// kinds above 21, the check of the initial values those above 25.
struct ranged_slot {
  int32_t variable;
  int32_t element;
  int32_t slot;
  float minimum;
  float maximum;
  uint8_t kind;
};

// The elements to check, gathered once a run: declared ranges, kinds and
// slots do not change while it runs, and walking every variable's records at
// every step cost more than the step itself.
struct ranged_slots {
  std::vector<ranged_slot> slots;
  model_db model = 0;
  bool (*source)(int32_t, float*, float*) = nullptr;
  // No slot count equals -1.
  int32_t slot_count = -1;
  bool made = false;
};
ranged_slots ranged;

void gather_ranged_slots() {
  ranged.slots.clear();
  ranged.model = sim_model;
  ranged.source = sim_declared_range;
  ranged.slot_count = sim_slot_count;
  ranged.made = true;
  const std::vector<uint8_t>& kinds = model_parts_of(sim_model)->slot_kinds;
  const int32_t count = variable_count(sim_model);
  const int32_t* list = variable_list(sim_model);
  // The model's own ranges are read from the records: most variables hold
  // no bound, and are passed by at a glance.
  const uint32_t* own_records = sim_declared_range == model_declared_range ? hblock_words(sim_model) : nullptr;
  for (int32_t n = 0; n < count; ++n) {
    int32_t v = list[n];
    // This shortcut holds only for the model's own ranges; another source may give a range to a
    // variable whose record holds no bound.
    if (own_records && !record_holds_bound(own_records + v)) continue;
    uint8_t kind = var_kind_of(sim_model, v);
    // 25 is the wider of the two limits, so one list serves both checks and check_variable_ranges
    // narrows it by kind.
    if (kind == 0 || kind > 25 || kind == KIND_TIME_BASE) continue;
    float minimum = na_value(), maximum = na_value();
    if (!sim_declared_range(v, &minimum, &maximum)) continue;
    if (!is_set(minimum) && !is_set(maximum)) continue;
    int32_t first = int32_t(var_record(sim_model, v)[VR_SLOT]);
    int32_t elements = int32_t(variable_element_count(sim_model, v));
    for (int32_t e = 0; e < elements && first + e < sim_slot_count; ++e) {
      int32_t slot = first + e;
      uint8_t slot_kind = size_t(slot) < kinds.size() ? kinds[size_t(slot)] : 0;
      // A variable of kind 3 with an element in a slot of kind 23 is stored as 23: checked at
      // initial time, passed over during the run.
      if (slot_kind != 0 && slot_kind <= 25)
        ranged.slots.push_back({v, e, slot, minimum, maximum, std::max(kind, slot_kind)});
    }
  }
}

}  // namespace

void check_variable_ranges(int during) {
  if (!sim_values || !sim_model) return;
  const uint8_t limit = during ? 21 : 25;
  // A changed slot count also restarts the states, since check_element indexes them by slot
  // without a test of its own.
  if (!during || range_state.size() != size_t(sim_slot_count)) range_state.assign(size_t(sim_slot_count), 0);
  if (!sim_declared_range) return;
  if (!during || !ranged.made || ranged.model != sim_model || ranged.source != sim_declared_range ||
      ranged.slot_count != sim_slot_count)
    gather_ranged_slots();
  for (const ranged_slot& r : ranged.slots)
    if (r.kind <= limit) check_element(r.variable, r.element, r.slot, r.minimum, r.maximum);
}

float initial_check_tolerance(int relative) {
  float own = relative ? initial_check_relative : initial_check_absolute;
  return is_na(own) ? engine_settings.initial_check[relative ? 1 : 0] : own;
}

bool initial_check_wanted() { return !is_na(initial_check_tolerance(0)) || !is_na(initial_check_tolerance(1)); }

// run_simulation calls this in place of exec_comp_aux, after a first exec_comp_tstep. The
// auxiliary pass here is therefore the one the run goes on with, and the recomputed values stay in
// sim_values.
void recheck_initial_values() {
  const float absolute = initial_check_tolerance(0), relative = initial_check_tolerance(1);
  std::vector<float> before(sim_values, sim_values + sim_slot_count);
  exec_comp_tstep();
  exec_comp_aux();
  bool first = true;
  for (int32_t i = 0; i < sim_slot_count; ++i) {
    float old_value = before[size_t(i)], new_value = sim_values[i];
    if (is_na(old_value) || old_value == new_value) continue;
    double d = std::fabs(double(old_value) - new_value);
    // Each tolerance that is set must be exceeded; an unset one has no say. With absolute 0.1 and
    // relative 0.01, a move from 100 to 100.5 passes the first but not the second (1) and is not
    // reported, while 100 to 102 is.
    bool moved = (!is_set(absolute) || d > absolute) && (!is_set(relative) || d > double(relative) * std::fabs(old_value));
    if (!moved || message_quiet) continue;
    if (first) report_numbered(LEVEL_WARNING, MSG_INITIAL_VALUES_MOVE);
    first = false;
    report_numbered(LEVEL_WARNING, MSG_INITIAL_VALUE_CHANGED, value_offset_name(sim_model, i));
  }
}

int keep_best_values(int mode) {
  if (mode < 0) {
    report_numbered(LEVEL_ERROR, MSG_SIMULTANEOUS_UNSETTLED, double(sim_values[0]));
    return 0;
  }
  // Levels occupy the slots below sim_level_count and take no part in the test.
  const int32_t from = sim_level_count, to = sim_slot_count;
  if (mode == 1) {
    settle_snapshot.assign(sim_values + from, sim_values + to);
    return 1;
  }
  // Mode 0 relies on an earlier mode 1 call: with an empty snapshot nothing is compared and the
  // answer is settled.
  for (int32_t i = from; i < to && size_t(i - from) < settle_snapshot.size(); ++i) {
    double old_value = settle_snapshot[size_t(i - from)];
    double d = std::fabs(double(sim_values[i]) - old_value);
    // The same share serves as absolute and relative limit, and both must be passed. From 1000 to
    // 1000.5 is settled (0.5 is under 1); from 2 to 2.01 is not (0.01 is over both 0.001 and
    // 0.002).
    if (d > SETTLE_SHARE && d > SETTLE_SHARE * std::fabs(old_value)) return 0;
  }
  return 1;
}

void free_check_buffers() {
  range_state.clear();
  range_state.shrink_to_fit();
  settle_snapshot.clear();
  settle_snapshot.shrink_to_fit();
  // Clears the made mark as well, so the next range check gathers its list afresh.
  ranged = ranged_slots{};
}
