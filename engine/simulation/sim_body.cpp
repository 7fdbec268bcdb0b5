// The run body: initial values, the initial saving time and the time loop;
// and the protected run that owns the recovery point around it.
#include <cstring>

#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/random_streams.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/kalman_filter.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/external_functions.h"
#include "engine/simulation/sim_checks.h"
#include "engine/simulation/sim_controls.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/sim_protected.h"
#include "engine/simulation/run_resume_states.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/sim_time_loop.h"

sim_fault_record sim_run_fault;

namespace {

constexpr int MSG_SIMULATION_FINISHED = 1094;
constexpr int MSG_PAYOFF_IS = 1095;
// Titles of the covariances written to the Kalman debug file as the filter
// starts.
constexpr int MSG_KALMAN_P_BEFORE = 1082;
constexpr int MSG_KALMAN_P_STARTED = 1083;
constexpr int MSG_KALMAN_COVXP_STARTED = 1084;
constexpr int MSG_KALMAN_P_PAYOFF = 1085;
constexpr int MSG_KALMAN_COVXP_PAYOFF = 1086;

// Slots the run computes (shown as missing until computed): kinds 1 to 21
// other than Data and the spreadsheet and assign-once kinds.
// (As a mask of kinds, so that a pass over every slot takes no branch.)
constexpr uint32_t COMPUTED_KINDS =
    ((uint32_t{1} << 22) - 2) & ~(uint32_t{1} << 5 | uint32_t{1} << 6 | uint32_t{1} << 12);
bool computed_kind(uint8_t kind) { return kind < 32 && ((COMPUTED_KINDS >> kind) & 1); }

const uint8_t* slot_kinds() { return model_parts_of(sim_model)->slot_kinds.data(); }

void mark_computed_slots_missing(char kind) {
  if (kind != 'R' && kind != 'r') return;
  const uint8_t* kinds = slot_kinds();
  const float na = na_value();
  const bool game_running = game_state == 2;
  if (!direct_write && !game_running && !resume_run) {
    for (int32_t i = 0; i < sim_slot_count; ++i) sim_values[i] = computed_kind(kinds[i]) ? na : sim_values[i];
    std::memcpy(sim_last_saved, sim_values, sizeof(float) * size_t(sim_slot_count));
  } else if (!direct_write) {
    for (int32_t i = 0; i < sim_slot_count; ++i) sim_last_saved[i] = computed_kind(kinds[i]) ? na : sim_values[i];
  } else if (!game_running) {
    for (int32_t i = 0; i < sim_slot_count; ++i)
      if (computed_kind(kinds[i])) sim_values[i] = na;
  }
  // A Flexitune selection would also mark its items here; Flexitune is not
  // part of the engine yet.
}

void read_run_controls() {
  sim_dt = sim_values[sim_fixed_slots.time_step];
  sim_final_time = sim_values[sim_fixed_slots.final_time];
  sim_saveper = sim_values[sim_fixed_slots.saveper];
  sim_set_clock(sim_values[0], sim_dt);
}

int initial_values(char kind) {
  struct holds_suspended {
    holds_suspended() { flexitune_holds_suspended = true; }
    ~holds_suspended() { flexitune_holds_suspended = false; }
  } suspended;
  const bool game_running = game_state == 2;
  if (resume_run && sim_stored_values.size() == size_t(sim_slot_count)) {
    const uint8_t* kinds = slot_kinds();
    for (int32_t i = 0; i < sim_slot_count; ++i)
      if (computed_kind(kinds[i])) sim_values[i] = sim_stored_values[size_t(i)];
  }
  mark_computed_slots_missing(kind);
  if (game_running || resume_random_states) {
    restore_random_states();
  } else {
    if (!resume_run) exec_init_time();
    reseed_random_streams(RANDOM_MODEL);
  }
  sim_initial_time = sim_time = sim_values[0];
  if (kind == 'R' || kind == 'r') {
    sim_status_update(MSG_STARTING_AT, double(sim_initial_time));
    if (stop_request) {
      stop_request = 0;
      return -1;
    }
  }
  reset_data_cursors();
  if (!game_running && !resume_run) {
    sim_time_hi = sim_time_lo = sim_time;
    update_data_values();
    exec_init_tstep();
  }
  sim_set_clock(sim_time, sim_values[sim_fixed_slots.time_step]);
  update_data_values();
  if (resume_run) {
    load_function_states(-1);
    exec_comp_reinit();
  }
  else if (game_running)
    load_function_states(-1);  // the records as the previous interval left them
  else
    exec_comp_init();
  // A game's next interval and a resumed run compute again the time they
  // start at, whose amounts the accumulating records have already taken.
  state_resuming = game_running || resume_run;
  return 0;
}

}  // namespace

int run_simulation(char kind) {
  const int8_t quiet = message_quiet;
  // The external function library hears of every simulation; one that stops
  // between steps (kind r) hears of its end when the run ends.
  external_simulation_setup(kind);
  struct shutdown_after {
    bool keep = false;
    ~shutdown_after() {
      if (!keep) external_simulation_shutdown();
    }
  } after;
  current_slot = 1;
  if (sim_start_callback) sim_start_callback(0);
  if (sim_output_links.run_starting) sim_output_links.run_starting();
  int r = initial_values(kind);
  if (r != 0) {
    message_quiet = quiet;
    return r;
  }
  const bool saving = (kind == 'R' || kind == 'r') && sim_values[sim_fixed_slots.saveper] != 0;
  if (integration_method == METHOD_DIFFERENCE && saving) {
    r = save_step(0);
    if (r != 0) return r;
  }
  // Saved whatever the method: the state before the time's draws is what a
  // run file keeps for a run resumed from its end.
  save_random_states();
  exec_comp_tstep();
  const bool recheck = (kind == 'R' || kind == 'r') && !direct_write && game_state != 2 && flexitune_state == 0 &&
                       initial_check_wanted();
  if (recheck)
    recheck_initial_values();
  else
    exec_comp_aux();
  read_run_controls();
  if (check_run_controls() != 0) {
    message_quiet = quiet;
    return -1;
  }
  sim_restart_step_count(sim_time);
  if (kalman_on) {
    kalman_debug_covariances(message_text(MSG_KALMAN_P_BEFORE),
                             format_text(" covxp before init_kalman: - (Time = %g)\n", double(sim_values[0])).c_str());
    kalman_starting = true;
    kalman_start_run();
    kalman_starting = false;
    kalman_debug_covariances(message_text(MSG_KALMAN_P_STARTED), message_text(MSG_KALMAN_COVXP_STARTED));
  }
  start_payoff_accumulation();
  accumulate_payoff(1, 'I');
  if (kalman_on) kalman_debug_covariances(message_text(MSG_KALMAN_P_PAYOFF), message_text(MSG_KALMAN_COVXP_PAYOFF));
  if (!message_quiet) check_variable_ranges(0);
  if (kind == 'S' && sim_values[sim_fixed_slots.saveper] != 0) {
    sens_store_saved_values();
    sim_next_save = static_cast<float>(double(sim_time) + double(sim_saveper));
  }
  if (saving) {
    if (integration_method != METHOD_DIFFERENCE) {
      r = save_step(0);
      if (r != 0) return r;
    }
    sim_next_save = static_cast<float>(double(sim_time) + double(sim_saveper));
  }
  run_phase = 6;
  if (kind == 'r') {
    after.keep = true;
    return 0;
  }
  r = time_loop(-1, kind, 1);
  accumulate_payoff(1, 'F');
  run_phase = 4;
  if (kalman_on) sim_payoff = kalman_run_payoff();
  return r;
}

namespace {

// What is left to do after a fault ended the body: the variable named, the
// state at the fault saved, the payoff made missing.
void recover_from_fault() {
  run_phase = 4;
  sim_fault_raised = false;
  fpu_reset();
  report_run_fault();
  sim_run_fault.pending = true;
  sim_run_fault.time = sim_values[0];
  if (direct_write || (sim_last_saved && sim_last_saved[0] != sim_values[0])) save_step(1);
  sim_payoff = na_value();
}

}  // namespace

int simulate_protected(int mode, const char* run_name, const char* sensitivity_control, int initial_only) {
  sim_run_fault = sim_fault_record{};
  sim_fault_raised = false;
  if (direct_write && begin_direct_run_file(run_name, sensitivity_control, 0) < 0) return -1;
  run_phase = 5;
  int r = 0;
  try {
    sim_fault_trap trap;
    r = run_simulation(initial_only ? 'r' : mode == 3 ? 'O' : 'R');
    // An initial-only run stays between steps, ready to continue.
    if (!initial_only) run_phase = 4;
  } catch (const engine_recovery& recovery) {
    if (recovery.level != LEVEL_RECOVER) throw;
    recover_from_fault();
    if (initial_only) r = -1;
  }
  if (initial_only) return r;
  if (sim_output_links.run_body_done) sim_output_links.run_body_done();
  if (sim_finished_callback) sim_finished_callback(0);
  run_payoff_value = float(sim_payoff);
  if (mode < 3 && r >= 0 && run_name && *run_name) {
    // A sensitivity run keeps its file open for the series that follows.
    const bool series = sensitivity_control && *sensitivity_control && sens_settings.index.built && !direct_write &&
                        !sim_run_fault.pending;
    if (series ? write_sensitivity_run(run_name) < 0 : write_run_file(run_name, current_run_store, 0) < 0) r = -1;
  }
  // An abandoned minimal-memory run leaves no run file behind.
  if (direct_run_file_open()) discard_direct_run_file();
  if (game_state != 2 && sim_payoff != 0 && !is_na(float(sim_payoff))) {
    sim_status_update(MSG_SIMULATION_FINISHED, double(sim_values[0]));
    report_numbered(LEVEL_PLAIN, MSG_PAYOFF_IS, sim_payoff);
  }
  if (game_state != 1 && game_state != 2) reset_random_streams(0);
  if (game_state == 2 && sim_time_hi > sim_final_time) game_state = 3;
  return r;
}
