#pragma once
// The run-file data functions of the modelling language: data, lookups and
// constants of a model taken from a variable of another run file, element by
// element, and the expansion of a subscripted reference into the names of
// its elements.
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

// The full names of a reference's elements: every combination of the
// elements of its subscripts, the last varying fastest, each written as
// "name[e1,e2]". The subscripts are looked up in `model` (0: the current
// model): mode 0 each must be a range or an element of it; 1 takes one it
// does not know as written; 2 as 1, only counting (`names` may be null).
// The number of names; 0 when the reference does not parse, a subscript is
// unknown in mode 0, or a range has no elements.
int expand_reference_elements(model_db model, const char* reference, std::vector<std::string>* names, int mode);

// One element of a data request: its points (times, or a lookup's x values).
struct run_data_points {
  std::vector<float> x, y;
};

// A data request for `count` elements from the variable `reference` of the
// run file `run_file` (a lookup of the run gives its points); every y
// becomes a + b * y when b is above 0. Without a run file every element is
// the one point (a, b). Subscripts are looked up in `model` (the model being
// compiled; 0: the current model). 1 on success; 0 after messages
// 1981-1987.
int read_run_data_request(model_db model, const char* run_file, const char* reference, double a, double b, int count,
                          std::vector<run_data_points>* elements);
// A constant request for `count` elements: each element's value at time a
// (the first or last value outside the run's times, else the nearer point,
// the earlier on a tie). Without a run file every element is a. 1 on
// success; 0 after messages 1981-1986 and 1988.
int read_run_constant_request(model_db model, const char* run_file, const char* reference, double a, int count,
                              std::vector<float>* values);

constexpr int MSG_RUN_DATA_BAD_REFERENCE = 1981;
constexpr int MSG_RUN_DATA_NO_RUN = 1982;
constexpr int MSG_RUN_DATA_NOT_IN_RUN = 1983;
constexpr int MSG_RUN_DATA_KIND = 1984;
constexpr int MSG_RUN_DATA_NO_ELEMENTS = 1985;
constexpr int MSG_RUN_DATA_COUNT = 1986;
constexpr int MSG_RUN_DATA_NO_POINTS = 1987;
constexpr int MSG_RUN_DATA_NO_VALUE = 1988;
