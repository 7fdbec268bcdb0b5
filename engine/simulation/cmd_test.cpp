// TEST commands: a comparison of two values, or of a date with today, mostly
// the condition of an IFTHENELSE.
#include <cmath>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/value_now.h"
#include "engine/equations/sim_state.h"

namespace {

// Evaluates one TEST comparison held in the subcommand text. test_command splits the text at its
// first operator, then either hands the right side to date_test, when the left is *DATE*, or reads
// both sides through side_value and compares them with holds. The results are 1 for true, 0 for
// false and -1 when the test cannot be evaluated; the dispatcher turns -1 into 0, so an IFTHENELSE
// then takes its else-command.
enum comparison { EQUAL, AT_MOST, DIFFERENT, LESS, AT_LEAST, GREATER };
constexpr double HALF_DAY = 43200;

bool starts_name(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 || c == '"'; }

bool holds(double left, comparison op, double right) {
  switch (op) {
    case EQUAL: return left == right;
    case AT_MOST: return left <= right;
    case DIFFERENT: return left != right;
    case LESS: return left < right;
    case AT_LEAST: return left >= right;
    case GREATER: return left > right;
  }
  return false;
}

// A side's value: a variable's value now or a number; NA when neither.
float side_value(const std::string& text, bool* resolved) {
  *resolved = false;
  // Text that starts like a name is never tried as a number: an unknown variable leaves resolved
  // false. Bytes from 0x80 up let UTF-8 names through.
  if (!text.empty() && starts_name(static_cast<unsigned char>(text[0]))) {
    variable_slot v = resolve_reference_slot(current_model, text.c_str());
    if (v.slot < 0 || v.kind < 1 || v.kind > 24) return na_value();
    *resolved = true;
    return variable_value_now(text.c_str());
  }
  float value;
  if (text_scanf(text.c_str(), "%f", &value) != 1) return na_value();
  *resolved = true;
  return value;
}

}  // namespace

int date_test(const char* text, int op) {
  int32_t year = 0, month = 0, day = 0;
  if (!text || text_scanf(text, "%d.%d.%d", &year, &month, &day) != 3) return -1;
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // Noon puts the whole day within about half a day either side: at 15:00 on the named date d is
  // -10800, which EQUAL accepts.
  t.tm_hour = 12;
  t.tm_isdst = -1;
  std::time_t when = mktime(&t);
  std::time_t now = std::time(nullptr);
  if (when == static_cast<std::time_t>(-1) || now == static_cast<std::time_t>(-1)) return -1;
  double d = std::difftime(when, now);
  // Today is the left operand and d is the named date minus now, so LESS holds when d is large and
  // positive, that is, when the date is still to come.
  switch (op) {
    case EQUAL: return d >= -HALF_DAY && d <= HALF_DAY;
    case LESS: return d > HALF_DAY;
    case AT_MOST: return d > -HALF_DAY;
    case GREATER: return d <= -HALF_DAY;
    case AT_LEAST: return d <= HALF_DAY;
    case DIFFERENT: return d < -HALF_DAY || d > HALF_DAY;
  }
  return -1;
}

int test_command(const command_entry& command, int check_mode) {
  if (check_only(check_mode)) return 1;
  const std::string& text = command.subcommand;
  size_t at = text.find_first_of("=<>");
  if (at == std::string::npos) return -1;
  comparison op;
  size_t width = 1;
  if (text[at] == '=') op = EQUAL;
  else if (text[at] == '<') {
    // Two-character operators are tried first: "a<=5" gives AT_MOST with width 2 and right side
    // "5". Taken as LESS, it would leave "=5", which is no number.
    if (at + 1 < text.size() && text[at + 1] == '=') op = AT_MOST, width = 2;
    else if (at + 1 < text.size() && text[at + 1] == '>') op = DIFFERENT, width = 2;
    else op = LESS;
  } else if (at + 1 < text.size() && text[at + 1] == '=') op = AT_LEAST, width = 2;
  else op = GREATER;
  std::string left = text.substr(0, at), right = text.substr(at + width);
  while (!left.empty() && (left.back() == ' ' || left.back() == '\t')) left.pop_back();
  size_t skip = right.find_first_not_of(" \t");
  right = skip == std::string::npos ? std::string() : right.substr(skip);
  if (right.empty()) return -1;
  if (left == "*DATE*") return date_test(right.c_str(), op);
  bool left_ok, right_ok;
  // Both sides pass through float, so a typed 0.1 is rounded to the same precision as a variable's
  // value before EQUAL compares them.
  float l = side_value(left, &left_ok);
  float r = side_value(right, &right_ok);
  if (!left_ok || !right_ok || is_na(r)) return -1;
  return holds(l, op, r) ? 1 : 0;
}
