// Time labels from letter patterns and values of the model's time basis.
#include "engine/analysis/labels_time.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/calendar.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/report.h"

namespace {

// Months count from 1, so index 0 is a blank filler.
constexpr const char* MONTH_NAMES[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* WEEKDAY_NAMES[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Tested before each pattern item, not after, so a label can run past it by the length of the last
// item.
constexpr size_t LABEL_LIMIT = 70;
constexpr int MAX_DIGITS = 8;

char fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Bytes from 128 up skip the table and come back unchanged. They then fall outside A to Z and
  // are copied into the label as they are.
  return u < 128 ? static_cast<char>(lang_upper_table()[u]) : c;
}

// The calendar part a letter prints; false for a letter that prints none.
bool letter_part(char letter, const calendar_parts& p, int run, int64_t* value) {
  switch (letter) {
    case 'D': *value = p.day; return true;
    case 'H': *value = p.hour; return true;
    case 'I': *value = p.minute; return true;
    case 'M': *value = p.month; return true;
    case 'N': *value = p.month; return true;
    case 'Q': *value = p.quarter; return true;
    case 'S': *value = p.whole_seconds; return true;
    case 'W': *value = p.weekday; return true;
    case 'X': *value = p.weekday; return true;
    // A run of exactly two gives the year within its century, so 2024 prints as 24 for "YY" and as
    // 2024 for "YYYY".
    case 'Y': *value = run == 2 ? p.year % 100 : p.year; return true;
    default: return false;
  }
}

void put_number(std::string* out, int64_t value, int run) {
  char text[40];
  if (run <= 1) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  } else {
    int n = run > MAX_DIGITS ? MAX_DIGITS : run;
    // Width and precision together pad with zeros: 7 in a run of 2 gives "07". A value with more
    // digits than the run is printed whole.
    std::snprintf(text, sizeof text, "%*.*lld", n, n, static_cast<long long>(value));
  }
  *out += text;
}

}  // namespace

char* format_time_label(double time, const char* pattern, int basis) {
  calendar_parts parts{};
  time_value_to_date(time, &parts, basis);
  std::string out;
  // A null pattern gives an empty label, still as a scratch string.
  const char* p = pattern ? pattern : "";
  int last_seconds_run = 0;  // length of the S run just written, for a fraction after "."
  while (*p && out.size() <= LABEL_LIMIT) {
    // The escape lets a part letter appear as text: "\D" prints D, not the day.
    if (*p == '\\') {
      // A backslash at the very end is copied itself.
      if (p[1]) ++p;
      out += *p++;
      last_seconds_run = 0;
      continue;
    }
    char letter = fold(*p);
    if (letter < 'A' || letter > 'Z') {
      out += *p++;
      // A point keeps the remembered S run alive so that a following S run is read as a fraction;
      // other characters end it.
      if (letter != '.') last_seconds_run = 0;
      continue;
    }
    int run = 1;
    while (p[run] && fold(p[run]) == letter) ++run;
    int64_t value = 0;
    if (!letter_part(letter, parts, run, &value)) {
      p += run;  // letters that name no part are dropped
      last_seconds_run = 0;
      continue;
    }
    // Both the remembered run and the point at the end of the output are needed; an S run
    // elsewhere prints whole seconds. With "SS.SS", 5.746 seconds gives 74.6 + 0.5, cut to 75, so
    // "05.75".
    if (letter == 'S' && last_seconds_run > 0 && !out.empty() && out.back() == '.') {
      // The second run of "SS.SS": the fraction of the second, rounded to
      // as many digits as the run has (never rounded up into a whole second).
      int digits = run > MAX_DIGITS ? MAX_DIGITS : run;
      double scale = std::pow(10.0, digits);
      double fraction = parts.seconds - std::floor(parts.seconds);
      int64_t shown = static_cast<int64_t>(fraction * scale + 0.5);
      // At 5.999 seconds and two digits the rounding gives 100, which is held at 99 because the
      // whole seconds are already written.
      if (shown >= static_cast<int64_t>(scale)) shown = static_cast<int64_t>(scale) - 1;
      put_number(&out, shown, digits);
      p += run;
      last_seconds_run = 0;
      continue;
    }
    // Negative part values act as codes: -3 drops the whole run, -2 drops one letter and lets the
    // loop meet the rest again, and others copy the pattern letters unchanged.
    if (value < 0) {
      if (value == -3) {
        p += run;
      } else if (value == -2) {
        p += 1;
      } else {
        out.append(p, static_cast<size_t>(run));
        p += run;
      }
      last_seconds_run = 0;
      continue;
    }
    // The look-ahead stays inside the text: the character after the point is read only once the
    // point is found, and is at worst the terminator.
    if (letter == 'S' && p[run] == '.' && fold(p[run + 1]) == 'S' && parts.seconds >= 0) {
      // Whole seconds before a fraction are cut, not rounded: 5.7 s is 05.70.
      value = static_cast<int64_t>(std::floor(parts.seconds));
    }
    if (letter == 'N') {
      // A month outside 1 to 12 prints nothing, which also keeps the table index in range.
      if (value >= 1 && value <= 12) out += MONTH_NAMES[value];
    } else if (letter == 'X') {
      // Negative values were dealt with above, so the remainder is always a valid index from 0 to
      // 6.
      out += WEEKDAY_NAMES[value % 7];
    } else {
      put_number(&out, value, run);
    }
    last_seconds_run = letter == 'S' ? run : 0;
    p += run;
  }
  return scratch_strdup(out.c_str());
}

int time_basis_label(model_db model, double x, double* value_out, int is_duration, char* text_out) {
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  const std::string* named = parts ? &parts->settings.time_axis_variable : nullptr;
  // An unset name gives 0, which takes the same reported exit as a name that is not found.
  int32_t basis = named && !named->empty() ? symtab_lookup(model, named->c_str()) : 0;
  if (basis <= 0 || !model_valid_index(model, basis)) {
    report_message(LEVEL_INTERNAL, "In time_basis_label with no time basis");
    return 0;
  }
  if (var_kind_of(model, basis) != KIND_TIME_BASE) {
    report_message(LEVEL_INTERNAL, "Got a time basis that is not a time basis");
    return 0;
  }
  const uint32_t* record = var_record(model, basis);
  // The record words hold the bit patterns of floats, so they are reinterpreted; a plain
  // conversion would turn the pattern into a meaningless large number.
  long double start = std::bit_cast<float>(record[VR_RANGE]);
  long double increment = std::bit_cast<float>(record[VR_INCREMENT]);
  // `x` counts steps of the basis. With start 1900 and increment 0.25, an `x` of 8 gives 1902, or
  // 2 as a duration, where the start is left out.
  long double value = increment * static_cast<long double>(x);
  if (!is_duration) value += start;
  double result = static_cast<double>(value);
  if (value_out) *value_out = result;
  // The caller's buffer must hold 32 bytes. Values above 999.9 are narrowed to float and printed
  // with six significant digits, so 1234567 becomes 1.23457e+06; others, including all negative
  // ones, go through format_number_text.
  if (text_out) {
    if (result > 999.9)
      std::snprintf(text_out, 32, "%g", static_cast<double>(static_cast<float>(result)));
    else
      std::snprintf(text_out, 32, "%s", format_number_text(result, 0, nullptr));
  }
  // Success is 2, not 1; both failures return 0 and leave the outputs untouched.
  return 2;
}
