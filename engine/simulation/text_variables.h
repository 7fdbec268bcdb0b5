#pragma once
// Texts with references to model values between a backslash and a slash
// ("Population is \Population/"): titles, report lines, model messages and
// SPECIAL>MESSAGE. A reference is a variable reference followed by
// modifiers, each running to the next modifier character:
//   ?v=text?v=text  a value map (the first entry whose value matches)
//   #name           the time base that run values are read against
//   &*N or &run     the run (the N-th of the displayed runs, or by name)
//   @time           SPECIAL, END, START (the time axis) or a number
//   %pattern        the number pattern
// Two backslashes give one; a backslash without a later slash stays as it
// is. An empty reference takes the next of `names` (counting on in
// `counter`) when the caller gives a list.
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

std::string expand_text_variables(model_db model, const char* text, int* counter = nullptr,
                                  const std::vector<std::string>* names = nullptr);
// The reference rewritten as the name and elements of the value slot it
// resolves to; the reference itself when it does not resolve.
std::string canonical_reference_text(model_db model, const char* reference);

// The address of a variable's current value in the current model's value
// vector (kinds 1 to 25), or null.
float* variable_value_ptr(const char* name);
// The series of a reference in loaded run `run` (a dataset run's on its own
// time base, taken first): the series, or a single
// value as one point at time 0. The number of points, 0 when the run does
// not hold the variable. The buffers hold the run's points.
int find_run_series_any(const char* reference, int run, float* values, float* times);
