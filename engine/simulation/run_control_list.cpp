// The list of displayed runs: the runs the outputs show, newest in front
// after the kept ones. There is one list, the current model's (kept with its
// settings): MENU>RUN fills it and CLEARRUNS, LOADRUN and a new model empty or
// change the same list.
#include <algorithm>

#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/run_file_format.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/simulation/run_control.h"

namespace {

constexpr int MSG_TOO_MANY_RUNS = 2022;

std::vector<std::string>& runs() {
  // Without a model (never while the engine runs: the empty model is current
  // then) a list of no model's.
  static std::vector<std::string> none;
  model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
  return parts ? parts->settings.loaded_runs : none;
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// One run under two names is one entry: a run is listed as it was named
// (relative to the model's folder or not), an imported dataset by its file's
// path, so a dataset converted and then loaded by its name had been drawn
// twice.
bool same_run(const std::string& a, const std::string& b) {
  if (same_name(a, b)) return true;
  const std::string path = run_file_path(a.c_str());
  return same_name(path, run_file_path(b.c_str()));
}

}  // namespace

const std::vector<std::string>& displayed_runs() { return runs(); }
void clear_displayed_runs() {
  runs().clear();
  forget_displayed_run_times();
  show_displayed_runs();
}

void (*displayed_runs_changed)() = nullptr;
void (*displayed_runs_shown)(const std::vector<std::string>& runs, int32_t selected) = nullptr;
int (*run_selection_opener)() = nullptr;
int (*print_options_opener)() = nullptr;

void show_displayed_runs() {
  if (displayed_runs_shown) displayed_runs_shown(runs(), displayed_selected_count());
}

int add_displayed_run(const char* run_file, int placement, int quiet, const displayed_run_times* known) {
  auto& list = runs();
  std::string name = run_file ? run_file : "";
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n')) name.pop_back();
  auto old = std::find_if(list.begin(), list.end(), [&](const std::string& n) { return same_run(n, name); });
  int old_place = -1;
  if (old != list.end()) {
    old_place = static_cast<int>(old - list.begin());
    list.erase(old);
  } else if (static_cast<int>(list.size()) >= MAX_DISPLAYED_RUNS) {
    if (!quiet) report_numbered(LEVEL_RECOVER, MSG_TOO_MANY_RUNS, MAX_DISPLAYED_RUNS);
    return 0;
  }
  size_t at;
  if (placement > 0)
    at = 0;
  else if (placement <= 0 && old_place >= 0)
    at = static_cast<size_t>(old_place);
  else if (placement == 0 && kept_run_count > 0)
    at = std::min(list.size(), static_cast<size_t>(kept_run_count));
  else
    at = list.size();
  const bool first_run = list.empty();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), name);
  note_displayed_run(name, quiet, first_run, known);
  show_displayed_runs();
  // Advised DDE clients hear of the new run's values.
  if (displayed_runs_changed) displayed_runs_changed();
  return 1;
}
