// The times of the displayed runs, the list's overall bounds with the time
// axis kept inside them, the leading selected runs, and the run list
// operations.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_looks.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_held.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"

namespace {

constexpr int MSG_TIME_BASE_NOT_IN_MODEL = 2028;
constexpr float EMPTY_START = 0.0f;
constexpr float EMPTY_END = 100.0f;

// A run's times from its saved Time series and its single values (`single`:
// a name and the value when there is none): the start and end where the
// model says, else the first and last saved; the save interval where it is
// set, else the mean step between saves.
template <class Single>
void times_from_saved(const std::vector<float>& saved, Single single, displayed_run_times* t) {
  t->first_saved = saved.empty() ? 0.0f : saved.front();
  t->last_saved = saved.empty() ? 0.0f : saved.back();
  t->start = single(NAME_INITIAL_TIME, t->first_saved);
  t->end = single(NAME_FINAL_TIME, t->last_saved);
  const float saveper = single(NAME_SAVEPER, 0.0f);
  if (saveper > 0)
    t->interval = saveper;
  else if (saved.size() > 1 && t->last_saved > t->first_saved)
    t->interval = (t->last_saved - t->first_saved) / float(saved.size() - 1);
  else
    t->interval = 1;
}

// What the list of one model keeps beside its names.
struct list_state {
  std::map<std::string, displayed_run_times> times;  // by lower-case name
  int32_t selected = 0;                              // leading selected entries
};
std::map<model_db, list_state>& states() {
  static std::map<model_db, list_state> all;
  return all;
}
list_state& state() { return states()[current_model]; }

std::string key_of(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return key;
}

// A listed run file and a name given for it: the same, ignoring case, with
// or without the run-file extension, and with or without the folder.
bool names_same_run(const std::string& listed, const std::string& given) {
  auto bare = [](std::string n) {
    n = key_of(n);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".qdf") == 0) n.resize(n.size() - 4);
    return n;
  };
  const std::string a = bare(listed), b = bare(given);
  if (a == b) return true;
  return a.size() > b.size() && b.find('/') == std::string::npos && a[a.size() - b.size() - 1] == '/' &&
         a.compare(a.size() - b.size(), b.size(), b) == 0;
}

std::vector<std::string>* names() { return current_model ? &model_parts_of(current_model)->settings.loaded_runs : nullptr; }

// A single value of the run's own model by name; `fallback` when the run's
// model lacks it.
float run_single_value(const loaded_run* r, const std::vector<float>& singles, const char* name, float fallback) {
  int32_t v = symtab_lookup(r->model, name);
  if (v <= 0 || !model_valid_index(r->model, v)) return fallback;
  uint32_t slot = var_record(r->model, v)[VR_SLOT];
  return slot < singles.size() ? singles[slot] : fallback;
}

displayed_run_times times_of_run(int run, int quiet) {
  displayed_run_times t;
  const loaded_run* r = get_loaded_run(run);
  if (!r) return t;
  if (r->kind == 'A') {
    // A data set spans the times of its time bases that the model knows.
    bool any = false;
    for (const run_time_axis& axis : r->axes) {
      if (axis.time_base == 0 || axis.values.empty()) continue;
      const char* base = var_name(r->model, axis.time_base);
      if (current_model && base && symtab_lookup(current_model, base) <= 0) {
        if (!quiet) report_numbered(LEVEL_WARNING, MSG_TIME_BASE_NOT_IN_MODEL);
        continue;
      }
      t.start = t.first_saved = any ? std::min(t.start, axis.minimum) : axis.minimum;
      t.end = t.last_saved = any ? std::max(t.end, axis.maximum) : axis.maximum;
      any = true;
    }
    if (!any) {
      t.start = t.first_saved = EMPTY_START;
      t.end = t.last_saved = EMPTY_END;
    }
    t.interval = 1;
    return t;
  }
  std::vector<float> singles(size_t(std::max(r->slot_count, 0)), 0.0f);
  if (!singles.empty() && read_run_single_values(run, singles.data(), r->slot_count) <= 0) singles.clear();
  const std::vector<float>& saved = r->axes.empty() ? std::vector<float>() : r->axes[0].values;
  times_from_saved(saved, [&](const char* name, float fallback) { return run_single_value(r, singles, name, fallback); },
                   &t);
  return t;
}

// The time axis of the run settings kept inside the bounds; the first run
// puts it on them.
void keep_time_axis_inside(bool first_run) {
  if (!current_model) return;
  model_settings& s = model_parts_of(current_model)->settings;
  const displayed_run_bounds b = displayed_runs_bounds();
  if (first_run) {
    s.start_time = b.start;
    s.stop_time = s.special_time = b.end;
    return;
  }
  auto inside = [&](double v) { return std::min<double>(std::max<double>(v, b.start), b.end); };
  s.start_time = inside(s.start_time);
  s.stop_time = inside(s.stop_time);
  s.special_time = inside(s.special_time);
}

}  // namespace

void note_displayed_run(const std::string& name, int quiet, bool first_run, const displayed_run_times* known) {
  list_state& st = state();
  if (first_run) st = list_state{};
  if (known) {
    st.times[key_of(name)] = *known;
    keep_time_axis_inside(first_run);
    return;
  }
  int run = find_loaded_run(name.c_str());
  // The run file just written is not read back for its times: the run
  // noted them as it wrote it.
  displayed_run_times written;
  if (run < 0 && written_run_times(run_file_path(name.c_str()), &written)) {
    st.times[key_of(name)] = written;
    keep_time_axis_inside(first_run);
    return;
  }
  const bool opened = run < 0;
  bool lent = false;
  if (opened) run = open_run_file_for_look(name.c_str(), &lent);
  st.times[key_of(name)] = times_of_run(run, quiet);
  // The table or a graph usually opens the new run next: its model is kept
  // (one lent by the run just written is that run's own, and stays so).
  if (opened && run >= 0) close_loaded_run_keeping_model(run);
  keep_time_axis_inside(first_run);
}

void forget_displayed_run_times() {
  states().erase(current_model);
}

displayed_run_times loaded_run_times(int run) { return times_of_run(run, 1); }

displayed_run_times displayed_run_times_of(const std::string& name) {
  const list_state& st = state();
  auto it = st.times.find(key_of(name));
  return it == st.times.end() ? displayed_run_times{} : it->second;
}

displayed_run_bounds displayed_runs_bounds() {
  displayed_run_bounds b{EMPTY_START, EMPTY_START, EMPTY_END, EMPTY_END, 1};
  const std::vector<std::string>* list = names();
  bool any = false;
  for (const std::string& name : list ? *list : std::vector<std::string>()) {
    const list_state& st = state();
    auto it = st.times.find(key_of(name));
    if (it == st.times.end()) continue;
    const displayed_run_times& t = it->second;
    if (!any) {
      b = {t.start, t.first_saved, t.end, t.last_saved, t.interval};
      any = true;
      continue;
    }
    b.start = std::min(b.start, t.start);
    b.first_saved = std::min(b.first_saved, t.first_saved);
    b.end = std::max(b.end, t.end);
    b.last_saved = std::max(b.last_saved, t.last_saved);
  }
  if (!(b.end > b.start)) b = {EMPTY_START, EMPTY_START, EMPTY_END, EMPTY_END, 1};
  return b;
}

int32_t displayed_selected_count() {
  const std::vector<std::string>* list = names();
  return list ? std::min<int32_t>(state().selected, int32_t(list->size())) : 0;
}

int set_runs1(int operation, const std::vector<std::string>& runs) {
  std::vector<std::string>* list = names();
  if (!list) {
    if (!runs.empty() && operation != 10 && operation != -10) report_message(LEVEL_INTERNAL, "set_runs1");
    return 0;
  }
  list_state& st = state();
  st.selected = std::min<int32_t>(st.selected, int32_t(list->size()));
  auto find = [&](const std::string& name) {
    return std::find_if(list->begin(), list->end(), [&](const std::string& n) { return names_same_run(n, name); });
  };
  int result = 1;
  if (operation < 0) {
    for (const std::string& name : runs) {
      auto it = find(name);
      if (it == list->end()) {
        if (operation >= -4) report_message(LEVEL_INTERNAL, "Lost the run %s", name.c_str());
        continue;
      }
      if (it - list->begin() < st.selected) --st.selected;
      st.times.erase(key_of(*it));
      // A run taken out of the display is closed too.
      const int run = find_loaded_run(it->c_str());
      list->erase(it);
      if (run >= 0) close_loaded_run(run);
    }
    if (operation == -5) return 1;
  } else if (operation == 1) {
    // The named runs lead, selected, in the order given.
    std::vector<std::string> leading;
    for (const std::string& name : runs) {
      auto it = find(name);
      if (it == list->end()) continue;
      leading.push_back(*it);
      list->erase(it);
    }
    list->insert(list->begin(), leading.begin(), leading.end());
    st.selected = int32_t(leading.size());
  } else if (operation == 2) {
    // Each named run moves between the selected part and the rest.
    for (const std::string& name : runs) {
      auto it = find(name);
      if (it == list->end()) continue;
      std::string run = *it;
      const bool selected = it - list->begin() < st.selected;
      list->erase(it);
      if (selected) {
        --st.selected;
        list->insert(list->begin() + st.selected, run);
      } else {
        list->insert(list->begin() + st.selected, run);
        ++st.selected;
      }
    }
  } else if (operation > 2) {
    for (const std::string& name : runs)
      if (find(name) == list->end()) result = 0;
  }
  if (operation < 1) keep_time_axis_inside(false);
  show_displayed_runs();
  return result;
}

int collect_selected_runs(std::vector<std::string>* run_names, std::vector<char>* kinds) {
  const std::vector<std::string>* list = names();
  if (run_names) run_names->clear();
  if (kinds) kinds->clear();
  if (!list) return 0;
  for (const std::string& name : *list) {
    if (run_names) run_names->push_back(name);
    if (kinds) {
      int run = find_loaded_run(name.c_str());
      kinds->push_back(run >= 0 ? loaded_run_kind(run) : 0);
    }
  }
  return int32_t(list->size());
}

bool held_run_times(displayed_run_times* out) {
  std::vector<float> saved;
  const std::vector<float>* singles = nullptr;
  const model_db model = held_run_model();
  if (!out || !held_run_axis(&saved, &singles)) return false;
  // What times_of_run reads from a run of this model's file.
  auto single = [&](const char* name, float fallback) {
    int32_t v = symtab_lookup(model, name);
    if (v <= 0 || !model_valid_index(model, v)) return fallback;
    uint32_t slot = var_record(model, v)[VR_SLOT];
    return slot < singles->size() ? (*singles)[slot] : fallback;
  };
  displayed_run_times t;
  times_from_saved(saved, single, &t);
  *out = t;
  return true;
}

bool live_run_times(displayed_run_times* out) {
  // What times_of_run reads back from the file, taken where the writer
  // takes it: Time's saved series from the run store, the single values
  // from the live values of the run's model.
  const run_store_t* store = current_run_store;
  if (!out || !store || !sim_model || !sim_values || store->saved_time_count <= 0 || store->slot_count <= 0 ||
      store->position_of[0] < 0 || run_slot_use_of(run_slot_type(0)) != SLOT_SERIES)
    return false;
  const int32_t times = store->saved_time_count;
  std::vector<float> saved(static_cast<size_t>(times));
  if (store_position_series(store, store->position_of[0], saved.data(), times) != times) return false;
  const auto slots = static_cast<uint32_t>(model_word_of(sim_model, MDB_LEVEL_SLOTS) +
                                           model_word_of(sim_model, MDB_OTHER_SLOTS));
  auto single = [&](const char* name, float fallback) {
    int32_t v = symtab_lookup(sim_model, name);
    if (v <= 0 || !model_valid_index(sim_model, v)) return fallback;
    uint32_t slot = var_record(sim_model, v)[VR_SLOT];
    if (slot >= slots) return fallback;
    return slot < static_cast<uint32_t>(sim_slot_count) ? sim_values[slot] : 0.0f;
  };
  displayed_run_times t;
  times_from_saved(saved, single, &t);
  *out = t;
  return true;
}
