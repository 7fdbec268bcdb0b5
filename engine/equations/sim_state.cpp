// The shared state of a simulation run.
#include "engine/equations/sim_state.h"

// Defines the globals that one simulation run shares, and keeps its clock: setting time and step
// recomputes the half-step marks, while a counted time comes from an origin and a number of steps.
float sim_time = 0.0f;
float sim_dt = 1.0f;
float sim_time_hi = 0.5f;
float sim_time_lo = -0.5f;
float sim_initial_time = 0.0f;
float sim_final_time = 0.0f;
float sim_saveper = 0.0f;
float sim_next_save = 0.0f;
uint8_t run_phase = 0;
model_start_date sim_start_date;

model_db sim_model = 0;
float* sim_values = nullptr;
float* sim_rates = nullptr;
int32_t sim_slot_count = 0;
int32_t sim_level_count = 0;
const uint8_t* sim_save_class = nullptr;
int32_t stop_request = 0;
uint8_t direct_write = 0;
uint8_t integration_method = 0;

void sim_set_clock(float time, float dt) {
  sim_time = time;
  sim_dt = dt;
  sim_time_hi = time + dt / 2;
  sim_time_lo = time - dt / 2;
}

uint8_t run_kind = 0;
uint8_t resume_run = 0;
int32_t kalman_on = 0;
double sim_payoff = 0;
float* sim_last_saved = nullptr;
std::vector<float> sim_stored_values;
sim_fixed_slot_set sim_fixed_slots;
float sim_step_origin = 0.0f;
int64_t sim_step_count = 0;

void sim_restart_step_count(float time) {
  sim_step_origin = time;
  sim_step_count = 0;
}

// Rounds to float only once: origin 0, 1000000 steps and a step of 0.1 give 100000, where repeated
// float addition would gather an error at each step.
float sim_counted_time(int64_t steps) {
  return static_cast<float>(double(sim_step_origin) + double(steps) * double(sim_dt));
}
