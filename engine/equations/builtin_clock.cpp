// Calendar and clock parts: of simulated time in the model's calendar, or of
// the computer's clock.
#include <bit>
#include <cmath>
#include <ctime>

#include "engine/equations/builtin_time.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/calendar.h"
#include "engine/foundation/model_db.h"

namespace {

const double NA = std::bit_cast<float>(NA_BITS);

// Broken-down time counts years from 1900 and months from 0, hence the two additions; nanoseconds
// are cut to whole milliseconds.
void computer_utc_clock(utc_clock_reading* r) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm t{};
  gmtime_r(&now.tv_sec, &t);
  *r = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday,
        t.tm_hour,        t.tm_min,     t.tm_sec,  static_cast<int32_t>(now.tv_nsec / 1000000)};
}

utc_clock_source clock_source = computer_utc_clock;

// A stamp in [0, 500000) from the day number and the time of day, kept in
// unsigned 32-bit arithmetic with its wrap-around, as stamps already stored
// were made.
double clock_stamp(int32_t day_number, int32_t hour, int32_t minute, int32_t second) {
  double t = day_number * 86400.0;
  double k = std::trunc(t / 5000000);
  // Going through a signed 64-bit integer makes a negative value wrap in a defined way; converting
  // a negative double straight to unsigned would not.
  auto v = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(t - k * 500000)));
  v += static_cast<uint32_t>(second + 60 * minute + 3600 * hour);
  return v % 500000u;
}

}  // namespace

void set_builtin_utc_clock(utc_clock_source source) { clock_source = source ? source : computer_utc_clock; }

double get_time_value(double source, double offset, double part) {
  // Rounds halves up, so 2.4 selects part 2 and 2.5 part 3. The negated range test below also
  // turns a NaN away before the cast to an integer.
  double which = std::trunc(part + 0.5);
  if (!(which >= 0 && which <= 10)) return NA;  // TIME_PART_VALUE to TIME_PART_STAMP
  calendar_parts p{};
  double value;
  // A source above 1.5 reads the computer's clock in UTC. The offset is not used there, and the
  // plain time value is NA because no simulated time is involved.
  if (source > 1.5) {
    utc_clock_reading r{};
    clock_source(&r);
    p.year = r.year;
    p.month = r.month;
    p.day = r.day;
    p.weekday = r.weekday;
    p.hour = r.hour;
    p.minute = r.minute;
    p.whole_seconds = r.second;
    // Integer division groups the months in threes: month 8 gives 7 / 3 + 1 = 3.
    p.quarter = (r.month - 1) / 3 + 1;
    p.day_number = day_number(r.year, r.month, r.day);
    p.seconds = r.second + r.millisecond / 1000.0;
    value = NA;
  } else {
    value = sim_time + offset;
    // The start date is added only for the conversion to calendar parts; the value part returns
    // simulated time plus offset without it.
    time_value_to_date(value + date_to_time_value(sim_start_date), &p, sim_start_date.unit);
  }
  switch (static_cast<int32_t>(which)) {
    case TIME_PART_VALUE: return value;
    case TIME_PART_YEAR: return p.year;
    case TIME_PART_QUARTER: return p.quarter;
    case TIME_PART_MONTH: return p.month;
    case TIME_PART_DAY: return p.day;
    case TIME_PART_WEEKDAY: return p.weekday;
    case TIME_PART_DAY_NUMBER: return p.day_number;
    case TIME_PART_HOUR: return p.hour;
    case TIME_PART_MINUTE: return p.minute;
    case TIME_PART_SECONDS: return p.seconds;
    default: return clock_stamp(p.day_number, p.hour, p.minute, p.whole_seconds);
  }
}
