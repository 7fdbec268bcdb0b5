// CTime: seconds since 1970 and their local-time parts.
#include "platform/framework/afx_time.h"

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t FILETIME_EPOCH_SECONDS = 11644473600LL;
constexpr int64_t TICKS_PER_SECOND = 10000000LL;

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // Lets mktime work out whether daylight saving applies on that date; a fixed 0 would put summer
  // times an hour off.
  parts.tm_isdst = -1;
  // mktime carries excess parts over, so 31 April becomes 1 May. Only its -1 result is turned into
  // time 0.
  const time_t t = mktime(&parts);
  m_time = t == static_cast<time_t>(-1) ? 0 : t;
}

CTime::CTime(const FILETIME& ft) {
  const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // The division drops any fraction of a second, so converting back with ToFileTime restores whole
  // seconds only.
  m_time = static_cast<time_t>(static_cast<int64_t>(ticks / TICKS_PER_SECOND) - FILETIME_EPOCH_SECONDS);
}

CTime CTime::GetCurrentTime() { return CTime(time(nullptr)); }

FILETIME CTime::ToFileTime() const {
  const int64_t seconds = static_cast<int64_t>(m_time) + FILETIME_EPOCH_SECONDS;
  // Times at or before the start of 1601 give 0, since the tick count is unsigned.
  const uint64_t ticks = seconds > 0 ? static_cast<uint64_t>(seconds) * TICKS_PER_SECOND : 0;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

struct tm CTime::local() const {
  struct tm parts {};
  localtime_r(&m_time, &parts);
  return parts;
}
