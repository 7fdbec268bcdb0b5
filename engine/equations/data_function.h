#pragma once
// Queries on the data points of a data variable from equations: the value
// at a time, a neighbouring point, the first and last data times, the number
// of points and statistics over a time range. A variable is named by its
// value slot; one without a data_var record is not a data variable (NA, or a
// count of 0). Half a time step is the time tolerance throughout.
#include <cstdint>

double data_value_at_time(int32_t slot, double t);
// d > 0 the point at or after t, d < 0 the one before, 0 interpolated.
double data_value_step(int32_t slot, double t, double d);
double data_first_time(int32_t slot);
double data_last_time(int32_t slot);
double data_point_count(int32_t slot);
// code: 163 minimum, 164 maximum, 165 mean, 166 standard deviation of the
// population, 180 median, over the points in [a, b] (either order).
double data_stat_in_range(int code, int32_t slot, double a, double b);

// Shell sort, ascending, in place.
void sort_floats(float* values, int32_t count);

// Binds the data-variable instructions to the interpreter
// (interp_services.family[FAM_DATA]).
void bind_data_family();
float data_family_service(uint32_t opcode, const uint32_t* operands, float* args, int count);
