#pragma once
// The shared state of a simulation run that the simulation core, the run
// store, the run file writer and the built-in functions read.
#include <cstdint>
#include <vector>

#include "engine/foundation/calendar.h"
#include "engine/foundation/model_db.h"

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
// FINAL TIME and SAVEPER as last read from the model, and the next saving time.
extern float sim_final_time;
extern float sim_saveper;
extern float sim_next_save;

// 0 idle; 1 a run is being started; 4 prepared, or the time loop has ended;
// 5 inside the protected run; 6 between time steps; 7 inside an integration
// step; 3 after a Flexitune re-run.
extern uint8_t run_phase;

// The start date and time unit of the model being run, from its settings.
extern model_start_date sim_start_date;

// The model being run (0 outside a run) and its live vectors: valid while
// run_phase is 4 or above. Slot 0 is Time, slots 1 to sim_level_count - 1 the
// levels; sim_slot_count slots in all. The rate vector has sim_level_count
// entries (entry 0 is 1, the rate of Time).
extern model_db sim_model;
extern float* sim_values;
extern float* sim_rates;
extern int32_t sim_slot_count;
extern int32_t sim_level_count;
// One byte per slot: what the saving reads (the slot kinds, or the kinds
// narrowed by a save list; 0 for a slot that is not saved).
extern const uint8_t* sim_save_class;

// 0 none, 1 ask the user, 2 stop and keep, 3 stop and discard.
extern int32_t stop_request;
// The run writes its saved values straight into the run file.
extern uint8_t direct_write;
// The integration method of the run (0 Euler ... 5).
extern uint8_t integration_method;

// ---- the rest of the run state ----

// The run kind that run control sets from the menu command: 1 plain run (also
// optimisation and sensitivity), 3 game, 4 stop after run control's
// preparations, 5 Flexitune.
extern uint8_t run_kind;
// The run continues from a base run's state (cleared when the run ends).
extern uint8_t resume_run;
// The Kalman filter runs with this run (never set while the filter is not
// part of the engine).
extern int32_t kalman_on;
// The run's payoff (NA after a fault).
extern double sim_payoff;

// The values as last saved (sim_slot_count floats), or null in minimal-memory
// runs, which keep nothing per saving time.
extern float* sim_last_saved;
// The working copy of the values kept across runs (base-run values, game and
// Flexitune state); empty when there is none.
extern std::vector<float> sim_stored_values;

// The value slots of the fixed variables of the running model; -1 for one the
// model lacks ("SIMULATION PAUSE" is optional, the others are required).
struct sim_fixed_slot_set {
  int32_t time = -1;
  int32_t time_step = -1;
  int32_t initial_time = -1;
  int32_t final_time = -1;
  int32_t saveper = -1;
  int32_t simulation_pause = -1;
};
extern sim_fixed_slot_set sim_fixed_slots;

// Time is counted, not summed: after every step Time is the time at which
// the current TIME STEP took effect plus the number of steps since then times
// TIME STEP (in double, then stored as a float), so a run of a million steps
// of 0.1 still meets its saving times and FINAL TIME where they lie.
extern float sim_step_origin;
extern int64_t sim_step_count;
// Restarts the count at the current time (at the start of a run and whenever
// TIME STEP changes).
void sim_restart_step_count(float time);
// The time of the next step.
float sim_counted_time(int64_t steps);
