// SIMULATE>SETVAL: a value for a constant of the coming run.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "engine/equations/reference_resolve.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_changes.h"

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

// Lookup points "(x,y),(x,y)...)" after the lookup's "(": a pair in which either number does not
// read is skipped; the pairs go on while a "," and a "(" follow a ")".
bool read_point_pairs(const std::string& text, std::vector<float>* x, std::vector<float>* y) {
  size_t at = text.find('(');
  while (at != std::string::npos && at < text.size()) {
    size_t close = text.find(')', at);
    if (close == std::string::npos) break;
    std::string pair = text.substr(at + 1, close - at - 1);
    size_t comma = pair.find(',');
    float px = 0, py = 0;
    if (comma != std::string::npos && assigned_value(pair.substr(0, comma), &px) &&
        assigned_value(pair.substr(comma + 1), &py)) {
      x->push_back(px);
      y->push_back(py);
    }
    size_t next = text.find_first_not_of(" \t", close + 1);
    if (next == std::string::npos || text[next] != ',') break;
    next = text.find_first_not_of(" \t", next + 1);
    if (next == std::string::npos || text[next] != '(') break;
    at = next;
  }
  return !x->empty();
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
  // The change goes to the working copies of the coming run, never to the
  // loaded model.
  if (!ensure_run_changes(0)) return 0;
  // A variable defined WITH LOOKUP stands for its table; a constant that
  // data use is refused with its message.
  variable_slot v = resolve_reference_slot(current_model, name.c_str(), RESOLVE_LOOKUPS);
  if (!v.variable) {
    report_numbered(LEVEL_ERROR, MSG_NO_SUCH_VARIABLE, name.c_str());
    return 0;
  }
  const std::string rest = a.substr(separator + (form == FORM_TEXT ? 4 : 1));
  if (form == FORM_POINTS || form == FORM_TEXT) {
    // Lookups and texts change only before a run and outside a game.
    if (v.kind != (form == FORM_POINTS ? KIND_LOOKUP : KIND_TEXT) || v.place < 0) {
      report_numbered(LEVEL_ERROR, MSG_WRONG_KIND, name.c_str());
      return 0;
    }
    if (run_phase > 4 || game_state != 0) return 0;
    int set = 0;
    if (form == FORM_TEXT) {
      std::string text = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
      set = set_working_text(int32_t(v.place), text.empty() ? " " : text.c_str());
    } else {
      std::vector<float> x, y;
      if (!read_point_pairs(rest, &x, &y)) return 0;
      set = set_working_lookup(int32_t(v.place), std::move(x), std::move(y));
    }
    if (set) interactive_refresh();
    return set;
  }
  // In a game only Game variables may be set, otherwise only constants; while
  // a run goes on only Game variables of a game.
  // (A Game variable is an auxiliary whose value slots are of the Game kind.)
  const std::vector<uint8_t>& slot_kinds = model_parts_of(current_model)->slot_kinds;
  const bool settable = game_state != 0
                            ? v.slot >= 0 && size_t(v.slot) < slot_kinds.size() && slot_kinds[size_t(v.slot)] == KIND_GAME
                            : v.kind == KIND_CONSTANT;
  if (!settable || v.slot < 0) {
    report_numbered(LEVEL_ERROR, MSG_WRONG_KIND, name.c_str());
    return 0;
  }
  if (run_phase > 4 && game_state == 0) return 0;
  float value = 0;
  if (!assigned_value(rest, &value)) {
    report_numbered(LEVEL_ERROR, MSG_NOT_A_NUMBER, trimmed(rest).c_str());
    return 0;
  }
  set_working_value(v.slot, value);
  // A prepared run (stepped or interactive) takes the value at once.
  if (run_phase >= 4 && sim_model == current_model && sim_values && v.slot < sim_slot_count) sim_values[v.slot] = value;
  interactive_refresh();
  return 1;
}
