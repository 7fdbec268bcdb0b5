#pragma once
// Time and numeric built-ins: the functions themselves are declared with the
// other built-ins in builtins.h. This header adds the two services they take
// from outside, both replaceable so that tests can fix them: the computer's
// clock in coordinated universal time, and the expansion of variable
// references in the texts of model messages.
#include <cstdint>
#include <string>

#include "engine/equations/builtins.h"

struct utc_clock_reading {
  int32_t year;
  int32_t month;    // 1 to 12
  int32_t day;      // 1 to 31
  int32_t weekday;  // 0 Sunday
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t millisecond;
};
using utc_clock_source = void (*)(utc_clock_reading* reading);
// Installs a clock (null restores the computer's own).
void set_builtin_utc_clock(utc_clock_source source);

// Turns a message text into the text shown: the references between "\" and
// "/" replaced by current values. Until one is installed the text is shown
// as written.
using message_text_expander = std::string (*)(const char* text);
void set_model_message_expander(message_text_expander expander);

// get_time_value's parts.
enum time_value_part : int32_t {
  TIME_PART_VALUE = 0,
  TIME_PART_YEAR = 1,
  TIME_PART_QUARTER = 2,
  TIME_PART_MONTH = 3,
  TIME_PART_DAY = 4,
  TIME_PART_WEEKDAY = 5,
  TIME_PART_DAY_NUMBER = 6,
  TIME_PART_HOUR = 7,
  TIME_PART_MINUTE = 8,
  TIME_PART_SECONDS = 9,
  TIME_PART_STAMP = 10,
};
