// Derived data: data variables whose set-up (":=") equations are evaluated
// over the data times before the run, and the linking of calibration records
// to the data variables.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/equations/interpreter.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/vector_argument.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"

namespace {

// Computes derived data variables before the run by executing the set-up code once for each
// evaluation time, with the raw data of that time loaded into the value cells.
// compute_derived_data borrows the run's cells, clock and fault handler, makes a first pass at
// time 0, then lets evaluate_over_data_times fill the derived variables through store_derived. The
// borrowed state is put back before the result is judged. On success, variables without values
// leave the list, and calibration records are then linked to those that remain.
struct derived_fault {};

// Installed as the fault handler during the pass, it turns a calculation fault into an exception
// that compute_derived_data catches.
[[noreturn]] void derived_fault_handler() { throw derived_fault{}; }

void run_data_code() {
  if (data_code_runner) {
    data_code_runner();
    return;
  }
  for (uint32_t block : segment_lists[SEG_SETUP]) interpret_code_block(block);
}

// The run's own values come first, then the value vector in the interpreter's arena; null when
// neither exists, which makes compute_derived_data give 0.
float* value_cells() {
  if (sim_values) return sim_values;
  return interp_arena.words ? interp_arena.cells() + interp_arena.value_vector : nullptr;
}

bool is_derived(const data_var& v) { return (v.mode & DATA_DERIVED) != 0; }

void store_derived(data_var& v, float value, int32_t index) {
  // A summed variable keeps a single running total in values[0] and the index of the last
  // addition. Its presence bit is set later, in drop_empty_derived.
  if (v.mode & DATA_SUMMED) {
    if (v.values.empty()) v.values.push_back(0);
    v.values[0] += value;
    v.summed_index = index;
    return;
  }
  if (v.presence.size() < data_axis.times.size()) v.presence.resize(data_axis.times.size(), false);
  // Each entry is the total so far: results 2, 3, 5 are stored as 2, 5, 10.
  if (v.mode & DATA_CUMULATIVE) {
    v.values.push_back(v.values.empty() ? value : v.values.back() + value);
    v.presence[size_t(index)] = true;
    return;
  }
  // The mark is tried on a copy, so that comparing it with the old map shows whether this data
  // time already had a value.
  std::vector<bool> marks = v.presence;
  if (v.point_time != 0)
    mark_data_time(index, marks, v.point_time);
  else
    marks[size_t(index)] = true;
  if (marks == v.presence && !v.values.empty()) {
    // Two evaluation times met one data time: the later value stands.
    v.values.back() = value;
    return;
  }
  v.presence = marks;
  v.values.push_back(value);
}

// Every derived variable that stored nothing is reported (ten at most) and
// leaves the list: it reads its own slot from then on.
void drop_empty_derived() {
  int reported = 0;
  // `at` points to the link that leads to the current record, so the first record is unlinked the
  // same way as the others.
  for (data_var** at = &data_var_list; *at;) {
    data_var* v = *at;
    if (is_derived(*v) && v->values.empty()) {
      if (reported < 10) {
        int saved_quiet = message_quiet;
        // The quiet setting is lifted for these messages and restored afterwards.
        message_quiet = 0;
        report_numbered(LEVEL_WARNING, MSG_DERIVED_NO_VALUES,
                        (builtin_slot_namer ? builtin_slot_namer(v->slot) : std::string("?")).c_str());
        if (++reported == 10) report_numbered(LEVEL_PLAIN, MSG_DERIVED_MORE);
        message_quiet = int8_t(saved_quiet);
      }
      *at = v->next;
      delete v;
      continue;
    }
    if (v->mode & DATA_SUMMED) {
      v->presence.assign(data_axis.times.size(), false);
      if (v->summed_index >= 0 && size_t(v->summed_index) < v->presence.size())
        v->presence[size_t(v->summed_index)] = true;
    }
    // This must follow the tests above, since it strips the flag bits outside DATA_MODE_MASK that
    // they read.
    v->mode &= DATA_MODE_MASK;
    v->cursor = -1;
    at = &v->next;
  }
}

void link_calibration_records() {
  for (calibration_record* r = calibration_list; r; r = r->next) {
    if (!r->active || r->type == 'P') continue;
    const data_var* v = find_data_variable(r->slot);
    if (!v) {
      report_numbered(LEVEL_INTERNAL, MSG_CALIBRATION_UNMATCHED);
      continue;
    }
    // The record keeps a plain pointer to the variable, so linking has to come after the empty
    // derived variables are deleted.
    r->data = v;
    r->attribute = v->attribute;
  }
}

void evaluate_over_data_times(float* cells) {
  const std::vector<float>& axis = data_axis.times;
  const std::vector<float>& times = data_axis.evaluation_times.empty() ? axis : data_axis.evaluation_times;
  for (data_var* v = data_var_list; v; v = v->next)
    if (!is_derived(*v)) v->cursor = -1;
  size_t index = 0;
  // Each evaluation time moves up to the first axis time not below it: with axis 0, 1, 2, a time
  // of 0.5 is evaluated at 1. Times beyond the last axis time end the pass.
  for (float t : times) {
    while (index < axis.size() && axis[index] < t) ++index;
    if (index >= axis.size()) break;
    cells[0] = axis[index];
    sim_set_clock(axis[index], sim_dt);
    for (data_var* v = data_var_list; v; v = v->next) {
      if (is_derived(*v)) continue;
      if (index < v->presence.size() && v->presence[index]) {
        // The cursor counts the set bits met so far and so indexes the packed values. Walking the
        // axis itself, marks 1, 0, 1 with values 4, 6 load 4, NA, 6.
        v->cursor += 1;
        cells[v->slot] = size_t(v->cursor) < v->values.size() ? v->values[size_t(v->cursor)] : na_value();
      } else {
        cells[v->slot] = na_value();
      }
    }
    run_data_code();
    // Results are collected only after the code has run for this time; an NA result stores
    // nothing.
    for (data_var* v = data_var_list; v; v = v->next)
      if (is_derived(*v) && !(v->mode & DATA_NO_VALUE) && !is_na(cells[v->slot]))
        store_derived(*v, cells[v->slot], int32_t(index));
  }
}

}  // namespace

void (*data_code_runner)() = nullptr;

int compute_derived_data() {
  if (!data_var_list && !calibration_list) return 1;
  float* cells = value_cells();
  if (!cells) return 0;
  void (*saved_handler)() = interp_services.fpe_handler;
  bool saved_armed = fault_trap_armed;
  interp_services.fpe_handler = derived_fault_handler;
  fault_trap_armed = true;
  fpu_reset();
  // The pass uses the run's values as its scratch (Time among them, set to
  // each data time): they are put back as it found them, so that a game's
  // next interval or a resumed run goes on from the time it stands at.
  const float saved_time = sim_time;
  const run_arena& arena = interp_arena;
  // The number of cells to save is the run's slot count or, failing that, the distance between the
  // arena's two vectors: offsets 100 and 340 give 240. The last resort is 1, the Time cell.
  const size_t cell_count = sim_values && sim_slot_count > 0 ? size_t(sim_slot_count)
                            : arena.rate_vector > arena.value_vector ? size_t(arena.rate_vector - arena.value_vector)
                                                                     : 1;
  const std::vector<float> saved_cells(cells, cells + cell_count);
  int result = 1;
  try {
    cells[0] = 0;
    sim_set_clock(0, sim_dt);
    // The first pass starts raw variables at their first value, or NA when they have none. Its
    // results are not stored; only the pass over the data times stores any.
    for (data_var* v = data_var_list; v; v = v->next) {
      if (v->mode & DATA_NO_VALUE)
        cells[v->slot] = 1.0f;
      else if (!is_derived(*v))
        cells[v->slot] = v->values.empty() ? na_value() : v->values[0];
    }
    init_phase = true;
    run_data_code();
    init_phase = false;
    evaluate_over_data_times(cells);
  } catch (const derived_fault&) {
    // Cell 0 still holds the data time at which the fault arose, as the saved cells are copied
    // back only later.
    report_numbered(LEVEL_ERROR, MSG_DERIVED_FAULT, builtin_current_variable().c_str(), double(cells[0]));
    result = 0;
  } catch (const engine_recovery&) {
    result = 0;
  }
  // A fault may have skipped the reset inside the try block, so the phase is cleared here for both
  // outcomes.
  init_phase = false;
  std::copy(saved_cells.begin(), saved_cells.end(), cells);
  sim_set_clock(saved_time, sim_dt);
  interp_services.fpe_handler = saved_handler;
  fault_trap_armed = saved_armed;
  for (data_var* v = data_var_list; v; v = v->next) v->cursor = -1;
  // After a failure the list keeps its derived variables and their flags, and no calibration
  // record is linked.
  if (!result) return 0;
  drop_empty_derived();
  link_calibration_records();
  return 1;
}
