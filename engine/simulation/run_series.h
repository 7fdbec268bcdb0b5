#pragma once
// Data series of a run as they come from and go to run files: the list of
// data sources the run's values came from, the data run list of the run
// settings, and the reader that hands the data variables of the run being
// prepared (data_variables.h) the series that a data run holds for them.
#include <cstdint>
#include <vector>

// The data-source number (1-255) of a file, 0 when no run is under way. The
// 255th and every later source share number 255, named "?".
int data_source_index(const char* file_name);
// The name of a data source ("" for an unknown number).
const char* data_source_name(int number);
// Forgets the data sources (when the run is cleaned up).
void clear_data_sources();
// Splits a comma-separated list of data runs and opens each: the number of
// runs, 0 when one cannot be opened (message 1224 at level 5). The largest
// saved-time count of the runs goes to `largest`.
int parse_data_run_list(const char* list, std::vector<int>* run_indexes, std::vector<uint8_t>* sources,
                        int32_t* largest);
// The data source of a value slot or lookup record of the run under way
// (its number, 0 when none), kept from the first source to the end of the
// run; data variables record the run that supplied them.
int slot_data_source(int32_t slot);
int lookup_data_source(int32_t lookup);
void mark_slot_data_source(int32_t slot, int number);
void mark_lookup_data_source(int32_t lookup, int number);
// The points of one element (by name) that a data run holds, times on the
// model's Time (a dataset's own time bases converted), NA points dropped:
// their number.
int read_run_element_points(int run, const char* reference, std::vector<float>* times, std::vector<float>* values);
// The times a data run holds for a time base of the model being run (or for
// "Time"), on the model's Time, sorted: their number.
int read_run_time_base_times(int run, const char* name, std::vector<float>* times);
