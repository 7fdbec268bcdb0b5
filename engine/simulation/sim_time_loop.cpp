// The time loop and the save step.
#include "engine/simulation/kalman_filter.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sim_time_loop.h"

#include <cstring>

#include "engine/equations/interpreter.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/sim_checks.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/ui_questions.h"

int32_t direct_saved_times = 0;

namespace {

constexpr float FLOAT_LIMIT = 3.4028235e38f;

// Serves a pending stop request: 0 go on, 1 stop after saving, -1 abandon.
int serve_stop_request() {
  int32_t request = stop_request;
  if (request == 0) return 0;
  int r;
  if (game_state == 2 || request == 2) {
    r = 1;
  } else if (request == 3) {
    return -1;
  } else {
    int answer = ask_yes_no_cancel("%s", message_text(MSG_STOP_QUESTION));
    if (answer < 0) {
      r = 0;
    } else if (answer == 0) {
      stop_request = 0;
      return -1;
    } else {
      r = 1;
    }
  }
  stop_request = 0;
  return r;
}

// Records the values in the run store. A store that cannot grow is dropped
// and reported (1063, level 8); when that report returns to a command-level
// recovery point the run is abandoned here all the same, so that it is ended
// in order.
int record_in_store() {
  try {
    return run_store_record();
  } catch (const engine_recovery& r) {
    if (r.level != LEVEL_RECOVER) throw;
    return -1;
  }
}

}  // namespace

int save_step(int clamp) {
  // The Flexitune series are not part of the engine yet: nothing to append.
  sim_status_update(MSG_SIMULATING_AT, double(sim_values[0]));
  int r = serve_stop_request();
  if (r < 0) return -1;
  if (clamp)
    for (int32_t i = 0; i < sim_slot_count; ++i) {
      if (sim_values[i] > FLOAT_LIMIT) sim_values[i] = FLOAT_LIMIT;
      if (sim_values[i] < -FLOAT_LIMIT) sim_values[i] = -FLOAT_LIMIT;
    }
  if (direct_write) {
    if (run_direct_save_step() < 0) return -1;
    ++direct_saved_times;
  } else {
    if (record_in_store() < 0) return -1;
    if (sim_last_saved) std::memcpy(sim_last_saved, sim_values, sizeof(float) * size_t(sim_slot_count));
  }
  if (r == 0 && sim_fixed_slots.simulation_pause >= 0 && flexitune_state == 0) pace_simulation();
  return r;
}

int time_loop(int steps, char kind, int payoff_argument) {
  // A requested game computes its initial values only; a running one stops
  // at the end of its decision interval.
  if (game_state != 0 && game_state != 2) return 0;
  if (game_state == 2 && !(game_stop_time > sim_time_hi)) return 0;
  int r = 0;
  for (;;) {
    exec_comp_delay();
    if (kalman_on) {
      linearise_model(1);
      kalman_predict_covariance();
    }
    r = integrate_step(kind);
    sim_final_time = sim_values[sim_fixed_slots.final_time];
    sim_saveper = sim_values[sim_fixed_slots.saveper];
    accumulate_payoff(payoff_argument, 'A');
    // A save made inside a Difference step that asks to stop or abandon ends
    // the loop like any other save.
    if (r != 0) return r;
    if (message_quiet == 0 && flexitune_state == 0) check_variable_ranges(1);
    if (sim_saveper != 0 && sim_next_save < sim_time_hi) {
      if (kind == 'R') {
        if (integration_method != METHOD_DIFFERENCE) {
          r = save_step(0);
          if (r != 0) return r;
        }
      }
      if (kind == 'S') sens_store_saved_values();
      if (kind == 'R' || kind == 'S') sim_next_save = static_cast<float>(double(sim_time) + double(sim_saveper));
    }
    if (steps >= 0) {
      --steps;
      if (steps <= 0) return sim_final_time > sim_time_hi ? 1 : 0;
    }
    if (sim_final_time <= sim_time_hi) return r;
    if (game_state == 2 && game_stop_time <= sim_time_hi) return r;
  }
}
