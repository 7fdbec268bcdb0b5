// The text a DDE client gets for an item: a model value now (during a run)
// or from a displayed or named run at a time, matched against the client's
// labels or printed by the client's number pattern.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/simulation/command.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/dde_server.h"
#include "platform/text/number_pattern.h"

namespace {

constexpr const char* NO_VALUE = "--";

struct item_parts {
  std::string name, time_base, run, time, format, labels;
  bool has_run = false, has_time = false, has_format = false;
};

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

item_parts split_item(const char* item) {
  item_parts parts;
  std::string text = item ? item : "";
  size_t start = text.find_first_not_of(" \t");
  text = start == std::string::npos ? std::string() : text.substr(start);
  if (size_t question = text.find('?'); question != std::string::npos) {
    parts.labels = text.substr(question + 1);
    text.erase(question);
  }
  // The number pattern runs to the labels: its own "%" signs stay in it.
  if (size_t percent = text.find('%'); percent != std::string::npos) {
    parts.format = text.substr(percent + 1);
    parts.has_format = true;
    text.erase(percent);
  }
  size_t cut = text.find_first_of("#&@");
  parts.name = trimmed(text.substr(0, cut));
  while (cut != std::string::npos) {
    const char separator = text[cut];
    const size_t next = text.find_first_of("#&@", cut + 1);
    const std::string part = text.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
    switch (separator) {
      case '#': parts.time_base = trimmed(part); break;
      case '&': parts.run = trimmed(part); parts.has_run = true; break;
      case '@': parts.time = trimmed(part); parts.has_time = true; break;
    }
    cut = next;
  }
  return parts;
}

// The run an item names: "*k" the k-th displayed run, another text a run
// file, nothing the first displayed run; -1 when there is none.
int run_of(const item_parts& parts) {
  const std::vector<std::string>& runs = displayed_runs();
  if (!parts.has_run) return runs.empty() ? -1 : open_run_file(runs[0].c_str());
  if (parts.run.size() == 2 && parts.run[0] == '*' && parts.run[1] >= '1' && parts.run[1] <= '9') {
    const size_t k = size_t(parts.run[1] - '0');
    return k <= runs.size() ? open_run_file(runs[k - 1].c_str()) : -1;
  }
  return parts.run.empty() ? -1 : open_run_file(parts.run.c_str());
}

bool upper_equal(const std::string& text, const char* word) {
  if (text.size() != std::strlen(word)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// The time of an "@" part: NA (the run's last value) for the end and the
// special time, the run's initial time for the start, else the number.
float time_of(const item_parts& parts, int run) {
  if (!parts.has_time || upper_equal(parts.time, "SPECIAL") || upper_equal(parts.time, "END")) return na_value();
  if (upper_equal(parts.time, "START")) return loaded_run_times(run).start;
  return float(std::strtod(parts.time.c_str(), nullptr));
}

// The first label whose number the value matches (within half a percent).
const char* label_for(const std::string& labels, double value, std::string* out) {
  size_t at = 0;
  while (at <= labels.size()) {
    const size_t end = labels.find('?', at);
    const std::string entry = labels.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? labels.size() + 1 : end + 1;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const double v = std::strtod(entry.substr(0, equals).c_str(), nullptr);
    const bool match = value == v || (v > 0 && value > 0.995 * v && value < 1.005 * v) ||
                       (v < 0 && value > 1.005 * v && value < 0.995 * v);
    if (match) {
      *out = entry.substr(equals + 1);
      return out->c_str();
    }
  }
  return nullptr;
}

// The client's pattern when it holds exactly one floating conversion; the
// display text otherwise (a client's text is never a format of its own).
std::string formatted(const item_parts& parts, double value) {
  if (parts.has_format) {
    const std::string pattern = "%" + parts.format;
    if (number_pattern_valid(pattern.c_str(), nullptr)) {
      char buffer[256];
      const int n = std::snprintf(buffer, sizeof buffer, pattern.c_str(), value);
      if (n >= 0) return std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
    }
  }
  return format_number_text(value, 0, nullptr);
}

}  // namespace

const char* dde_item_value_text(const char* item) {
  const item_parts parts = split_item(item);
  std::string time_base = parts.time_base;
  if (time_base.empty())
    time_base = workbench.time_base && current_model ? variable_display_name(current_model, workbench.time_base, 1) : "Time";

  float value = na_value();
  std::string result;
  const bool current = run_phase > 3 && sim_model == current_model && sim_values;
  if (current && !parts.has_run && !parts.has_time) {
    value = command_value(parts.name.c_str());
    if (is_na(value)) return scratch_strdup(NO_VALUE);
  } else {
    const int run = run_of(parts);
    if (run < 0) return scratch_strdup(NO_VALUE);
    const float time = time_of(parts, run);
    if (!run_value_at_time(parts.name.c_str(), time_base.c_str(), run, &value, &time, 0) || is_na(value)) {
      const char* text = read_run_text_value(parts.name.c_str(), run);
      return scratch_strdup(text ? text : NO_VALUE);
    }
  }
  std::string label;
  if (label_for(parts.labels, value, &label)) return scratch_strdup(label.c_str());
  return scratch_strdup(formatted(parts, value).c_str());
}
