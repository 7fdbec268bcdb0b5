#pragma once
// Faults, stop requests and pacing of a run.
//
// A fault (a value that is not finite, an impossible time step) abandons the
// run through sim_fpe_handler, which throws to the recovery point of whoever
// owns the run at the time (the protected run, the step-wise continuation).
// The owner names the variable at fault, keeps what was saved and writes the
// run file; the level-8 report of the fault is made only after the run has
// been ended, so that a command level that returns to its own recovery point
// finds the model as it was and the run file written.
#include <cstdint>

#include "engine/foundation/report.h"

// Abandons the run: clears the floating-point flags, marks the fault and
// throws engine_recovery (level 8). Does not return.
[[noreturn]] void sim_fpe_handler();
// True from a fault until its owner has dealt with it.
extern bool sim_fault_raised;
// True while the Kalman filter is being started in a run: a fault then says
// so (message 1088) before it names its variable.
extern bool kalman_starting;

// Arms and disarms the fault trap of the interpreter for the lifetime of the
// scope (the previous handler and trap come back at its end).
class sim_fault_trap {
 public:
  sim_fault_trap();
  ~sim_fault_trap();
  sim_fault_trap(const sim_fault_trap&) = delete;
  sim_fault_trap& operator=(const sim_fault_trap&) = delete;

 private:
  bool was_armed_;
  void (*saved_handler_)();
  void (*saved_check_)(int, int, int);
};

// The interpreter's check of a selection (VECTOR SELECT) that found no
// element, or several, armed with the fault trap: with the error flag for
// the case set (bit 0: none, bit 1: several), reports 2574 or 2575 with the
// variable being computed and Time, and abandons the run as a fault does
// (the fault's own report then says nothing more); otherwise returns.
void sim_selection_check(int action, int flags, int count);

// The display name of the level to blame for a fault in the integration
// arithmetic, or the text of message 1074 when none qualifies.
const char* find_runaway_level();

// Reports the fault (1091 naming the variable being computed, or 1090 the
// runaway level, with the time; then 1092), and sets every non-finite value
// to NA.
void report_run_fault();

// Runs up to `steps` more steps of a prepared run with the fault trap armed:
// the time loop's result, or -1 after a fault.
int continue_time_loop(int steps);

// ---- pacing ("SIMULATION PAUSE", seconds per saving time) ----
void pace_simulation();
// Forgets the pacing clock (each run starts afresh).
void reset_pacing();
// The clock in milliseconds and the 10 ms wait that pacing uses; tests
// replace them.
extern uint32_t (*sim_tick_count)();
extern void (*sim_sleep_ms)(uint32_t milliseconds);

// ---- messages ----
constexpr int MSG_STORE_FULL = 1063;
constexpr int MSG_SIMULATING_AT = 1064;
constexpr int MSG_STOP_QUESTION = 1065;
constexpr int MSG_ACCURACY_NOT_REACHED = 1070;
constexpr int MSG_TIME_STEP_NOT_POSITIVE = 1071;
constexpr int MSG_UNIDENTIFIED_LEVEL = 1074;
constexpr int MSG_STARTING_AT = 1079;
constexpr int MSG_FAULT_STARTING_KALMAN = 1088;
constexpr int MSG_FAULT_INTEGRATING = 1090;
constexpr int MSG_FAULT_COMPUTING = 1091;
constexpr int MSG_FAULT_CAUSES = 1092;
constexpr int MSG_STOPPED_BY_ERROR = 1093;
