#pragma once
// Checks that watch the values of a run and only report: the range check
// (an element leaving or re-entering its declared range), the second
// computation of the initial values (values that move expose equations whose
// order matters at initial time) and the settle test of iterated equations.
#include <cstdint>

// The declared minimum and maximum of a variable, NA where not declared;
// false when it declares neither. By default the ranges the model declares;
// unset: no variable declares a range.
extern bool (*sim_declared_range)(int32_t variable, float* minimum, float* maximum);

// `during` 0 at initial time (starts the range states; kinds up to 25),
// 1 after a step (kinds up to 21). Reports 1067 below the minimum, 1068 above
// the maximum, 1069 back inside, once per change of state of each element.
void check_variable_ranges(int during);

// Per-slot message mutes set by change files' message lines (null: none):
// bit 0x08 mutes the above-maximum messages of a slot, 0x10 the
// below-minimum messages.
extern uint8_t* slot_message_flags;

// The tolerances of the initial-value recheck: these when set (not NA), else
// the engine setting InitialValueCheck (absolute, relative; NA unset).
extern float initial_check_absolute;
extern float initial_check_relative;
float initial_check_tolerance(int relative);
// Whether either tolerance is set, so the recheck runs.
bool initial_check_wanted();
// Runs the time-step and auxiliary code a second time and reports the slots
// whose values moved (1072 once, then 1073 per slot).
void recheck_initial_values();

// 1 snapshot the values after the integrated slots; 0 compare with the
// snapshot (1 settled); -1 report message 1054 with the time.
int keep_best_values(int mode);

// Frees the range states and the snapshot (end_run).
void free_check_buffers();

constexpr int MSG_BELOW_MINIMUM = 1067;
constexpr int MSG_ABOVE_MAXIMUM = 1068;
constexpr int MSG_BACK_IN_RANGE = 1069;
constexpr int MSG_INITIAL_VALUES_MOVE = 1072;
constexpr int MSG_INITIAL_VALUE_CHANGED = 1073;
