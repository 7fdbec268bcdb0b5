#pragma once
// Calendar arithmetic: a model may carry a start date and a time unit, so
// that simulated time can be read as calendar dates.
#include <cstdint>

enum time_unit : uint8_t {
  TIME_UNIT_YEARS = 0,
  TIME_UNIT_QUARTERS = 1,
  TIME_UNIT_MONTHS = 2,
  TIME_UNIT_WEEKS = 3,
  TIME_UNIT_DAYS = 4,
  TIME_UNIT_HOURS = 5,
  TIME_UNIT_MINUTES = 6,
  TIME_UNIT_SECONDS = 7,
};

// The start date of a model and the unit of its time.
struct model_start_date {
  int32_t year = 0;
  uint8_t month = 1;  // 1 to 12
  uint8_t day = 1;    // 1 to 31
  uint8_t unit = TIME_UNIT_YEARS;
};

struct calendar_parts {
  int32_t year;
  int32_t day_number;
  int32_t hour;
  double seconds;  // within the minute, with fraction
  int32_t quarter;
  int32_t month;
  int32_t day;
  int32_t weekday;  // day number modulo 7
  int32_t minute;
  int32_t whole_seconds;
};

bool is_leap_year(int32_t year);
// Days since a fixed origin; 1 January of year y is
// 365 y + (y-1)/4 - (y-1)/100 + (y-1)/400 (truncating divisions).
int32_t day_number(int32_t year, int32_t month, int32_t day);
// The model's start date in its time unit; 0 for hours and shorter units.
long double date_to_time_value(const model_start_date& start);
void date_of_day_number(int32_t day_number, int32_t* year, int32_t* month, int32_t* day);
// Fills `parts` from a time value in `unit`; the caller clears `parts` first
// (fields a unit does not set keep their values).
void time_value_to_date(long double time_value, calendar_parts* parts, int unit);
