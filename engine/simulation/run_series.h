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
// Calls `take` with every data variable element of the model being run
// (sim_model, else the current model) that the loaded run holds, by element
// name: the element's slot in that model, and the run's points of it (times
// and values, NA points dropped).
void for_each_run_data_series(int run, void (*take)(int32_t slot, const float* times, const float* values,
                                                    int32_t count));
