// The shared state of a simulation run.
#include "engine/simulation/sim_state.h"

float sim_time = 0.0f;
float sim_dt = 1.0f;
// Both marks start out matching time 0 and step 1.
float sim_time_hi = 0.5f;
float sim_time_lo = -0.5f;
float sim_initial_time = 0.0f;
uint8_t run_phase = 0;
model_start_date sim_start_date;

void sim_set_clock(float time, float dt) {
  sim_time = time;
  sim_dt = dt;
  // Time 10 with step 0.25 gives marks 10.125 and 9.875.
  sim_time_hi = time + dt / 2;
  sim_time_lo = time - dt / 2;
}
