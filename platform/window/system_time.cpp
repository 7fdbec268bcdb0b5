// The time of day, in UTC and in the local time zone.
#include <time.h>

#include "platform/win32/window.h"

namespace {

// Takes one reading of the realtime clock and splits it into calendar fields, so the milliseconds
// belong to the same instant as the seconds; a null output is left untouched.
void fill(SYSTEMTIME* out, bool local) {
  if (!out) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t seconds = ts.tv_sec;
  tm parts{};
  if (local)
    localtime_r(&seconds, &parts);
  else
    gmtime_r(&seconds, &parts);
  out->wYear = WORD(parts.tm_year + 1900);
  // tm counts months from 0, so January's 0 is stored as 1.
  out->wMonth = WORD(parts.tm_mon + 1);
  out->wDayOfWeek = WORD(parts.tm_wday);
  out->wDay = WORD(parts.tm_mday);
  out->wHour = WORD(parts.tm_hour);
  out->wMinute = WORD(parts.tm_min);
  out->wSecond = WORD(parts.tm_sec);
  out->wMilliseconds = WORD(ts.tv_nsec / 1000000);
}

}  // namespace

void GetSystemTime(SYSTEMTIME* out) { fill(out, false); }
void GetLocalTime(SYSTEMTIME* out) { fill(out, true); }
