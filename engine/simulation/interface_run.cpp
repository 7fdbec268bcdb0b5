// The interface's run entries: start, step and finish a run, the status word
// and the quiet level.
#include "engine/simulation/interface_lists.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/stepped_run.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Turns exported calls into starting, stepping and finishing one run, and reports the engine's
// state as a single number. The exports come in pairs that differ only in argument order, and each
// pair shares one function. The start records the command it chose in last_start, and the finish
// passes that command on to close the run. run_phase and flexitune_state, which belong to the
// wider engine, decide whether a start, a continued game or a finish is accepted.
constexpr int32_t MENU_RUN1 = 500;
constexpr int32_t MENU_RUN = 501;
constexpr int32_t MENU_GAME = 539;
constexpr int MODE_CONTINUE_GAME = 2;
constexpr int32_t SCRATCH_RELEASED = -10000;
constexpr uint8_t PHASE_BETWEEN_STEPS = 6;
constexpr uint8_t PHASE_BETWEEN_RERUNS = 3;

// What the last start asked for, kept until the next start.
struct start_words {
  int32_t command = MENU_RUN;
  int mode = 0;
  int overwrite = 0;
};
start_words last_start;

void clear_status_text() { progress_status(0, ""); }

int32_t start_entry(intptr_t which, intptr_t mode, intptr_t overwrite) {
  return interface_entry(0, true, true, [&]() -> int32_t {
    last_start.mode = int(mode);
    // Continuing a game: its next interval is prepared from the stored
    // state and left open for steps up to the stored time plus the interval.
    if (mode == MODE_CONTINUE_GAME) {
      // Continuing needs an open game, existing working copies, no run under way and Flexitune
      // off; otherwise the result is 0 and nothing is advanced.
      if (!game_open() || !run_changes_exist() || run_phase != 0 || flexitune_state != 0) return 0;
      last_start.command = MENU_GAME;
      // Set to 0 first, so an advance that does not complete is reported as 0.
      int continued = 0;
      run_with_error_recovery([&] { continued = game_advance(1, 1); });
      clear_status_text();
      return continued;
    }
    last_start.overwrite = overwrite != 0;
    // A non-zero mode outranks which: mode 1 with which 1 gives 539, mode 0 with which 1 gives
    // 500, and both 0 give 501.
    last_start.command = mode != 0 ? MENU_GAME : which != 0 ? MENU_RUN1 : MENU_RUN;
    if (flexitune_state != 0 || run_phase != 0) return 0;
    // The overwrite flag puts the option "O" in force for this start only:
    // an existing run file is replaced without the question.
    if (overwrite) command_args = {"O"};
    int started = 0;
    try {
      started = start_stepped_run(last_start.command);
    } catch (...) {
      // The option must also go when the start throws, or it would still be in force for a later
      // command.
      if (overwrite) clear_command_argv();
      throw;
    }
    if (overwrite) clear_command_argv();
    clear_status_text();
    return started > 0 ? 1 : 0;
  });
}

int32_t step_entry(intptr_t steps) {
  return interface_entry(0, false, true, [&] {
    // Clamped before narrowing, so a 64-bit request for 3000000000 steps becomes 2147483647
    // instead of wrapping to a negative count.
    const int r = step_open_run(steps < INT32_MIN ? INT32_MIN : steps > INT32_MAX ? INT32_MAX : int(steps));
    clear_status_text();
    return r;
  });
}

int32_t finish_entry() {
  return interface_entry(0, false, true, [&]() -> int32_t {
    if (run_phase == 0) return -1;
    // With Flexitune on, the run is ended by an interactive request and the working copies are
    // dropped; finish_open_run is not called.
    if (flexitune_state != 0) {
      interactive_run_request(-2);
      clear_run_changes();
      clear_status_text();
      return 1;
    }
    const int r = finish_open_run(last_start.command);
    clear_status_text();
    return r;
  });
}

// Combines a Flexitune flag with a code taken from the first test that matches, so the order of
// the tests matters. Phase 3 gives code 0 with Flexitune on but 2 without it, and an open game
// shows as 5 only when no run, busy count or nested call comes first.
int32_t status_word() {
  int32_t word = 0;
  if (flexitune_state != 0) word |= flexitune_no_auto ? ENGINE_STATUS_AUTO_OFF : ENGINE_STATUS_AUTO_ON;
  int32_t code;
  if (run_phase == PHASE_BETWEEN_STEPS)
    code = 1;
  else if (run_phase != 0)
    code = flexitune_state != 0 && run_phase == PHASE_BETWEEN_RERUNS ? 0 : 2;
  else if (menu_busy_count != 0)
    code = 3;
  else if (engine_call_nesting != 0 && engine_call_nesting != SCRATCH_RELEASED)
    code = 4;
  else if (game_open())
    code = 5;
  else if (engine_call_nesting == 0)
    code = 6;
  else
    code = 0;
  return word | code;
}

int32_t quiet_entry(intptr_t level) {
  return interface_entry(0, false, false, [&] {
    // The level is cut to eight bits, and the cut value is both stored and returned: 300 becomes
    // 44.
    message_quiet = static_cast<int8_t>(level);
    return int32_t(static_cast<int8_t>(level));
  });
}

}  // namespace

DELVO_EXPORT int32_t c9s8w3e6(intptr_t which, intptr_t mode, intptr_t, intptr_t overwrite) {
  return start_entry(which, mode, overwrite);
}
DELVO_EXPORT int32_t m1e3q7p4(intptr_t mode, intptr_t which, intptr_t, intptr_t overwrite) {
  return start_entry(which, mode, overwrite);
}
DELVO_EXPORT int32_t v8m2u9w1(intptr_t, intptr_t steps, intptr_t, intptr_t) { return step_entry(steps); }
DELVO_EXPORT int32_t i4d8v3b9(intptr_t, intptr_t, intptr_t steps, intptr_t) { return step_entry(steps); }
DELVO_EXPORT int32_t f8d3x2m1(intptr_t, intptr_t, intptr_t, intptr_t) { return finish_entry(); }
DELVO_EXPORT int32_t p1z3w5m2(intptr_t, intptr_t, intptr_t, intptr_t) { return finish_entry(); }
DELVO_EXPORT int32_t r8c3s1m2(intptr_t, intptr_t, intptr_t, intptr_t) {
  // This path does not go through interface_entry, so it takes the lock itself while the word is
  // put together from several globals.
  engine_entry_lock lock;
  return status_word();
}
DELVO_EXPORT int32_t b4s8w9c2(intptr_t, intptr_t, intptr_t, intptr_t) {
  engine_entry_lock lock;
  return status_word();
}
DELVO_EXPORT int32_t l3n8d0s8(intptr_t, intptr_t, intptr_t, intptr_t level) { return quiet_entry(level); }
DELVO_EXPORT int32_t x7m3j2d9(intptr_t, intptr_t level, intptr_t, intptr_t) { return quiet_entry(level); }

// Takes no lock, unlike the two exports.
int32_t interface_status_word() { return status_word(); }
