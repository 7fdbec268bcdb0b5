// Stepping and finishing a run started open (see stepped_run.h).
#include "engine/simulation/stepped_run.h"

#include <string>

#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/sim_protected.h"
#include "engine/simulation/sim_run.h"
#include "engine/simulation/sim_time_loop.h"

// The run file writer (run_file.h, whose run summary variable clashes with
// run control's accessor of the same name).
int write_run_file(const char* file_name, const run_store_t* store, int keep_open);

namespace {

constexpr uint8_t PHASE_BETWEEN_STEPS = 6;
constexpr uint8_t PHASE_RUNNING = 5;
constexpr uint8_t PHASE_ENDED = 4;
constexpr int NOT_STEPPING = 2;

}  // namespace

int step_open_run(int steps) {
  if (run_phase == 0) return -2;
  if (run_phase != PHASE_BETWEEN_STEPS || flexitune_state != 0) return NOT_STEPPING;
  if (sim_final_time <= sim_time_hi) return 0;
  if (steps == 0) return 1;
  int r;
  run_phase = PHASE_RUNNING;
  try {
    sim_fault_trap trap;
    r = time_loop(steps < 0 ? -1 : steps, 'R', 0);
    run_phase = PHASE_BETWEEN_STEPS;
  } catch (const engine_recovery& recovery) {
    run_phase = PHASE_ENDED;
    if (recovery.level != LEVEL_RECOVER) throw;
    // The fault is reported and the state at the fault saved; the run stays
    // open (and steps no further) until it is finished.
    sim_fault_raised = false;
    fpu_reset();
    report_run_fault();
    // Finishing the run says it was stopped, as a run to the end does.
    sim_run_fault.pending = true;
    sim_run_fault.time = sim_values[0];
    if (sim_last_saved && sim_last_saved[0] != sim_values[0]) save_step(1);
    sim_payoff = na_value();
    return -1;
  }
  if (r < 0) run_phase = PHASE_ENDED;
  // The end of a game's interval is not the end of the run.
  if (r == 0 && game_state == 2) return sim_final_time > sim_time_hi ? 1 : 0;
  return r;
}

int finish_open_run(int32_t menu_number) {
  if (run_phase == 0) return -1;
  const std::string name = current_model ? model_parts_of(current_model)->run.run_name : std::string();
  if (sim_finished_callback) sim_finished_callback(0);
  int written = -1;
  if (!name.empty()) written = write_run_file(name.c_str(), current_run_store, 0);
  if (direct_run_file_open()) discard_direct_run_file();
  const bool game = game_state != 0;
  if (!game) reset_random_streams(0);
  end_run();
  if (written >= 0) complete_stepped_run(menu_number);
  if (game) {
    // The game waits for its next interval, or ends with the model's time.
    game_output_mode = 4;
    if (sim_final_time <= sim_time_hi) end_game();
  }
  // A run a fault stopped is told once its file is written (the level-8
  // report may return to the command level), in the words of a run to the
  // end.
  if (sim_run_fault.pending) {
    sim_run_fault.pending = false;
    report_numbered(LEVEL_RECOVER, MSG_STOPPED_BY_ERROR, double(sim_run_fault.time));
  }
  return 1;
}
