#pragma once
// Data series of the coming run read from outside its data runs (the SQL
// data link): one series per data variable's value slot, kept with the
// working copies of the coming run and used up with them.
#include <cstdint>
#include <vector>

// Replaces the series held for the value slot of data variable `variable`;
// 1, or 0 when there are no working copies.
int set_outside_data_series(int32_t slot, int32_t variable, std::vector<float> times, std::vector<float> values,
                            int marker);
// The series held for a slot (null when none), for checks.
const std::vector<float>* outside_data_values(int32_t slot, std::vector<float>* times);
// Adds the series held to the run's data variables; called before the data
// runs are read, so that a data run gives way to nothing it does not hold.
void add_outside_data_variables();
