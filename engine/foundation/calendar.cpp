// Calendar arithmetic on day numbers and on time values in a model's unit.
#include "engine/foundation/calendar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// February stands at 28 days here; the code that walks the months adds the leap day itself.
constexpr int32_t MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day number of 1 January of `year`.
int64_t first_of_year(int64_t year) { return 365 * year + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400; }

// Integer part of a time value, held within the range of day numbers so that
// a wild value never overflows the conversion.
int32_t whole_part(long double v) {
  constexpr long double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Written as a negated comparison so that NaN also ends here and never reaches the cast.
  if (!(v > lo)) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace

bool is_leap_year(int32_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int32_t day_number(int32_t year, int32_t month, int32_t day) {
  int64_t n = first_of_year(year) + day;
  // The bound of 12 keeps a larger month from reading past the table; day is added unchecked.
  for (int32_t m = 1; m < month && m <= 12; ++m) n += MONTH_DAYS[m - 1];
  // Day counts from 1, so one comes off to put 1 January on first_of_year. After February in a
  // leap year it stays in as 29 February: 1 March 2000 is 730484 + 1 + 59 = 730544.
  if (!(is_leap_year(year) && month > 2)) n -= 1;
  return static_cast<int32_t>(n);
}

long double date_to_time_value(const model_start_date& s) {
  long double n = day_number(s.year, s.month, s.day);
  long double j = day_number(s.year, 1, 1);
  switch (s.unit) {
    case TIME_UNIT_YEARS: return s.year + (n - j) / 365;
    case TIME_UNIT_QUARTERS: return 4.0L * s.year + 4 * (n - j) / 365;
    case TIME_UNIT_MONTHS:
      // Months count as 30 days here: 16 March 2000 gives 24000 + 2 + 15/30 = 24002.5.
      return 12.0L * s.year + s.month - 1 + (n - day_number(s.year, s.month, 1)) / 30;
    case TIME_UNIT_WEEKS: return n / 7;
    case TIME_UNIT_DAYS: return n;
    default: return 0;
  }
}

void date_of_day_number(int32_t n, int32_t* year, int32_t* month, int32_t* day) {
  int64_t y = static_cast<int64_t>(n / 365.25);
  int64_t c = n - first_of_year(y);
  // The guess is off by at most a year or two; each step moves c by a year.
  while (c < 0) {
    --y;
    c = n - first_of_year(y);
  }
  // A remainder of 365 is 31 December in a leap year but belongs to the next year otherwise. Day
  // 730484 is first guessed as 1999 with remainder 365, then becomes 1 January 2000.
  while (c >= 366 || (c == 365 && !is_leap_year(static_cast<int32_t>(y)))) {
    ++y;
    c = n - first_of_year(y);
  }
  bool leap = is_leap_year(static_cast<int32_t>(y));
  int32_t m = 0;
  for (; m < 12; ++m) {
    int32_t length = MONTH_DAYS[m];
    if (m == 1 && leap) {
      if (c == 28) break;
      ++length;
    }
    if (c < length) break;
    c -= length;
  }
  if (m == 12) {  // past December: 1 January
    m = 0;
    c = 0;
  }
  *year = static_cast<int32_t>(y);
  *month = m + 1;
  *day = static_cast<int32_t>(c) + 1;
}

void time_value_to_date(long double x, calendar_parts* out, int unit) {
  if (unit >= 8 || unit < 0) {
    out->weekday = 0;
    return;
  }
  if (unit <= TIME_UNIT_MONTHS) {
    long double years = x;
    if (unit == TIME_UNIT_QUARTERS) years = x * 3 / 12;
    if (unit == TIME_UNIT_MONTHS) years = x / 12;
    long double k = std::trunc(years), f = years - k;
    // A fraction this close to one is taken as rounding error and moves to the next whole year.
    if (f > 0.9999L) {
      years = k + 1;
      f = 0;
    }
    out->year = whole_part(years + 0.0001L);
    out->quarter = std::min(whole_part(f * 4 + 0.0001L) + 1, 4);
    out->month = std::min(whole_part(f * 12 + 0.0001L) + 1, 12);
    // Months of 30 days again: 24002.5 months leaves f * 12 at 2.5, so month 3 and day 16.
    int32_t day = whole_part(0.0001L + (f * 12 - (out->month - 1)) * 30) + 1;
    day = std::min(day, out->month == 2 ? 28 : 30);
    out->day = day;
    // Counts 360-day years, so it is not comparable with day_number(): 16 March 2000 gives 720075
    // here and 730559 there. The sum is 64-bit because a clamped year times 360 exceeds int32.
    out->day_number = static_cast<int32_t>(int64_t{day} + 30 * int64_t{out->month} + 360 * int64_t{out->year} - 31);
    out->hour = out->minute = out->whole_seconds = 0;
    out->seconds = 0;
    out->weekday = out->day_number % 7;
    return;
  }
  if (unit <= TIME_UNIT_DAYS) {
    long double days = unit == TIME_UNIT_WEEKS ? x * 7 : x;
    long double k = std::trunc(days), f = days - k;
    // The last 0.0001 of a day, about 8.6 seconds, counts as the next midnight.
    if (f > 0.9999L) {
      k += 1;
      f = 0;
    }
    out->day_number = whole_part(k);
    date_of_day_number(out->day_number, &out->year, &out->month, &out->day);
    out->quarter = (out->month - 1) / 3 + 1;
    long double h = f * 24;
    out->hour = whole_part(h);
    long double m = (h - out->hour) * 60;
    out->minute = whole_part(m);
    out->seconds = static_cast<double>((m - out->minute) * 60);
    out->whole_seconds = whole_part(out->seconds + 0.5L);
    out->weekday = out->day_number % 7;
    return;
  }
  long double hours = x;
  if (unit == TIME_UNIT_MINUTES) hours = x / 60;
  if (unit == TIME_UNIT_SECONDS) hours = x / 3600;
  // Hours are a running total, not wrapped at 24: 1830 minutes gives hour 30, minute 30.
  out->hour = whole_part(hours);
  long double m = (hours - out->hour) * 60;
  out->minute = whole_part(m);
  out->seconds = static_cast<double>((m - out->minute) * 60);
  // Truncated, whereas weeks and days round to the nearest second.
  out->whole_seconds = whole_part(out->seconds);
  out->year = out->day_number = out->quarter = out->month = out->day = out->weekday = 0;
}
