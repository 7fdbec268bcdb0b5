#pragma once
// One line for test listings: the catalogue text with its line breaks shown.
#include <ostream>
#include <string>

inline void print_line(const char* text, std::ostream* os) {
  std::string shown;
  for (const char* p = text; *p && shown.size() < 48; ++p) shown += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  *os << shown;
}
