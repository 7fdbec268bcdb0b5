#pragma once
// Readers of sensitivity runs (runs of kind "S" or "s"): a variable's values
// across all simulations, whole series or at one time. The sensitivity block
// is checked against the file and the run's model before anything is read:
// counts, slots and data start that do not fit give nothing.
#include <cstdint>
#include <vector>

struct loaded_run;

// The sensitivity block of a loaded run, checked.
struct sens_block {
  int64_t simulations = 0, saved_times = 0, data_at = 0;
  int64_t singles = 0, series = 0;
  std::vector<int32_t> slots;  // singles, then series
  int64_t record_floats() const { return singles + series * saved_times; }
};
// Reads and checks the block of a sensitivity run: false for a run of
// another kind, or a block whose slot list or data do not lie within the
// file, whose slots are not slots of the run's model, or whose data start
// overlaps the slot list.
bool read_sens_block(const loaded_run* run, sens_block& block);
// `count` floats of simulation `simulation` from record offset `offset`.
bool read_sens_values(const loaded_run* run, const sens_block& block, int64_t simulation, int64_t offset,
                      int64_t count, float* values);

// The variable's values in every simulation: `series` gets one vector per
// simulation, with its whole saved series for a series entry or its one
// value for a single-value entry. The saved-time count for a series entry,
// 1 for a single-value entry, 0 when the run is no sensitivity run or does
// not store the variable (lookups and texts give 0).
int32_t read_sensitivity_series(int run, const char* reference, std::vector<std::vector<float>>& series);

// Reads the variable's value at `time` (on the named time base) of every
// simulation into `values` (room for `capacity`): a single-value entry gives
// one value per simulation; a series entry the value at the saved time
// nearest `time` (the later on a tie), NA values left out. The number of
// values written; 0 when the run is no sensitivity run, the variable is not
// stored in it, is a lookup or a text, or the time lies outside the run.
int32_t read_sensitivity_at_time(int run, const char* reference, const char* time_base, float time, float* values,
                                 int32_t capacity);
