#pragma once
// CTime: a point in time in whole seconds since 1970 (UTC), with its parts
// in local time, as file times and the framework's records use it.
#include <ctime>

#include "platform/win32/types.h"

class CTime {
 public:
  CTime() = default;
  CTime(time_t t) : m_time(t) {}
  // Local time; FALSE from IsValid-style use is not offered: out-of-range
  // parts give time 0.
  CTime(int year, int month, int day, int hour, int minute, int second);
  explicit CTime(const FILETIME& ft);
  static CTime GetCurrentTime();

  time_t GetTime() const { return m_time; }
  int GetYear() const { return local().tm_year + 1900; }
  int GetMonth() const { return local().tm_mon + 1; }
  int GetDay() const { return local().tm_mday; }
  int GetHour() const { return local().tm_hour; }
  int GetMinute() const { return local().tm_min; }
  int GetSecond() const { return local().tm_sec; }
  int GetDayOfWeek() const { return local().tm_wday + 1; }  // 1 = Sunday
  // 100-nanosecond intervals since 1601 (UTC).
  FILETIME ToFileTime() const;

  friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
  friend bool operator!=(CTime a, CTime b) { return a.m_time != b.m_time; }
  friend bool operator<(CTime a, CTime b) { return a.m_time < b.m_time; }
  friend bool operator>(CTime a, CTime b) { return a.m_time > b.m_time; }
  friend bool operator<=(CTime a, CTime b) { return a.m_time <= b.m_time; }
  friend bool operator>=(CTime a, CTime b) { return a.m_time >= b.m_time; }

 private:
  struct tm local() const;
  time_t m_time = 0;
};
