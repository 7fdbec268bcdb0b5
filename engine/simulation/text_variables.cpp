// Expanding value references in texts, and small services of the readers of
// control files.
#include "engine/simulation/text_variables.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/equations/sim_state.h"

namespace {

// Replaces each reference in a text by a value, a mapped word or a mark for failure, so a bad
// reference never stops the rest of the text. The scan in expand_text_variables hands each
// reference to split_reference, and value_text then picks a run, or the current values, and
// formats what it reads. The choice depends on run_phase and on the model's settings, which give
// the displayed runs and the axis times used as defaults. The functions at the end serve callers
// that want the address of a value or a whole series instead of text.
constexpr const char* MODIFIERS = "?#&@%";
constexpr size_t MIN_BUFFER = 512;

// An empty string means that the modifier was not given and the default applies. Repeated map
// entries are collected in order; for the other modifiers the last one wins.
struct reference_parts {
  std::string name;
  std::vector<std::string> map;  // "v=text" entries
  std::string time_base;
  std::string run;
  std::string time;
  std::string pattern;
};

// For " stock ?1=low?2=high@END" the name is "stock", the map holds "1=low" and "2=high", and the
// time is "END". Blanks are trimmed around the name only. A text of blanks gives empty parts.
reference_parts split_reference(const std::string& text) {
  reference_parts parts;
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return parts;
  size_t end = text.find_first_of(MODIFIERS, i);
  parts.name = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
  while (!parts.name.empty() && (parts.name.back() == ' ' || parts.name.back() == '\t')) parts.name.pop_back();
  while (end != std::string::npos) {
    char kind = text[end];
    size_t next = text.find_first_of(MODIFIERS, end + 1);
    // The value ends at the next modifier character, whichever it is, so a map text cannot itself
    // contain one of ?#&@%.
    std::string value = text.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
    switch (kind) {
      case '?': parts.map.push_back(value); break;
      case '#': parts.time_base = value; break;
      case '&': parts.run = value; break;
      case '@': parts.time = value; break;
      default: parts.pattern = value; break;
    }
    end = next;
  }
  return parts;
}

std::string formatted(const reference_parts& parts, double value) {
  return format_number_by_pattern(parts.pattern.empty() ? nullptr : parts.pattern.c_str(), 2, value);
}

// Matches within half a percent: 200 accepts values between 199 and 201. For a negative v the
// factors change places, so -200 accepts -201 to -199. Zero needs an exact match, because a
// relative band around it would be empty.
bool map_matches(double v, double value) {
  if (v > 0) return value > 0.995 * v && value < 1.005 * v;
  if (v < 0) return value > 1.005 * v && value < 0.995 * v;
  return value == v;
}

// The run a reference reads from: -2 the current values, -1 none, else a
// loaded run.
// A displayed run need not be open (the run just made is listed first, its
// file closed): it is opened as a run named outright is.
int opened_run(const std::string& run) {
  int found = find_loaded_run(run.c_str());
  return found >= 0 ? found : open_run_file(run.c_str());
}

int chosen_run(model_db model, const std::string& run) {
  const std::vector<std::string>& listed = model_parts_of(model)->settings.loaded_runs;
  if (run.empty()) {
    // Current values are used only when no run is named; a reference with &*1 reads the first
    // displayed run even in these phases.
    if (run_phase > 3) return -2;
    return listed.empty() ? -1 : opened_run(listed[0]);
  }
  if (run[0] == '*') {
    // "*2" takes listed[1]. Text that is not a number becomes 0 and, like a number past the end of
    // the list, gives no run.
    int n = std::atoi(run.c_str() + 1);
    if (n < 1 || size_t(n) > listed.size()) return -1;
    return opened_run(listed[size_t(n) - 1]);
  }
  return opened_run(run);
}

std::string value_text(model_db model, const reference_parts& parts) {
  int run = chosen_run(model, parts.run);
  // On this path only the number pattern has an effect; the map, time base and time of the
  // reference are not looked at.
  if (run == -2) {
    std::string reference = canonical_reference_text(model, parts.name.c_str());
    variable_slot v = resolve_reference_slot(model, reference.c_str());
    if (v.slot < 0 || v.kind == 0 || v.kind > 25) return "-error-";
    return formatted(parts, command_value(reference.c_str()));
  }
  if (run < 0) return engine_settings.embedded_mode ? " " : "--";
  const model_settings& s = model_parts_of(model)->settings;
  float time;
  std::string when = parts.time;
  for (char& c : when) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The text was put in capitals first, so "end" works as well as "END". A time that cannot be
  // read as a number falls back to the special time, as a missing one does.
  if (when == "END") time = float(s.stop_time);
  else if (when == "START") time = float(s.start_time);
  else if (when.empty() || when == "SPECIAL" || text_scanf(when.c_str(), "%f", &time) != 1)
    time = float(s.special_time);
  float value;
  const char* base = parts.time_base.empty() ? nullptr : parts.time_base.c_str();
  if (run_value_at_time(parts.name.c_str(), base, run, &value, &time, 1) == 1) {
    // The first matching entry wins: with ?2=high a value of 2.005 gives "high", as it lies
    // between 1.99 and 2.01. Entries without an equals sign or a readable number are passed over,
    // and with no match the number itself is shown.
    for (const std::string& entry : parts.map) {
      size_t equals = entry.find('=');
      float v;
      if (equals == std::string::npos || text_scanf(entry.substr(0, equals).c_str(), "%f", &v) != 1) continue;
      if (map_matches(v, value)) return entry.substr(equals + 1);
    }
    return formatted(parts, value);
  }
  // Reached when no number could be read: the run's text for this name is tried, then the name of
  // the run is shown.
  if (const char* text = read_run_text_value(parts.name.c_str(), run)) return text;
  const char* name = loaded_run_name(run);
  return name ? name : "";
}

}  // namespace

std::string canonical_reference_text(model_db model, const char* reference) {
  if (!reference) return "";
  // The value slot of a reference here belongs to the variable it names, so
  // the name and its elements are written as the engine writes them.
  variable_slot v = resolve_reference_slot(model, reference);
  if (v.slot < 0 || v.variable <= 0) return reference;
  // The parser takes a writable buffer, so it works on a copy and the caller's text stays
  // unchanged.
  std::string copy = reference;
  var_reference ref{};
  if (!parse_variable_reference(copy.data(), &ref, true, false)) return reference;
  std::string text = var_name(model, v.variable);
  for (int32_t i = 0; i < ref.subscript_count; ++i) text += (i ? "," : "[") + std::string(ref.subscripts[i]);
  return ref.subscript_count ? text + "]" : text;
}

std::string expand_text_variables(model_db model, const char* text, int* counter,
                                  const std::vector<std::string>* names) {
  if (!text || !*text) return "";
  // A text without a backslash is returned whole; the length limit below applies only to texts
  // that are scanned.
  if (!std::strchr(text, '\\')) return text;
  size_t length = std::strlen(text);
  // The result is limited to 511 characters for short texts and to the length plus 49 for texts of
  // more than 462, so 500 characters may grow to 549.
  size_t room = std::max(length + 50, MIN_BUFFER) - 1;
  std::string out;
  // Cuts a piece to the room left. The scan goes on when the room is used up, so the counter still
  // counts the later empty references.
  auto append = [&](const std::string& piece) { out += piece.substr(0, room > out.size() ? room - out.size() : 0); };
  for (size_t i = 0; i < length;) {
    if (text[i] != '\\') {
      append(std::string(1, text[i++]));
      continue;
    }
    // Looking one character ahead is valid at the last character too, where it finds the
    // terminating null.
    if (text[i + 1] == '\\') {
      append("\\");
      i += 2;
      continue;
    }
    const char* slash = std::strchr(text + i + 1, '/');
    if (!slash) {
      append(text + i);
      break;
    }
    reference_parts parts = split_reference(std::string(text + i + 1, slash));
    // Every empty reference counts, also past the end of the list, so that
    // the caller can tell a list that was too short.
    if (parts.name.empty() && names && counter && *counter >= 0) {
      // Only the name is filled in; the modifiers written in the text still apply. With two names
      // and three empty references a counter starting at 0 ends at 3, and the third reference
      // stays without a name.
      if (size_t(*counter) < names->size()) parts.name = (*names)[size_t(*counter)];
      ++*counter;
    }
    append(model ? value_text(model, parts) : "-error-");
    i = size_t(slash - text) + 1;
  }
  return out;
}

float* variable_value_ptr(const char* name) {
  if (!name || !current_model) return nullptr;
  variable_slot v = resolve_reference_slot(current_model, name);
  if (v.slot < 0 || v.kind < 1 || v.kind > 25) return nullptr;
  // Points into the model's own value storage, so the pointer must not be kept across anything
  // that replaces or resizes it.
  return &model_parts_of(current_model)->values[size_t(v.slot)];
}

// Each reader is tried only when the one before found no points, and the first positive count is
// returned. A constant writes one value and one time, so both buffers need room for at least one
// point.
int find_run_series_any(const char* reference, int run, float* values, float* times) {
  // A dataset run first (0 for any other kind), then a simulation run.
  int n = expand_act(reference, "Time", run, values, times, nullptr, nullptr);
  if (n > 0) return n;
  n = read_run_series(reference, "Time", run, values, times, nullptr, nullptr, nullptr);
  if (n > 0) return n;
  if (read_run_constant(reference, run, values) == 1) {
    times[0] = 0;
    return 1;
  }
  return 0;
}
