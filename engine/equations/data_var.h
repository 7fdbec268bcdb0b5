#pragma once
// The data variables of the run, as the simulation's data loading builds them
// and the equations' data queries read them: one data_var record per data
// variable (its points as presence bits over the shared data-time axis and
// the values of the set bits), the axis itself and the list.
#include <cstdint>
#include <vector>

struct data_var {
  int32_t slot = 0;             // value slot in the value vector
  std::vector<bool> presence;   // one per index of the data-time axis
  float slope = 0;
  // Before the run the time shift of a derived variable (0 none); during the
  // run the time of the current point.
  float point_time = 0;
  std::vector<float> values;    // one per set presence bit, in time order
  data_var* next = nullptr;
  int32_t cursor = -1;          // index into values of the current point, -1 none yet
  uint8_t mode = 0;             // low two bits: DATA_MODE_*; derived marks above
  int8_t state = 0;             // DATA_STATE_*
  uint8_t attribute = 0;        // copied to the calibration records
  int32_t summed_index = -1;    // a summed derived variable: the axis index it keeps
  uint8_t source = 0;           // data-source number of the run that supplied it (0 none)
};

enum data_mode : uint8_t {
  DATA_MODE_INTERPOLATE = 0,
  DATA_MODE_HOLD = 1,
  DATA_MODE_LOOK_AHEAD = 2,
  DATA_MODE_EXACT = 3,
  DATA_MODE_MASK = 3,
  // Marks of derived data, kept only while it is computed.
  DATA_DERIVED = 0x04,
  DATA_CUMULATIVE = 0x08,
  DATA_SUMMED = 0x10,
  DATA_NO_VALUE = 0x20,
};

enum data_state : int8_t {
  DATA_STATE_NONE_YET = -1,   // no point reached yet, reported
  DATA_STATE_NORMAL = 0,
  DATA_STATE_PAST_END = 1,
  DATA_STATE_PAST_END_REPORTED = 2,
};

struct data_axis_t {
  std::vector<float> times;    // sorted, all data times
  uint32_t capacity = 0;
  std::vector<float> evaluation_times;  // times at which derived data are computed
  float smallest_interval = 0;
};
extern data_axis_t data_axis;
extern data_var* data_var_list;
// The data variable of a slot, or null.
data_var* find_data_variable(int32_t slot);
