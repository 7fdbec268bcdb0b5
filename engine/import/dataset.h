#pragma once
// Datasets: run files of measured data in place of simulated values. Each
// data variable keeps its own time series on a time base; the engine loads
// such a run (kind letter "A") like any other for graphs, comparisons and
// calibration.
//
// A dataset is built in a model database of its own: time bases (kind 15,
// the built-in Time first), data variables (kind 11) and the subscript
// elements and ranges of their element names. The values are gathered beside
// the model, per variable and element combination, and placed once when the
// run file is written, so reading stays linear in the number of values.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

constexpr uint8_t KIND_DATASET_VARIABLE = 11;
// Word of a variable record that holds its time-base variable (a time base
// names itself).
constexpr uint32_t VR_TIME_BASE = VR_WORD_11;
constexpr int32_t DATASET_MAX_ELEMENTS = 8;

struct dataset_value_node {
  float value;
  int32_t time;  // insertion number of its time on the variable's time base
};

struct dataset_element_record {
  int32_t element_count = 0;
  int32_t elements[DATASET_MAX_ELEMENTS] = {};
  std::vector<dataset_value_node> values;  // in reading order; the last read wins
};

struct dataset_variable {
  std::vector<dataset_element_record> records;
};

// The times of one time base, sorted, with the insertion number of each
// sorted position; after renumber_time_axes, the sorted position of each
// insertion number.
struct dataset_time_axis {
  std::vector<float> times;
  std::vector<int32_t> insertion;
  std::vector<int32_t> position;
};

struct dataset_model {
  model_db model = 0;
  int32_t current_time_base = 0;
  std::map<int32_t, dataset_time_axis> axes;      // by time-base variable
  std::map<int32_t, dataset_variable> variables;  // by data variable
  std::vector<int32_t> ranges;                    // the RANGE%d symbols made
  int32_t time_base_count = 0;
  int64_t slot_count = 0;
  int32_t time_count = 0;  // the largest axis
  std::string source;      // the file converted, for the run comment
  int input_base = -1;     // input depth before its text source, while one is open
};

// The engine-wide tolerance within which a new time counts as one of the axis.
extern float dataset_time_tolerance;
// The data time tolerance setting, a negative value counting as 0.
float dataset_tolerance_setting();

// Creates the dataset model: Time is the current time base with an empty
// axis; the count of level-5 messages is cleared.
dataset_model* create_dataset_model(const char* name);
// Closes the text input, frees the axes and the model.
void free_dataset_model(dataset_model* d);
// The insertion number of `time` on the current time base (a time within
// the tolerance of one already there is that one, unless `exact`).
int32_t time_axis_insert(dataset_model* d, float time, int exact);
// The variable of `name`, made a time base when new; 0 when the name is
// something else (reported by the caller).
int32_t enter_time_base(dataset_model* d, const char* name);
// The element record of a variable for these elements (made when new); null
// after message 141 or 142.
dataset_element_record* add_data_variable(dataset_model* d, int32_t variable, const int32_t* elements,
                                          int32_t element_count);
// The symbol of an element name, entered when new.
int32_t enter_element_name(dataset_model* d, const char* name);

// Reads the DAT file open as the current text input.
void read_dat_file(dataset_model* d);

// Finishing steps, in this order, after the variable list is compacted.
void build_element_ranges(dataset_model* d);
void assign_dataset_slots(dataset_model* d);
void renumber_time_axes(dataset_model* d);
// Writes the dataset as a run file; true when it was written (level-5
// messages about duplicate values may have been counted).
bool write_dataset_run_file(dataset_model* d, const char* output_name);

// Converts the DAT file `input_name` into the run `output_name`: 1 done, 0
// failed (reported), -1 when the user cancelled the output name.
// `codepage` as for the text input; `quiet` leaves out the closing message
// (the command carried its arguments).
int convert_dat_file(const char* input_name, const char* output_name, int codepage, int quiet);

// Loads the written dataset first among the displayed runs: the run control
// above fills it; null leaves the run written and not shown.
extern void (*show_converted_dataset)(const char* run_path);

// ---- shared by the DAT and table conversions ----
struct dataset_model_deleter {
  void operator()(dataset_model* d) const;
};
// The messages of one conversion's later stages.
struct dataset_messages {
  int ranges, range_errors, writing, write_problems, converted;
};
// A path without the extension of its file name.
std::string name_without_extension(const std::string& name);
// The output name without extension, checked for writing (the run-file
// extension added); `cancelled` when the user gave no name.
std::string dataset_output_name(const char* output_name, int quiet, bool* cancelled);
// Ranges, slots, time order and the run file, with their messages; 1 written.
int finish_and_write_dataset(dataset_model* d, const std::string& output, const dataset_messages& messages,
                             int quiet);
