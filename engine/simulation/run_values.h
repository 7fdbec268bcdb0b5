#pragma once
// Values of loaded runs: series of a slot or of a variable named by
// reference (optionally on another time base), the value at a time, single
// values, and the values of every slot at one time.
//
// "Values" and "times" are caller buffers with room for the larger of
// run_saved_time_count and run_point_capacity of the run; "minimum" and
// "maximum" (optional) receive the first and last time of the axis used.
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"

// Values and times of a slot. With null values only a test: 1 when the slot
// holds data that are not all zero, else 0. With keep_na the NA points stay
// (data slots are spread over the whole data axis); without it they are
// dropped. `data_axis` (optional) is set to 1 for a slot on the data axis.
int read_slot_values(int32_t slot, int run, float* values, float* times, double* minimum, double* maximum,
                     int keep_na, int32_t* data_axis);
// The whole series of a slot with its NA points kept, into vectors sized
// to what was read (empty when the run does not store the slot).
void read_slot_series(int32_t slot, int run, std::vector<float>* values, std::vector<float>* times);
// The series of a variable reference ("name" or "name[element,...]"), or of
// the data axis for a null reference; times on the time base named (null or
// "Time": the run's own time). Number of points; 0 when not found or for
// dataset runs.
int read_run_series(const char* reference, const char* time_base, int run, float* values, float* times,
                    double* minimum, double* maximum, int32_t* data_axis);
// The value at a time: mode above 0 interpolates linearly, 0 or below takes
// the nearer saved point (the later on a tie). 1 when the run has the
// variable (the result may be NA: a time beyond the run by more than half a
// mean spacing), 0 otherwise. A null or NA time takes the last value.
int run_value_at_time(const char* reference, const char* time_base, int run, float* result, const float* time,
                      int mode);
// Single values (types 22 to 24): 1 with the value, else 0.
int read_run_constant(const char* reference, int run, float* result);
// The value of every slot at the saved time nearest `time`: mode 0 the main
// value slots, 1 also the further ones, 2 only game slots. The number of
// slots processed, 0 when the time is outside the run. Slots the run does
// not store are left as they are.
int read_run_state_at_time(int run, float* destination, double time, int mode);
// The variable and slot of a reference in the run's model; 0 when it does
// not resolve.
int32_t resolve_run_reference(model_db model, const char* reference, int32_t* slot);
// The run's slot type of a variable (the model kind when 26 or above); 0
// when not found.
int run_variable_kind(const char* reference, int run, int32_t* slot);

// Places data points on a time axis: each point marks the axis point it
// falls on (within TIME STEP / 3); of several points on one axis point the
// last remains. Times and values are compacted in place, `count` updated,
// bits set in `bitmap` (which holds a bit per axis point and is never
// written beyond it). False with "AT4114" (level 10) when the step is 0 or
// the axis is empty.
bool map_data_to_save_times(float* times, float* values, int32_t* count, uint8_t* bitmap, const float* axis,
                            int32_t axis_count, float time_step);

// Dataset runs (kind "A"): the series of a variable on the axis of its own
// time base, its times expressed on the time base named (a time base of the
// current model, as is the variable's own) unless that is its own. Number of
// points kept; 0 when not found, for other run kinds, or for a time base the
// current model lacks.
int expand_act(const char* reference, const char* time_base, int run, float* values, float* times, double* minimum,
               double* maximum);
// One element (its variable and value slot in the run's model) of a dataset
// run over every point of its own time base, NA where it has no value: the
// number of points, 0 when the element holds no series. `time_base` gets
// the time-base variable.
int dataset_element_row(int run, int32_t variable, int32_t slot, std::vector<float>* times, std::vector<float>* values,
                        int32_t* time_base);
// The times of a time-base variable of a dataset run (read once, then kept
// with the run); their number, 0 for other runs.
int cached_time_axis(int run, int32_t time_base, float* times, double* minimum, double* maximum);

// Any run kind: the series of a variable, or for a lookup its points (x
// values in times, y values in values); dataset runs through expand_act
// (the data-axis flag set).
int get_run_series(const char* reference, const char* time_base, int run, float* values, float* times,
                   double* minimum, double* maximum, int32_t* data_axis);
// The points of a lookup (kind 26) of the run: their number, 0 when none.
int read_run_lookup_points(const char* reference, int run, float* x_values, float* y_values);
// The text of a text variable (kind 27) in scratch memory, else null.
const char* read_run_text_value(const char* reference, int run);
// 1 when the variable has data that are not all zero, else 0.
int run_variable_nonzero(int run, const char* reference);
// The names of the run model's time-base variables in model order (scratch
// memory); their number.
int run_time_base_names(int run, const char*** names);
