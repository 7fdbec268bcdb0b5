#pragma once
// The built-in functions that the interpreter calls. Each takes its arguments
// as doubles (widened from the float stack) and returns a double that the
// interpreter stores as a float. NA is -1.298074e33.
#include <cstdint>

// One lookup: a cached segment for fast interpolation, where its x and y runs
// start in the lookup value vector, and the head of its users list. 52 bytes
// (13 words), kept in the run arena so that code can address it.
struct lookup_record {
  float cached_y0;
  float cached_width;
  float cached_rise;
  float cached_x0;
  float cached_x1;
  int32_t x_index;
  int32_t y_index;
  int32_t cached_index;
  int32_t point_count;
  uint32_t users[4];
};
static_assert(sizeof(lookup_record) == 52, "lookup record layout");
constexpr uint32_t LOOKUP_RECORD_WORDS = 13;

// ---- lookups ----
double lookup_interpolate(lookup_record* lookup, double x);
double lookup_extrapolate(lookup_record* lookup, double x);
double lookup_backward(lookup_record* lookup, double x);
double lookup_forward(lookup_record* lookup, double x);
double lookup_invert(lookup_record* lookup, double y);
double lookup_slope(lookup_record* lookup, double x, double direction);
double lookup_area(lookup_record* lookup, double a, double b);

// ---- time and numeric built-ins ----
double step_value(double height, double time);
double ramp_value(double slope, double start, double end);
double pulse_value(double start, double width);
double pulse_train_value(double start, double width, double interval, double end);
double time_base_value(double t0, double dt);
double get_time_value(double source, double offset, double part);
double power_value(double a, double b);
double modulo_value(double a, double b);
double quantum_value(double a, double b);
double log_gamma(double x);
double rectangular_share(double a, double b, double c, double d);
// `text` is UTF-8 with variable references between "\" and "/".
double model_message(const char* text, double n);
