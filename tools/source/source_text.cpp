/*
 * Formats source positions and converts whole-number words, checking every character first and
 * leaving only the arithmetic to strtoll.
 */
#include "tools/source/source_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tool_source {

std::string where(const source_pos& pos) { return pos.file + ":" + std::to_string(pos.line); }

bool parse_integer(const std::string& word, int64_t& value) {
  const char* text = word.c_str();
  const bool negative = *text == '-';
  const char* digits = negative ? text + 1 : text;
  int base = 10;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits += 2;
  }
  // An empty word, a lone minus or a bare "0x" has no digits and fails.
  bool ok = *digits != 0;
  for (const char* p = digits; *p && ok; ++p)
    ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(*p)) : std::isdigit(static_cast<unsigned char>(*p));
  if (!ok) return false;
  // strtoll reports overflow through errno but does not clear it, so a stale error would reject a
  // good number.
  errno = 0;
  const long long v = std::strtoll(digits, nullptr, base);
  if (errno) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace tool_source
