// Wildcard matching of names.
#include "engine/foundation/text_wildcard.h"

#include <cstddef>
#include <cstring>

#include "engine/foundation/lang_file.h"

namespace {

unsigned fold(unsigned char c) { return c < 128 ? lang_upper_table()[c] : c; }

// Bytes of the UTF-8 character at `p` (1 for a stray byte).
size_t char_length(const char* p) {
  unsigned char c = static_cast<unsigned char>(*p);
  size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

int wildcard_match(const char* name, const char* pattern) {
  if (!name || !pattern) return 0;
  // Iterative matching with one back-track point for the last "*": linear
  // in practice and never recursive, whatever the pattern.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = ++pattern;
      resume = name;
    } else if (*pattern == '?') {
      ++pattern;
      name += char_length(name);
    } else if (*pattern && fold(static_cast<unsigned char>(*pattern)) == fold(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star;
      resume += char_length(resume);
      name = resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}
