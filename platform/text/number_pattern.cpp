// The check of number patterns from files and users.
#include "platform/text/number_pattern.h"

#include <cstring>

namespace {

constexpr int PATTERN_NUMBER_DIGITS = 3;  // width and precision

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits of a width or precision: at most PATTERN_NUMBER_DIGITS.
bool skip_number(const char*& p) {
  int digits = 0;
  while (is_digit(*p)) {
    ++p;
    ++digits;
  }
  return digits <= PATTERN_NUMBER_DIGITS;
}

// Reads one conversion after its "%"; true when it is a floating one.
bool floating_conversion(const char*& p) {
  while (*p && std::strchr("-+ #0", *p)) ++p;
  if (!skip_number(p)) return false;
  if (*p == '.') {
    ++p;
    if (!skip_number(p)) return false;
  }
  if (*p == 'l') ++p;
  if (!*p || !std::strchr("eEfFgG", *p)) return false;
  ++p;
  return true;
}

}  // namespace

bool number_pattern_valid(const char* pattern, number_pattern_parts* parts) {
  if (!pattern) return false;
  int found = 0;
  number_pattern_parts where{};
  for (const char* p = pattern; *p;) {
    if (*p != '%') {
      ++p;
      continue;
    }
    if (p[1] == '%') {
      p += 2;
      continue;
    }
    const char* start = p++;
    if (!floating_conversion(p) || ++found > 1) return false;
    where.start = static_cast<int>(start - pattern);
    where.end = static_cast<int>(p - pattern);
  }
  if (found != 1) return false;
  if (parts) *parts = where;
  return true;
}
