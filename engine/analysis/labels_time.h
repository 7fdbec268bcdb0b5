#pragma once
// Labels of time values: a date or time written from a letter pattern (time
// axes, table columns) and the value of the model's time basis for a time.
#include <cstdint>

#include "engine/foundation/model_db.h"

// The label of `time` (a value in the time-basis code `basis`, see
// time_value_to_date) written by `pattern`. Letters, case-folded: D day,
// H hour, I minute, M month, N month name, Q quarter, S seconds (a second
// run after a full stop gives the fraction), W weekday, X weekday name,
// Y year (exactly two Y: the year within its century). A run of one letter
// prints the number as it is, a run of n pads it to n digits (at most 8);
// "\" copies the next character; other letters are dropped and every other
// character is copied. The label stops once it passes 70 bytes. In scratch
// memory.
char* format_time_label(double time, const char* pattern, int basis);

// The model's time basis at `x`: increment * x, plus the basis' start unless
// `is_duration`, computed in extended precision. `value_out` (may be null)
// receives the value, `text_out` (may be null, at least 32 bytes) its text.
// 2 on success; 0, after an internal-error report and with the outputs left
// alone, when the model names no time basis or names a variable that is none.
int time_basis_label(model_db model, double x, double* value_out, int is_duration, char* text_out);
