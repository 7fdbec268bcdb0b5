// Wildcard matching of names.
#include "engine/foundation/text_wildcard.h"

#include <cstddef>
#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_utf8.h"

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

// Bytes of the name's character at `name` when it matches the pattern's
// character at `pattern`, else 0.
size_t char_matches(const char* name, const char* pattern) {
  unsigned char n = static_cast<unsigned char>(*name);
  unsigned char p = static_cast<unsigned char>(*pattern);
  if (!p) return 0;
  if (n < 0x80 || p < 0x80) return n < 0x80 && p < 0x80 && fold(n) == fold(p) ? 1 : 0;
  size_t length = char_length(name);
  if (char_length(pattern) == length && std::memcmp(name, pattern, length) == 0) return length;
  // Characters that differ as written may still be the same letter.
  int matched = utf8_char_matches(name, 0, pattern, 0);
  return matched > 0 ? static_cast<size_t>(matched) : 0;
}

}  // namespace

int wildcard_match(const char* name, const char* pattern) {
  if (!name || !pattern) return 0;
  // Iterative matching with one back-track point, the last "*": when a
  // segment after it fails further on, the "*" takes one more character.
  // Never recursive, whatever the pattern.
  const char* star = nullptr;    // the pattern just after the last "*" run
  const char* resume = nullptr;  // where in the name that "*" now ends
  while (*name) {
    if (*pattern == '*') {
      while (*pattern == '*' || *pattern == '?') ++pattern;
      if (!*pattern) return 1;
      star = pattern;
      resume = name;
      continue;
    }
    if (*pattern == '?') {
      ++pattern;
      name += char_length(name);
      continue;
    }
    size_t matched = char_matches(name, pattern);
    if (matched) {
      name += matched;
      pattern += char_length(pattern);
    } else if (star) {
      resume += char_length(resume);
      name = resume;
      pattern = star;
    } else {
      return 0;
    }
  }
  while (*pattern == '*' || *pattern == '?') ++pattern;
  return *pattern == 0 ? 1 : 0;
}
