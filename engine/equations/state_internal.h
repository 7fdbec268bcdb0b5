#pragma once
// What the files of the stateful functions share.
#include <cmath>
#include <string>

#include "engine/equations/function_state.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"

// The name of the variable that drives a slot, for messages.
std::string state_variable_name(int32_t slot);
// Appends an entry behind the last (growing the queue); false when refused.
bool state_append(function_state* r, float time, float value);
// Removes the first `count` entries.
void state_drop_front(function_state* r, int32_t count);

// The lookup-profile delays (133, 134, 136, 154).
double profile_setup(function_state* r, lookup_record* profile, double delay, double amount);
void profile_advance(function_state* r, lookup_record* profile, double input, double delay);
double conveyor_setup(function_state* r, lookup_record* profile, double transit, double amount);
double conveyor_advance(function_state* r, double input, double transit, double leak);
// Batch queue (133) and conveyor of valued items (134).
double batch_queue_advance(function_state* r, double inflow, double outflow, double value, double growth);
// Material (135) and information (145) cascades.
double cascade_advance(function_state* r, double input, double delay);
// Profile releases (160, 161).
double release_setup_profile(function_state* r, int32_t periods, const vector_arg* profile,
                             const vector_arg* quantities);
double release_advance(function_state* r, double input, bool setting_up);
// Rate of return (159) and discounted accumulation (162).
double rate_of_return_advance(function_state* r, double flow);
double discount_advance(function_state* r, double flow, double rate);

// A time that is at least one time step; one that is no number is one step.
inline double at_least_step(double v) { return v > double(sim_dt) ? v : double(sim_dt); }

// Truncation toward zero of a double that may be out of the int range or NaN,
// held within [lo, hi] (NaN gives lo).
inline int64_t state_trunc(double v, int64_t lo, int64_t hi) {
  if (!(v >= double(lo))) return lo;
  if (v >= double(hi)) return hi;
  return int64_t(std::trunc(v));
}
