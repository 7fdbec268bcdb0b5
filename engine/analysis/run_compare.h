#pragma once
// Checks over loaded runs: two runs compared variable by variable (the
// differences written to the document output), and the levels of a run that
// do not start in equilibrium.
#include <cstdint>
#include <string>
#include <vector>

// Two values are equal when identical; with both tolerances 0 any other pair
// differs; otherwise they differ when |x - y| is above the absolute tolerance
// and above the relative tolerance times their mean's size. NA against a
// number always differs.
bool run_values_differ(float x, float y, float relative, float absolute);

// Compares the variables of `kind` (23 constants, 22 initial, 26 lookups, 5
// data, 8 levels, 17 auxiliaries, 19 game inputs) of run 1 with run 2. The
// reverse pass reports only what is missing or shaped differently in run 2.
// The number of differences written; -1 (after a level-8 message) when the
// runs cannot be compared.
int write_runs_compare(const char* name1, int run1, const char* name2, int run2, int reverse, int kind,
                       float relative, float absolute);

struct run_value_row {
  int32_t variable = 0;  // in the run's model
  std::string element;   // the element's name
};
// The level elements of a run whose values at the first two saved times
// differ by the tolerance rule; none found reports 1980. 1 when at least one
// was found, 0 otherwise (and for a run that is not loaded or not a
// simulation run, after its level-8 message).
int collect_run_value_rows(int run, std::vector<run_value_row>* rows, float relative, float absolute);
