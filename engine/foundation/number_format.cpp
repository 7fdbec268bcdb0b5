// Number texts for the engine's windows, tables and reports.
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"

#include <locale.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "platform/text/number_pattern.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"

namespace {


// Compact form.
constexpr double COMPACT_LIMIT = 9.999e11;     // beyond: "%lg"
constexpr double COMPACT_SMALLEST = 0.001;     // below: "0" or "%lg"
// Starts just under a billion so that a value rounding up to one already gets the larger unit:
// 999999000 becomes 0.999999, which passes ALMOST_ONE as one integer digit and prints as "1 B".
constexpr double BILLION_FROM = 999999000.0;
// The million unit starts earlier, so 999000 prints as "0.999 M" while 998999 still prints in
// full.
constexpr double MILLION_FROM = 999000.0;
constexpr double NO_DECIMALS_FROM = 999.9999;
constexpr double ALMOST_ONE = 0.99999;
constexpr double ALMOST_TEN = 9.99999;
constexpr double VANISHING_REST = 0.00001;
constexpr double DIGIT_NUDGE = 0.0001;     // keeps 0.3 x 10 from giving 2
constexpr double ROUNDING_NUDGE = 0.4999;  // the last digit rounds a half down
constexpr int MAX_DIGITS = 8;

// Step form.
constexpr double STEP_FORM_LIMIT = 100000.0;
// Bounds the scaled integer in the step form: 5000 with step 0.0001 would need 5000 x 100000,
// which is over this limit, so it falls back to "%g".
constexpr double STEP_SCALED_LIMIT = 1e8;
constexpr int STEP_MAX_DECIMALS = 5;
constexpr double STEP_NEEDS_DECIMALS = 9.0;

// Pattern form.
constexpr size_t PATTERN_TEXT_MAX = 160;
constexpr size_t BARE_PATTERN_MAX = 22;

// Created on the first call and kept for the life of the process, so formatting a number doesn't
// build a locale again.
locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// printf in the C locale, whatever the process or the thread has set.
std::string c_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// uselocale changes the calling thread alone, so other threads keep their locale while the text is
// formatted. The previous one is put back before returning.
std::string c_printf(const char* format, ...) {
  locale_t previous = uselocale(c_locale());
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  uselocale(previous);
  return text;
}

// The value as the float the engine stores (infinite beyond the float range).
double to_single(double value) {
  if (std::isnan(value)) return value;
  // Casting a double outside the float range is undefined in C++, so both ends are turned into
  // infinities before the cast.
  if (value > FLT_MAX) return INFINITY;
  if (value < -FLT_MAX) return -INFINITY;
  return static_cast<float>(value);
}

// Compares bits after narrowing to float, so a double that rounds to the missing value's float
// counts as missing too. NaN and infinities don't.
bool is_missing(double value) {
  double single = to_single(value);
  return std::isfinite(single) && std::bit_cast<uint32_t>(static_cast<float>(single)) == NA_BITS;
}

std::string lg(double value) { return c_printf("%g", value); }

// Both characters are exchanged, so 12,345 becomes 12.345. Callers apply it to the bare number
// before joining prefixes or pattern text, and once only, because a second pass would undo the
// first.
void apply_decimal_comma(std::string& number) {
  if (!decimal_comma_on()) return;
  for (char& c : number)
    if (c == '.')
      c = ',';
    else if (c == ',')
      c = '.';
}

char* scratch_copy(const std::string& text) { return scratch_strdup(text.c_str()); }

// The digits of the compact form: integer digits, then decimals, the last
// allowed one rounded.
std::string compact_digits(double value, bool separators) {
  std::string sign = value < 0 ? "-" : "";
  double o = std::fabs(value);
  const char* suffix = "";
  if (o >= BILLION_FROM) {
    o /= 1e9;
    suffix = " B";
  } else if (o >= MILLION_FROM) {
    o /= 1e6;
    suffix = " M";
  }
  // Fewer decimals as the number grows: 4 below one, 3 below ten, 2 below a thousand, none from
  // there on. The limits sit slightly under the round values so that 9.999999 is treated as 10.
  int decimals = 2;
  if (o >= NO_DECIMALS_FROM)
    decimals = 0;
  else if (o < ALMOST_ONE)
    decimals = 4;
  else if (o < ALMOST_TEN)
    decimals = 3;
  int integer_count = 0;
  // Shifts the number to the form 0.ddd and counts its integer digits: 12.345 becomes 0.12345 with
  // a count of 2. Stopping at ALMOST_ONE instead of 1 makes 99.99999 count three digits, as 100
  // does.
  while (o >= ALMOST_ONE) {
    o /= 10;
    ++integer_count;
  }

  // All digits in order; below 1 the integer part is a written "0".
  std::vector<int> digits;
  if (integer_count == 0) digits.push_back(0);
  int first_position = integer_count == 0 ? 1 : 0;  // digits[] index of position 1
  const int last = integer_count + decimals;
  // Takes one digit per turn from the front of the fraction and ends early once the rest is
  // negligible, so 1000 yields a single 1 here and its zeros are filled in afterwards.
  for (int position = 1; position <= last && position <= MAX_DIGITS && o > VANISHING_REST; ++position) {
    if (position == last) {
      // This digit may come out as 10, which the carry loop below resolves. For 12.345 the last
      // step is floor(4.5 + 0.4999) = 4, giving 12.34.
      digits.push_back(static_cast<int>(std::floor(o * 10 + ROUNDING_NUDGE)));
      break;
    }
    int digit = static_cast<int>(std::floor(o * 10 + DIGIT_NUDGE));
    // The nudge can lift 9.99995 to 10. Held at 9, the remainder stays just under 1 and goes on to
    // the next position.
    if (digit > 9) digit = 9;
    o = o * 10 - digit;
    digits.push_back(digit);
  }
  int int_digits = integer_count == 0 ? 1 : integer_count;
  // Integer digits the loop did not reach are zeros.
  while (static_cast<int>(digits.size()) - first_position < integer_count) digits.push_back(0);

  // Carries a 10 leftwards. 1.9996 arrives as 1, 9, 9, 10 and ends as 2, 0, 0, 0, shown as "2".
  // With 9.9996 the carry leaves the front, so a 1 is inserted and the integer part grows to two
  // digits: "10".
  for (size_t k = digits.size(); k-- > 0;) {
    if (digits[k] < 10) break;
    digits[k] -= 10;
    if (k > 0) {
      ++digits[k - 1];
    } else {
      digits.insert(digits.begin(), 1);
      ++int_digits;
    }
  }
  while (static_cast<int>(digits.size()) > int_digits && digits.back() == 0) digits.pop_back();

  std::string text = sign;
  for (int k = 0; k < static_cast<int>(digits.size()); ++k) {
    if (k == int_digits) text += '.';
    int following = int_digits - k;  // integer digits from this one on
    // In 12345 the comma goes before the 3, where three integer digits remain. Decimals are
    // excluded by k < int_digits.
    if (separators && k > 0 && k < int_digits && following % 3 == 0) text += ',';
    text += static_cast<char>('0' + digits[k]);
  }
  apply_decimal_comma(text);
  return text + suffix;
}

std::string compact_number(double value, bool separators) {
  std::string text;
  if (std::isnan(value) || value > COMPACT_LIMIT) {
    text = lg(value);
  } else if (value < -COMPACT_LIMIT) {
    text = "-" + lg(-value);
  } else if (std::fabs(value) < COMPACT_SMALLEST) {
    text = value == 0 ? "0" : lg(value);
  } else {
    // Returned directly because compact_digits has already exchanged point and comma.
    return compact_digits(value, separators);
  }
  apply_decimal_comma(text);
  return text;
}

// The literal text of a pattern part: "%%" is one "%".
std::string literal(const std::string& part) {
  std::string text;
  for (size_t i = 0; i < part.size(); ++i) {
    text += part[i];
    if (part[i] == '%' && i + 1 < part.size() && part[i + 1] == '%') ++i;
  }
  return text;
}

// Cut to `limit` bytes without splitting a character.
void cut_text(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  // In UTF-8 a byte of the form 10xxxxxx continues a character. The cut moves back until the first
  // dropped byte starts one, so the result may be a little shorter than the limit.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
}

}  // namespace

// Unlike apply_decimal_comma this ignores the setting and exchanges unconditionally. The length
// doesn't change; null is accepted and left alone.
void swap_decimal_comma(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p)
    if (*p == '.')
      *p = ',';
    else if (*p == ',')
      *p = '.';
}

char* format_number_text(double value, int separators, const char* prefix) {
  if (is_missing(value)) return scratch_strdup(engine_settings.missing_as_blank ? " " : "--");
  std::string text = prefix ? prefix : "";
  return scratch_copy(text + compact_number(value, separators != 0));
}

char* format_number_to_step(double value, double step) {
  double magnitude = std::fabs(value);
  int decimals = -1;
  double scale = 1;
  // Finds the first power of ten that lifts the step above 9: 0.25 gives 0.25, 2.5, 25, hence two
  // decimals. A zero, negative or very small step finds none and leaves -1, which selects "%g".
  for (int n = 0; n <= STEP_MAX_DECIMALS; ++n, scale *= 10)
    if (step * scale > STEP_NEEDS_DECIMALS) {
      decimals = n;
      break;
    }
  std::string text;
  if (!std::isfinite(value) || magnitude > STEP_FORM_LIMIT || decimals < 0 ||
      magnitude * scale >= STEP_SCALED_LIMIT) {
    text = lg(value);
  } else {
    int64_t whole_scale = 1;
    for (int n = 0; n < decimals; ++n) whole_scale *= 10;
    // Works on a rounded integer so that both parts come from the same rounding: 2.5 with two
    // decimals is 250, split into 2 and 50. A zero rest is left out, so 3 prints as "3", not
    // "3.00".
    int64_t f = std::llround(magnitude * scale);
    text = c_printf("%lld", static_cast<long long>(f / whole_scale));
    int64_t rest = f % whole_scale;
    if (decimals > 0 && rest != 0) text += c_printf(".%0*lld", decimals, static_cast<long long>(rest));
    // The sign is added last and depends on f, so -0.001 at two decimals prints "0" and not "-0".
    if (value < 0 && f != 0) text = "-" + text;
  }
  apply_decimal_comma(text);
  return scratch_copy(text);
}

char* format_number_by_pattern(const char* pattern, int mode, double value) {
  if (is_missing(value)) return format_number_text(value, 1, nullptr);
  if (!pattern) {
    if (mode == 0 || mode == 2) return format_number_text(value, 1, nullptr);
    std::string text = lg(value);
    apply_decimal_comma(text);
    return scratch_copy(text);
  }
  std::string chosen = pattern;
  if (mode == 2 && chosen.find('%') == std::string::npos) {
    chosen = "%" + chosen;
    // The limit counts the added "%". A pattern cut here still has to pass the validity check
    // below.
    if (chosen.size() > BARE_PATTERN_MAX) chosen.resize(BARE_PATTERN_MAX);
  }
  number_pattern_parts parts{};
  if (!number_pattern_valid(chosen.c_str(), &parts)) return format_number_text(value, 1, pattern);

  // Only the validated conversion goes to printf; the text around it is the
  // user's own and keeps its points and commas.
  std::string conversion = chosen.substr(static_cast<size_t>(parts.start),
                                         static_cast<size_t>(parts.end - parts.start));
  // Narrowing shows the value with float precision: 0.1 under "%.10f" prints 0.1000000015.
  std::string number = c_printf(conversion.c_str(), to_single(value));
  apply_decimal_comma(number);
  std::string text = literal(chosen.substr(0, static_cast<size_t>(parts.start))) + number +
                     literal(chosen.substr(static_cast<size_t>(parts.end)));
  cut_text(text, PATTERN_TEXT_MAX);
  return scratch_copy(text);
}
