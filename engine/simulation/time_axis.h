#pragma once
// The time-axis variable: the variable of kind Time Base (or the model's own
// time) that graphs, tables and bars of the current model run along, and
// the time span its axis covers.
#include <cstdint>

// Set when the variable and run lists shown to the user are out of date (a
// model loaded or made current); whoever fills them again clears it.
extern uint8_t time_axis_lists_stale;

// Makes `variable` (0: the model's time variable) the current model's
// time-axis variable. `reset` -1 only marks the lists out of date. Otherwise,
// when `reset` is set or no axis variable was chosen yet, the axis range
// becomes the span of the displayed runs (their earliest start to their
// latest end, the end also as the special time) first. A model without a
// time variable gets message 655 (level 10) and keeps its axis variable.
// The workbench's time base follows the stored variable at once. 1 when the
// variable was stored.
int set_time_axis_variable(int32_t variable, int reset);
