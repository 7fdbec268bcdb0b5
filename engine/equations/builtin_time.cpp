// Built-ins that test or shape time: step, ramp, pulse, pulse train and the
// time base. Times are compared with the half-step marks of the clock, so a
// time that falls on a step boundary is met by the step that reaches it.
#include "engine/equations/builtin_time.h"

#include <cmath>

#include "engine/equations/sim_state.h"

double step_value(double height, double time) { return sim_time_hi > time ? height : 0.0; }

double ramp_value(double slope, double start, double end) {
  if (sim_time_hi <= start) return 0.0;
  // An end not above the start lets the ramp run on.
  if (end > start && sim_time_hi >= end) return slope * (end - start);
  return slope * (double{sim_time} - start);
}

double pulse_value(double start, double width) {
  if (width == 0) width = sim_dt;
  return start < sim_time_hi && sim_time_hi < start + width ? 1.0 : 0.0;
}

double pulse_train_value(double start, double width, double interval, double end) {
  if (sim_time_lo > end || start > sim_time_hi) return 0.0;
  // Pulses that repeat at least every step merge into one; an interval of 0
  // or below belongs here too, whatever the step, so it never divides.
  if (interval <= sim_dt || interval <= 0) return 1.0;
  // Truncated in double: a long run over short intervals passes any int.
  double k = std::trunc((sim_time_hi - start) / interval);
  double pulse_start = start + k * interval;
  if (width == 0) width = sim_dt;
  return sim_time_hi <= pulse_start + width ? 1.0 : 0.0;
}

double time_base_value(double t0, double dt) { return t0 + dt * sim_time; }
