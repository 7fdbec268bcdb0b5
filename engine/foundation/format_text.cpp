// printf into a std::string: the length is measured first, so a long argument
// never overruns a buffer and nothing is cut.
#include <cstdio>

#include "engine/foundation/report.h"

std::string format_text_v(const char* format, va_list args) {
  if (!format) return {};
  va_list measure;
  va_copy(measure, args);
  int n = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = format_text_v(format, args);
  va_end(args);
  return out;
}
