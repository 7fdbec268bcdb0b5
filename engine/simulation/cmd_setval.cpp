// SIMULATE>SETVAL: a value for a constant of the coming run.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/sim_state.h"

namespace {

constexpr int MSG_NO_SUCH_VARIABLE = 1056;
constexpr int MSG_NOT_A_NUMBER = 1016;
constexpr int MSG_WRONG_KIND = 467;

enum setval_form { FORM_NONE, FORM_VALUE, FORM_POINTS, FORM_TEXT };

// Where the name of the assignment ends: after a quoted name the separator is
// searched from its closing quote.
size_t name_search_start(const std::string& a) {
  if (a.empty() || a[0] != '"') return 0;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == '\\') {
      ++i;
      continue;
    }
    if (a[i] == '"') return i + 1;
  }
  return a.size();
}

size_t find_text_separator(const std::string& a, size_t from) {
  for (size_t i = from; i + 4 <= a.size(); ++i)
    if (a[i] == ':' && (a[i + 1] == 'I' || a[i + 1] == 'i') && (a[i + 2] == 'S' || a[i + 2] == 's') && a[i + 3] == ':')
      return i;
  return std::string::npos;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value given after "=": the current value of a variable when the text
// begins as a name does, else exactly one number in the C locale with
// nothing after it (so "0x10" and "1,2" are not numbers). NA, infinities and
// NaN are refused: a constant holding one would break the run that reads it.
bool assigned_value(const std::string& text, float* value) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  unsigned char first = static_cast<unsigned char>(t[0]);
  bool number = std::isdigit(first) || first == '+' || first == '-' || first == '.';
  float v;
  if (!number) {
    v = command_value(t.c_str());
  } else {
    const char* p = t.c_str() + (first == '+' ? 1 : 0);
    const char* end = t.c_str() + t.size();
    double d = 0;
    auto [stop, ec] = std::from_chars(p, end, d, std::chars_format::general);
    if (ec != std::errc() || stop != end) return false;
    v = static_cast<float>(d);
  }
  if (!std::isfinite(v) || is_na(v)) return false;
  *value = v;
  return true;
}

}  // namespace

int set_value_command(const char* argument) {
  if (!argument || !*argument) return 0;
  std::string a = argument;
  size_t from = name_search_start(a);
  setval_form form = FORM_NONE;
  size_t separator = a.find('=', from);
  if (separator != std::string::npos) form = FORM_VALUE;
  else if ((separator = a.find('(', from)) != std::string::npos) form = FORM_POINTS;
  else if ((separator = find_text_separator(a, from)) != std::string::npos) form = FORM_TEXT;
  if (form == FORM_NONE) return 0;

  std::string name = a.substr(0, separator);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  variable_slot v = resolve_reference_slot(current_model, name.c_str());
  if (!v.variable) {
    report_numbered(LEVEL_ERROR, MSG_NO_SUCH_VARIABLE, name.c_str());
    return 0;
  }
  // Lookup points and texts of the coming run are kept by the working
  // copies of the run, which this engine does not keep yet.
  if (form != FORM_VALUE) return 0;
  // Outside game mode only constants may be set, and not while a run goes on.
  if (v.kind != KIND_CONSTANT || v.slot < 0) {
    report_numbered(LEVEL_ERROR, MSG_WRONG_KIND, name.c_str());
    return 0;
  }
  if (run_phase > 4) return 0;
  float value = 0;
  if (!assigned_value(a.substr(separator + 1), &value)) {
    report_numbered(LEVEL_ERROR, MSG_NOT_A_NUMBER, trimmed(a.substr(separator + 1)).c_str());
    return 0;
  }
  model_parts_of(current_model)->values[v.slot] = value;
  // A prepared run (stepped or interactive) takes the value at once.
  if (run_phase == 4 && sim_model == current_model && sim_values && v.slot < sim_slot_count) sim_values[v.slot] = value;
  return 1;
}
