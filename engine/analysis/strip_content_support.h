#pragma once
// The pieces of filling strip outputs that the Strip Graph and the
// Sensitivity Graph share: the time axis, reading one series, the y range
// of a strip, its zero and one lines, and the scaling into plot units.
#include <string>
#include <vector>

#include "engine/analysis/strip_output.h"

struct strip_points {
  std::vector<float> x, y;
  double low = 0, high = 0;                     // the series' first and last time
  std::vector<std::vector<float>> simulations;  // a sensitivity run's values at the same points
};

struct strip_axis {
  int32_t basis = 0;  // the time-base variable
  std::string x_caption, axis_caption;
  double initial = 0, final = 0;  // INITIAL TIME and FINAL TIME
  double x_min = 0, x_max = 0;    // the same on the time basis
  double initial_basis() const { return x_min; }
  double final_basis() const { return x_max; }
};

int32_t strip_time_basis(model_db model);
// A control value (INITIAL TIME, FINAL TIME) as the first run that has it
// kept it, as a single value or as the series an equation gives; without
// such a run the current model's value now, computed where it is an
// equation; 0 none.
double strip_model_constant(model_db model, const char* name, const std::vector<int>& runs);
// A time on the model's time basis (the time itself without one).
double strip_basis_value(model_db model, double time);
strip_axis strip_time_axis(model_db model, const std::vector<int>& runs);
// The largest bridged gap and the time mark of the time axis.
void strip_time_marks(model_db model, const strip_axis& axis, strip_output* s);
// The loaded run that the interactive run writes, -1 none.
int32_t strip_live_run(const std::vector<int>& runs);
// The value slot of a reference that a live strip follows, -1 none.
int32_t strip_live_slot(model_db model, const std::string& ref);

void strip_read_series(model_db model, const std::string& ref, const std::string& time_base, int run, char kind,
                       bool lookup_window, double x_min, double x_max, strip_points* p);
void strip_range(const std::vector<strip_points>& points, double x_min, double x_max, bool every_point, int y_divisions,
                 float* y_min, float* y_max);
void strip_reference_lines(strip_output* s, int strip);
// Scales into `out`; a capacity factor above 1 leaves room for a live series
// that many times its first length.
void strip_scale(const strip_points& p, double x_min, double x_max, double y_min, double y_max, int mode,
                 strip_series* out, int capacity_factor);
