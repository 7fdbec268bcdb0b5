// The fault handler, the naming of the variable at fault and the step-wise
// continuation of a run under the fault trap.
#include "engine/simulation/sim_fault.h"

#include <cmath>

#include "engine/equations/interpreter.h"
#include "engine/equations/render_names.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/sim_time_loop.h"

bool sim_fault_raised = false;
bool kalman_starting = false;

namespace {

constexpr int MSG_NO_ELEMENT_SELECTED = 2574;
constexpr int MSG_SEVERAL_ELEMENTS_SELECTED = 2575;

// The fault that abandons the run was reported where it arose (a selection
// error): the owner's fault report does not name it again as an arithmetic
// one.
bool fault_reported = false;

// Beyond this a level is taken to have run away.
constexpr double RUNAWAY_LIMIT = 1.7014117e38;
constexpr double RUNAWAY_SHARE = 0.0001;

}  // namespace

void sim_fpe_handler() {
  fpu_reset();
  sim_fault_raised = true;
  throw engine_recovery{LEVEL_RECOVER};
}

void sim_selection_check(int, int flags, int count) {
  const bool none = count == 0;
  if (!(none ? (flags & 1) != 0 : count > 1 && (flags & 2) != 0)) return;
  int32_t slot = current_slot;
  update_current_slot();
  if (current_slot > 0 && current_slot < sim_slot_count) slot = current_slot;
  const double time = sim_values ? double(sim_values[0]) : double(sim_time);
  report_numbered(LEVEL_ERROR, none ? MSG_NO_ELEMENT_SELECTED : MSG_SEVERAL_ELEMENTS_SELECTED,
                  value_offset_name(sim_model, slot), time);
  fault_reported = true;
  sim_fpe_handler();
}

sim_fault_trap::sim_fault_trap()
    : was_armed_(fault_trap_armed),
      saved_handler_(interp_services.fpe_handler),
      saved_check_(interp_services.external_function_check) {
  fpu_reset();
  fault_reported = false;
  interp_services.fpe_handler = sim_fpe_handler;
  interp_services.external_function_check = sim_selection_check;
  fault_trap_armed = true;
}

sim_fault_trap::~sim_fault_trap() {
  fault_trap_armed = was_armed_;
  interp_services.fpe_handler = saved_handler_;
  interp_services.external_function_check = saved_check_;
}

const char* find_runaway_level() {
  if (!sim_values || !sim_rates) return message_text(MSG_UNIDENTIFIED_LEVEL);
  for (int32_t i = 0; i < sim_level_count; ++i) {
    double rate = sim_rates[i];
    if (rate == 0) continue;
    double r = std::fabs(rate) * (sim_dt < 1 ? double(sim_dt) : 1.0);
    double v = sim_values[i];
    bool blamed;
    if (!sim_last_saved || v != double(sim_last_saved[i]))
      blamed = std::fabs(v) > RUNAWAY_LIMIT || r > RUNAWAY_LIMIT || !std::isfinite(v) || !std::isfinite(r);
    else
      blamed = r >= RUNAWAY_SHARE * (sim_dt > 1 ? std::fabs(v) / double(sim_dt) : std::fabs(v));
    if (blamed) return value_offset_name(sim_model, i);
  }
  return message_text(MSG_UNIDENTIFIED_LEVEL);
}

void report_run_fault() {
  if (fault_reported) {
    fault_reported = false;
    return;
  }
  if (kalman_starting) {
    report_numbered(LEVEL_ERROR, MSG_FAULT_STARTING_KALMAN);
    kalman_starting = false;
  }
  double time = sim_values ? double(sim_values[0]) : double(sim_time);
  if (current_slot != 0) {
    int32_t slot = current_slot;
    // The interpreter knows the cell it was computing; its slot names the
    // variable (a rate cell names its level).
    update_current_slot();
    if (current_slot > 0 && current_slot < sim_slot_count) slot = current_slot;
    report_numbered(LEVEL_ERROR, MSG_FAULT_COMPUTING, value_offset_name(sim_model, slot), time);
  } else {
    report_numbered(LEVEL_ERROR, MSG_FAULT_INTEGRATING, find_runaway_level(), time);
  }
  report_numbered(LEVEL_PLAIN, MSG_FAULT_CAUSES);
  if (sim_values)
    for (int32_t i = 0; i < sim_slot_count; ++i)
      if (!std::isfinite(sim_values[i])) sim_values[i] = na_value();
}

int continue_time_loop(int steps) {
  int result;
  try {
    sim_fault_trap trap;
    result = time_loop(steps, 'R', 0);
  } catch (const engine_recovery& r) {
    if (r.level != LEVEL_RECOVER) throw;
    sim_fault_raised = false;
    fpu_reset();
    result = -1;
  }
  return result;
}
