// Calendar arithmetic: day numbers, start dates as time values and back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/calendar.h"

namespace {

// Checks the calendar routines against hand-worked values. Dates go to day numbers and back, a
// start date goes to a time value in its own unit, and a time value is split into the fields of
// calendar_parts. Day numbers count real Gregorian days, while year and month values are split on
// a calendar of 30-day months, so the two kinds of expected day number differ.
TEST(Calendar, LeapYearsAndDayNumbers) {
  struct leap_case {
    int32_t year;
    bool leap;
  };
  for (auto c : std::vector<leap_case>{{2000, true}, {1900, false}, {2020, true}, {2021, false}, {2100, false},
                                       {-4, true}, {-100, false}, {-400, true}}) {
    EXPECT_EQ(is_leap_year(c.year), c.leap) << c.year;
    EXPECT_EQ(day_number(c.year, 3, 1) - day_number(c.year, 2, 28), c.leap ? 2 : 1) << c.year;
  }
  // On 1 January only the leap days of earlier years count, hence 2020 in the divisions: 737665 +
  // 505 - 20 + 5 = 738155.
  EXPECT_EQ(day_number(2021, 1, 1), 365 * 2021 + 2020 / 4 - 2020 / 100 + 2020 / 400);
  EXPECT_EQ(day_number(2021, 1, 1) - day_number(2020, 12, 31), 1);
  EXPECT_EQ(day_number(2020, 12, 31) - day_number(2020, 1, 1), 365);
}

TEST(Calendar, DayNumbersRoundTrip) {
  // This span crosses 1900, which has no 29 February, and the next one crosses 2000, which has
  // one.
  for (int32_t n = day_number(1899, 12, 1); n < day_number(1901, 3, 1); ++n) {
    int32_t y, m, d;
    date_of_day_number(n, &y, &m, &d);
    ASSERT_EQ(day_number(y, m, d), n) << y << "-" << m << "-" << d;
  }
  for (int32_t n = day_number(1999, 12, 1); n < day_number(2001, 3, 1); ++n) {
    int32_t y, m, d;
    date_of_day_number(n, &y, &m, &d);
    ASSERT_EQ(day_number(y, m, d), n) << y << "-" << m << "-" << d;
  }
  int32_t y, m, d;
  date_of_day_number(day_number(2024, 2, 29), &y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
}

TEST(Calendar, StartDateAsTimeValue) {
  struct start_case {
    model_start_date start;
    long double value;
  };
  const long double n = day_number(2020, 7, 1);
  // 1 July 2020 has 182 days before it, 29 February included, yet the divisor stays 365. The month
  // row divides by 30 although July has 31 days. The comparison is exact, so the expected
  // expressions must round just as the code does.
  for (auto c : std::vector<start_case>{{{2020, 7, 1, TIME_UNIT_YEARS}, 2020 + 182.0L / 365},
                                        {{2020, 7, 1, TIME_UNIT_QUARTERS}, 8080 + 4 * 182.0L / 365},
                                        {{2020, 7, 16, TIME_UNIT_MONTHS}, 12 * 2020 + 6 + 15.0L / 30},
                                        {{2020, 7, 1, TIME_UNIT_WEEKS}, n / 7.0L},
                                        {{2020, 7, 1, TIME_UNIT_DAYS}, n},
                                        {{2020, 7, 1, TIME_UNIT_HOURS}, 0}})
    EXPECT_EQ(date_to_time_value(c.start), c.value) << int(c.start.unit);
}

TEST(Calendar, TimeValueToDate) {
  calendar_parts p{};
  time_value_to_date(2020.5L, &p, TIME_UNIT_YEARS);
  EXPECT_EQ(p.year, 2020);
  EXPECT_EQ(p.month, 7);
  EXPECT_EQ(p.quarter, 3);
  EXPECT_EQ(p.day, 1);
  // Six full months of 30 days have passed, which makes 360 * 2020 + 180.
  EXPECT_EQ(p.day_number, 1 + 30 * 7 + 360 * 2020 - 31);

  // Cleared before each case, because a unit may leave fields unset and an old value could then
  // satisfy a check.
  p = {};
  time_value_to_date(2020.99995L, &p, TIME_UNIT_YEARS);
  EXPECT_EQ(p.year, 2021) << "a fraction above 0.9999 is the next year";
  EXPECT_EQ(p.month, 1);

  p = {};
  // Month index 1 is February, and 0.99 of 30 days would lead to day 30 without the cap.
  time_value_to_date(12 * 2021 + 1 + 0.99L, &p, TIME_UNIT_MONTHS);
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 28) << "February of the 360-day calendar ends on the 28th";

  p = {};
  // The whole day moves the 15th to the 16th, and 0.75 of a day is 18 hours.
  time_value_to_date(day_number(2021, 3, 15) + 1.75L, &p, TIME_UNIT_DAYS);
  EXPECT_EQ(p.year * 10000 + p.month * 100 + p.day, 20210316);
  EXPECT_EQ(p.hour, 18);
  EXPECT_EQ(p.minute, 0);
  EXPECT_EQ(p.seconds, 0);
  EXPECT_EQ(p.quarter, 1);
  EXPECT_EQ(p.weekday, p.day_number % 7);

  p = {};
  time_value_to_date(90.5L, &p, TIME_UNIT_MINUTES);
  EXPECT_EQ(p.hour, 1);
  EXPECT_EQ(p.minute, 30);
  EXPECT_DOUBLE_EQ(p.seconds, 30);
  EXPECT_EQ(p.year, 0);

  p = {};
  // A value other than zero shows that the field was left alone and not reset.
  p.year = 7;
  time_value_to_date(5, &p, 9);
  EXPECT_EQ(p.year, 7) << "an unknown unit sets only the weekday";
  EXPECT_EQ(p.weekday, 0);

  p = {};
  time_value_to_date(1e30L, &p, TIME_UNIT_DAYS);  // held, never overflowing
  time_value_to_date(-1e30L, &p, TIME_UNIT_YEARS);
}

}  // namespace
