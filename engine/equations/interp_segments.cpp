// Simultaneous sets, the segment runners and the re-run of the current-loop
// list for external solvers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/report.h"

namespace {

constexpr int SIMULTANEOUS_ROUNDS = 100;
constexpr double SETTLE_TOLERANCE = 0.001;

bool settled(const float* now, const std::vector<float>& before) {
  for (size_t i = 0; i < before.size(); ++i) {
    double change = std::fabs(double(now[i]) - double(before[i]));
    if (change > SETTLE_TOLERANCE && change > SETTLE_TOLERANCE * std::fabs(double(before[i]))) return false;
  }
  return true;
}

// Sets the rate flag for its lifetime, so that a fault leaves it clear.
struct rate_flag_scope {
  rate_flag_scope() { rate_flag = true; }
  ~rate_flag_scope() { rate_flag = false; }
};

// A compiled segment that asked for the step to end has returned: the step
// ends here, in the engine's own frames.
void end_step_if_asked() {
  if (!outside_step_end) return;
  outside_step_end = false;
  if (interp_services.fpe_handler) interp_services.fpe_handler();
}

void run_segment(segment_kind kind) {
  if (compiled_entries[kind]) {
    compiled_entries[kind]();
    end_step_if_asked();
  } else {
    run_segment_list(kind);
  }
}

}  // namespace

void iterate_simultaneous_blocks(uint32_t list) {
  const run_arena& ar = interp_arena;
  float* cells = ar.cells() + ar.settle_begin;
  std::vector<float> before(ar.settle_end - ar.settle_begin);
  // A game's next interval and a resumed run compute again the time they
  // start at, whose sets settled there already: a set that a round does not
  // move keeps the values it settled to (another round would move them a
  // little), one that a decision moved is solved again from them.
  const bool settled_before = state_resuming && run_phase == 5;
  for (int round = 0; round < SIMULTANEOUS_ROUNDS; ++round) {
    before.assign(cells, cells + before.size());
    for (uint32_t p = list; ar.words[p]; ++p) interpret_code_block(ar.words[p]);
    if (settled(cells, before)) {
      if (settled_before && round == 0) std::copy(before.begin(), before.end(), cells);
      return;
    }
  }
  report_numbered(LEVEL_ERROR, MSG_SIMULTANEOUS_UNSETTLED, double(ar.cells()[ar.value_vector]));
}

void update_current_slot() {
  if (compiled_entries[SEG_RATE]) return;
  const run_arena& ar = interp_arena;
  current_slot = int32_t(current_target) - int32_t(rate_flag ? ar.rate_vector : ar.value_vector);
}

void exec_comp_rate() {
  {
    rate_flag_scope scope;
    run_segment(SEG_RATE);
  }
  if (flexitune_state && interp_services.flexitune_hold_rates) interp_services.flexitune_hold_rates();
}

void exec_comp_delay() {
  if (compiled_entries[SEG_DELAY]) {
    compiled_entries[SEG_DELAY]();
    end_step_if_asked();
  } else if (!segment_lists[SEG_DELAY].empty()) {
    rate_flag_scope scope;
    run_segment_list(SEG_DELAY);
  }
}

void exec_comp_tstep() { run_segment(SEG_TSTEP); }
void exec_comp_aux() { run_segment(SEG_AUX); }
void exec_comp_init() { run_segment(SEG_INIT); }
void exec_comp_reinit() { run_segment(SEG_REINIT); }
void exec_init_time() { run_segment(SEG_INIT_TIME); }
void exec_init_tstep() { run_segment(SEG_INIT_TSTEP); }

extern "C" int trevik_execute_curloop() {
  try {
    error_recovery_scope recovery;
    if (compiled_execute_curloop) return compiled_execute_curloop();
    if (!current_loop_list) return 0;
    const run_arena& ar = interp_arena;
    for (uint32_t p = current_loop_list; ar.words[p]; ++p) interpret_code_block(ar.words[p]);
    return 1;
  } catch (const engine_recovery& r) {
    // A fault abandoned the blocks; the caller's run goes on with its own
    // recovery point, and the floating-point state starts clean.
    if (r.level != LEVEL_RECOVER) throw;
    fpu_trap_errors();
    return -1;
  }
}
