#pragma once
// The shared state of a simulation run that the built-in functions read:
// the clock and the phase of the run. The rest of the run's state joins it
// as the simulation grows.
#include <cstdint>

#include "engine/foundation/calendar.h"

// The time, the time step and the two half-step marks around the time that
// every comparison of times is made against, so that a time falling on a step
// boundary is met by the step that reaches it despite rounding.
extern float sim_time;
extern float sim_dt;
extern float sim_time_hi;  // sim_time + sim_dt / 2
extern float sim_time_lo;  // sim_time - sim_dt / 2
// Sets the time and the step and recomputes both marks.
void sim_set_clock(float time, float dt);
// INITIAL TIME of the run being made.
extern float sim_initial_time;

// 0 idle; 1 a run is being started; 4 prepared, or the time loop has ended;
// 5 inside the protected run; 6 between time steps; 7 inside an integration
// step; 3 after a Flexitune re-run.
extern uint8_t run_phase;

// The start date and time unit of the model being run, from its settings.
extern model_start_date sim_start_date;
