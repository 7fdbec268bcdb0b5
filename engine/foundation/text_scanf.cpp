// The engine's forgiving reader of numbers in texts.
#include "engine/foundation/text_scanf.h"

#include <locale.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/foundation/memory.h"

namespace {

// Reads numbers from text against a small scanf-like format and keeps the message window's title.
// For each conversion text_scanf builds a collector at the current position, lets it copy the
// characters of one number into a fixed buffer, and moves on to where the collector stopped. The
// buffer is then converted in the C locale and stored through the next pointer argument. The title
// is separate state, held in one block that the setter replaces.
constexpr int NUMBER_BUFFER_BYTES = 50;  // at most 49 characters of a number

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Numbers are always written with the C locale's decimal point.
locale_t c_locale() {
  // Created once, on first use, and kept. A host locale with a decimal comma would otherwise make
  // strtod stop at the point, reading "1.5" as 1.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Collects characters of the text into `buffer` while `accept` takes them.
struct collector {
  explicit collector(const char* text) : p(text) {}
  const char* p;
  char buffer[NUMBER_BUFFER_BYTES] = {};
  int length = 0;
  int digits = 0;

  // Keeps one byte for the terminator. A number longer than 49 characters is cut there, and its
  // remaining characters stay in the text.
  bool room() const { return length < NUMBER_BUFFER_BYTES - 1; }
  bool take_if(bool ok) {
    if (!ok || !room()) return false;
    buffer[length++] = *p++;
    return true;
  }
  bool take_sign() { return take_if(*p == '+' || *p == '-'); }
  void take_digits() {
    while (is_digit(*p) && take_if(true)) ++digits;
  }
};

// An integer: an optional sign, then digits.
bool collect_integer(collector& c) {
  c.take_sign();
  c.take_digits();
  c.buffer[c.length] = 0;
  return c.digits > 0;
}

// A real number: sign, digits, ".", digits, and an exponent after a mantissa.
bool collect_real(collector& c) {
  c.take_sign();
  c.take_digits();
  if (c.take_if(*c.p == '.')) c.take_digits();
  // An exponent letter counts only after a digit. It is taken even when no digits follow it;
  // strtod then ignores it, so "2e" gives 2.
  if (c.digits > 0 && c.take_if(*c.p == 'e' || *c.p == 'E')) {
    c.take_sign();
    c.take_digits();
  }
  c.buffer[c.length] = 0;
  return c.digits > 0;
}

int32_t integer_value(const char* text) {
  errno = 0;
  long long value = strtoll_l(text, nullptr, 10, c_locale());
  // Values outside 32 bits are clamped: "3000000000" gives 2147483647. Digits too many for long
  // long already arrive clamped by strtoll.
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

double real_value(const char* text) { return strtod_l(text, nullptr, c_locale()); }

float to_float(double value) {
  // Converting a double beyond float's range is undefined in C++, so such values become infinities
  // explicitly.
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

char* kept_title = nullptr;

}  // namespace

int text_scanf(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int stored = 0;
  const char* p = text;
  const char* f = format;
  while (*f != 0) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*f != '%') {
      // The search skips whatever stands before the literal. The format "=%d=%d" on "rows=3,
      // columns = 20" stores 3 and 20 and returns 2. A literal that is not found ends the scan
      // with the count so far.
      const char* found = std::strchr(p, *f);
      if (found == nullptr) break;
      p = found + 1;
      ++f;
      continue;
    }
    ++f;
    while (*f == '-' || *f == '.' || is_digit(*f)) ++f;
    bool wide = *f == 'l';
    if (wide) ++f;
    char conversion = *f;
    if (conversion == 0) break;
    ++f;
    if (conversion == 'd') {
      collector c(p);
      bool ok = collect_integer(c);
      // The position moves even when no digit was found, so a lone sign is passed over.
      p = c.p;
      if (ok) {
        *va_arg(args, int32_t*) = integer_value(c.buffer);
        ++stored;
      }
    } else if (conversion == 'f' || conversion == 'g') {
      collector c(p);
      bool ok = collect_real(c);
      p = c.p;
      if (ok) {
        double value = real_value(c.buffer);
        if (wide)
          *va_arg(args, double*) = value;
        else
          *va_arg(args, float*) = to_float(value);
        ++stored;
      }
    }
  }
  va_end(args);
  return stored;
}

void set_message_window_title(const char* text) {
  // The old block is freed here, so a pointer obtained earlier from message_window_title goes
  // stale.
  if (kept_title != nullptr) mem_free(kept_title);
  kept_title = nullptr;
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  kept_title = static_cast<char*>(mem_calloc(n + 1));
  // Copies no terminator; the text relies on the extra last byte from mem_calloc being zero.
  std::memcpy(kept_title, text, n);
}

const char* message_window_title() { return kept_title; }
