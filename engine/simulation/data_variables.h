#pragma once
// Data variables during a run: building the shared data-time axis and the
// list of data_var records (declared with the equations' data queries, which
// read them, in engine/equations/data_var.h), the derived data computed
// before the run, the cursors that follow the axis during the run, the
// data-gap warnings and the calibration records that payoffs compare with.
//
// The order of calls in a run:
//   load_data_variables       before the run, once the model is compiled and
//                             its code generated (the list and the axis)
//   compute_derived_data      before the run, with the set-up (":=") code
//                             placed; 0 stops the run
//   prepare_payoff_data       when the run has calibration records
//   reset_data_cursors        at the start of the run (Time = INITIAL TIME)
//   update_data_values        at initial time before the initial values, and
//                             after every time step before the auxiliaries
//   rewind_data_cursors       when time goes back (Kalman filter)
//   free_data_variables       when the run ends
#include <cstdint>
#include <vector>

#include "engine/equations/data_var.h"
#include "engine/foundation/model_db.h"

struct calibration_record {
  char type = 'C';             // 'P': a policy element, no data comparison
  uint8_t active = 1;
  int32_t slot = 0;            // value slot; linked to the data variable of that slot
  const data_var* data = nullptr;  // presence map and values, once linked
  uint8_t attribute = 0;
  int32_t points_before = 0;   // data points before the current time
  int32_t point_count = 0;     // points compared so far
  std::vector<float> series;   // one per data point, NA until compared
  calibration_record* next = nullptr;
};

// ---- the shared state ----
// Lowers the smallest spacing of data times by the spacings of one sorted
// series. The spacing starts as TIME STEP (else the first two times' spacing,
// else 1); a spacing a million times smaller than the current one is
// ignored.
void update_min_data_spacing(const float* times, int32_t count);
// The TIME STEP the spacing starts from: the run's value, else the model's;
// NA when there is none.
float model_time_step_value();
extern float (*data_time_step)();
// The engine's data-time resolution setting (0 or below: unset).
extern float data_time_resolution;
// Index of the first data time not yet reached.
extern int32_t data_cursor;
extern calibration_record* calibration_list;
extern int32_t data_warning_count;
// The payoff accumulated over the run.
extern double payoff_accumulator;
// One byte per value slot, or null: bit 0x02 mutes messages 1058 and 1059 of
// the slot, 0x04 mutes 1060 (the run points it at its slot message flags).
extern const uint8_t* data_slot_mutes;
// Runs the set-up (":=") code once; unset, the interpreter runs the blocks
// of the set-up segment.
extern void (*data_code_runner)();

// ---- building the list ----
// Merges sorted times into the axis (points already marked keep their times).
void add_data_times(const float* times, int32_t count);
// Adds a data variable of slot `slot` with its points (times ascending, NA
// values kept as points) in the given mode; the times join the axis.
data_var* add_data_variable(int32_t slot, const float* times, const float* values, int32_t count, uint8_t mode);
// The axis index of a time (within a third of the smallest interval), or -1.
int32_t data_axis_index(float time);
// Sets the bit of the axis time that matches axis[i] - shift.
void mark_data_time(int32_t i, std::vector<bool>& presence, float shift);
void free_data_variables();

// ---- before the run ----
// Reads of data runs, bound by the loaded-runs table.
struct data_run_source {
  // Opens the run; its index or -1.
  int (*open)(const char* name) = nullptr;
  // The points of one element of the model being run, by its name ("name"
  // or "name[element,...]"), that the run holds: times on the model's Time,
  // NA points dropped. Their number, 0 when the run has none.
  int (*read_element)(int run, const char* reference, std::vector<float>* times,
                      std::vector<float>* values) = nullptr;
  // The times, on the model's Time, that the run holds for a time base of
  // the model (or for "Time"). Their number.
  int (*read_time_base)(int run, const char* name, std::vector<float>* times) = nullptr;
};
extern data_run_source data_run_reader;
// Reads the series of the model's spreadsheet data functions into data
// variables of the run being set up; 0 after a failed read (reported). The
// window layer's spreadsheet readers fill it when they are linked in, which
// the engine library makes every program do. Null: no series are read.
extern int (*sheet_data_loader)(model_db model, int no_prompt);
// The interpolation of a data variable (DATA_MODE_*) from its 16-bit flags.
uint8_t data_mode_of_flags(uint16_t flags);
// Builds the data-variable list and the axis from the named data runs and
// the model's data elements (mode bytes from their interpolation flags):
// every element of a Data variable, and the elements that data equations
// give a Level, Auxiliary or Constant. The times every run holds for the
// model's time bases and for Time make the axis (one pass for the spacing,
// one to merge). An element takes the series supplied before (spreadsheet
// data, outside data) or else the first run in list order that holds it.
// A model with data elements but no data source reports 1225. Non-zero on
// success.
int load_data_variables(const char* const* names, const int32_t* flags, int32_t count, int mode);
int compute_derived_data();
// Warnings about data elements without data (1228, 1231): ten per run
// preparation, the tenth followed by 1229. The count starts again with
// reset_missing_data_warnings.
void warn_missing_data(int message, const char* name);
void reset_missing_data_warnings();
void prepare_payoff_data(int reset, char kind);

// ---- during the run ----
void reset_data_cursors();
void update_data_values();
void rewind_data_cursors();
// kind -1: no value yet; 0: data start late; 1: data ended.
void report_data_gap(const data_var& v, int kind);

constexpr int MSG_DERIVED_FAULT = 1050;
constexpr int MSG_DERIVED_NO_VALUES = 1051;
constexpr int MSG_DERIVED_MORE = 1052;
constexpr int MSG_CALIBRATION_UNMATCHED = 1053;
constexpr int MSG_DATA_NONE_BEFORE = 1058;
constexpr int MSG_DATA_START_LATE = 1059;
constexpr int MSG_DATA_ENDED = 1060;
constexpr int MSG_DATA_WARNINGS_LIMIT = 1061;
constexpr int MSG_NO_DATA_SOURCE = 1225;
constexpr int DATA_WARNING_LIMIT = 50;
