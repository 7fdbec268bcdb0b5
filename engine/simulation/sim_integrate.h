#pragma once
// One integration step: Time and the levels (slots 0 to sim_level_count - 1)
// move from sim_time to sim_time + TIME STEP by the run's method, then the
// auxiliaries are computed at the new time.
#include <cstdint>

enum integration_method_number : uint8_t {
  METHOD_EULER = 0,
  METHOD_RK4_AUTO = 1,
  METHOD_DIFFERENCE = 2,
  METHOD_RK2_FIXED = 3,
  METHOD_RK2_AUTO = 4,
  METHOD_RK4_FIXED = 5,
};
// "Euler", "RK4 Auto", "Difference", "RK2 Fixed", "RK2 Auto", "RK4 Fixed";
// null for another number (which integrates like Euler).
const char* integration_method_name(int method);

// One step of the run kind: 0, or the result of the save that a Difference
// step of a full run makes before the auxiliaries of the new time.
int integrate_step(char kind);

// The methods; each leaves the integrated slots at the end of the step.
void euler_step();
void rk2_fixed_step();
void rk4_fixed_step();
void rk2_auto_step();
void rk4_auto_step();

// The model evaluated at the intermediate state in the value vector: the
// time-step, auxiliary and rate code, with the random numbers of the start
// of the step.
void evaluate_intermediate();

// The adaptive methods' state: substeps per step (1 at the first step of a
// run; doubles while a substep fails the error test, halves after a step
// that needed no refinement) and the tolerances read at the first step
// ("ABSOLUTE TOLERANCE", "RELATIVE TOLERANCE", else 0.001).
extern int32_t adaptive_substeps;
extern float adaptive_absolute_tolerance;
extern float adaptive_relative_tolerance;

// Frees the integration buffers and forgets the adaptive state (end_run).
void free_integration_buffers();
