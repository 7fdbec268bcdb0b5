// BAR-GRAPH definitions into bar graph outputs through the Bar Graph
// tool's builder: the VAR entries' elements, groups of entries side by side
// as runs (AS-RUN), the definition's runs, SORT and FORCE.
#include <algorithm>

#include "engine/analysis/bar_graph_build.h"
#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/graph_definition.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/labels_time.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/text_variables.h"
#include "engine/windows/live_outputs.h"

namespace {

constexpr int MSG_NO_RUNS = 219;
constexpr int MSG_CATEGORY = 218;
constexpr float UNSET = 3.4028235e38f;

// Whether the last opening of a custom bar graph showed bars (the builder
// shows a line graph and frees the bar output when they do not fit).
int opened_as_bars = 0;
int open_and_note(output_record* record) {
  opened_as_bars = open_bar_graph(record);
  return opened_as_bars;
}
// Stands for a definition shown as the line-graph form of its bars, whose
// output the bar builder made and keeps to itself.
char line_form_shown;

struct bar_entry {
  std::string reference, label;
  std::string as_run;  // the AS-RUN text that opens the entry's group
  int group = 0;
  float time = 0;
};

// The entries of a chain with their AS-RUN group numbers.
std::vector<bar_entry> entries_of(const graph_set* set, uint32_t first, int count) {
  std::vector<bar_entry> out;
  int group = -1;
  for (uint32_t at : graph_record_chain(set, first, BAR_ENTRY_BYTES, BE_NEXT, uint32_t(std::max(0, count)))) {
    const uint8_t* e = graph_set_record(set, at, BAR_ENTRY_BYTES);
    if (!e) continue;
    bar_entry b;
    b.reference = graph_set_text(set, rec_u32(e, BE_NAME));
    b.label = graph_set_text(set, rec_u32(e, BE_LABEL));
    if (group < 0 || e[BE_AS_RUN_COUNT] > 0) group = std::max(group, 0) + (out.empty() ? 0 : e[BE_AS_RUN_COUNT] > 0);
    b.group = e[BE_AS_RUN_COUNT] > 0 ? e[BE_AS_RUN_COUNT] - 1 : std::max(group, 0);
    group = b.group;
    b.time = rec_float(e, BE_TIME);
    b.as_run = graph_set_text(set, rec_u32(e, BE_RUN_LABEL));
    out.push_back(b);
  }
  return out;
}

// One set of elements: a single entry split into its elements, several
// entries one element each.
void element_set(model_db model, const std::vector<bar_entry>& entries, std::string* prefix, std::string* suffix,
                 std::vector<std::string>* elements, std::vector<std::string>* labels, bar_graph_request* q) {
  if (entries.size() == 1) {
    char* p = nullptr;
    char* s = nullptr;
    char** names = nullptr;
    int32_t range = 0;
    int32_t* numbers = nullptr;
    const int n = subscript_label_lists(entries[0].reference.c_str(), &p, &s, &names, &range, &numbers);
    if (n > 0) {
      *prefix = p;
      *suffix = s;
      elements->assign(names, names + n);
      if (q) {
        q->range = range;
        if (numbers) q->element_numbers.assign(numbers, numbers + n);
      }
      return;
    }
  }
  for (const bar_entry& e : entries) {
    elements->push_back(e.reference);
    labels->push_back(e.label.empty() ? e.reference : expand_text_variables(model, e.label.c_str()));
  }
}

// The legend's texts of the run places, group by group: the group's AS-RUN
// text, a blank and the run's label (the AS-RUN text alone when the run has
// no label, as a single run among several groups has not).
std::vector<std::string> as_run_labels(const std::vector<bar_entry>& vars, int groups,
                                       const std::vector<std::string>& run_labels) {
  std::vector<std::string> heads(static_cast<size_t>(groups));
  for (const bar_entry& e : vars)
    if (e.group >= 0 && e.group < groups && heads[size_t(e.group)].empty()) heads[size_t(e.group)] = e.as_run;
  std::vector<std::string> out;
  for (int g = 0; g < groups; ++g)
    for (const std::string& run : run_labels) {
      const std::string& head = heads[size_t(g)];
      out.push_back(run.empty() ? head : head.empty() ? run : head + " " + run);
    }
  return out;
}

}  // namespace

void* build_custom_bar_graph(const graph_set* set, uint32_t item) {
  model_db model = current_model;
  const uint8_t* def = graph_set_record(set, item, BAR_GRAPH_BYTES);
  if (!def || !model) return nullptr;
  const bool wip = def[DH_WIP] != 0;
  if (custom_graph_wip_mode && !wip) return nullptr;
  reset_run_keep_flags();
  const std::vector<bar_entry> vars = entries_of(set, rec_u32(def, BG_FIRST_VAR), rec_i16(def, BG_VAR_COUNT));
  const std::vector<bar_entry> ovars = entries_of(set, rec_u32(def, BG_FIRST_OVAR), rec_i16(def, BG_OVAR_COUNT));

  bar_graph_request q;
  std::vector<std::string> labels, second_labels;
  element_set(model, vars, &q.prefix, &q.suffix, &q.elements, &labels, &q);
  element_set(model, ovars, &q.second_prefix, &q.second_suffix, &q.second_elements, &second_labels, nullptr);

  // Groups side by side as runs: each group padded to the largest.
  int groups = 1;
  for (const bar_entry& e : vars) groups = std::max(groups, e.group + 1);
  for (const bar_entry& e : ovars) groups = std::max(groups, e.group + 1);
  if (groups > 1 && vars.size() > 1) {
    auto lay_out = [&](const std::vector<bar_entry>& entries, std::vector<std::string>* elements,
                       std::vector<std::string>* shown) {
      size_t size = 0;
      for (int g = 0; g < groups; ++g)
        size = std::max<size_t>(size, size_t(std::count_if(entries.begin(), entries.end(),
                                                           [&](const bar_entry& e) { return e.group == g; })));
      std::vector<std::string> laid(size * size_t(groups)), laid_shown(size * size_t(groups));
      std::vector<size_t> used(size_t(groups), 0);
      for (size_t i = 0; i < entries.size() && i < elements->size(); ++i) {
        const size_t g = size_t(entries[i].group), at = g * size + used[g]++;
        laid[at] = (*elements)[i];
        if (i < shown->size()) laid_shown[at] = (*shown)[i];
      }
      *elements = laid;
      *shown = laid_shown;
      return size;
    };
    const size_t size = lay_out(vars, &q.elements, &labels);
    if (!ovars.empty()) lay_out(ovars, &q.second_elements, &second_labels);
    labels.resize(size);
    q.copies = groups;
  }
  q.bar_labels = labels;
  q.category = message_text(MSG_CATEGORY);
  q.time_axis = model_parts_of(model)->settings.time_axis_variable;

  // Runs: the definition's run lines, else those selected for display.
  std::vector<std::string> selected;
  bool collected = false;
  const std::vector<uint32_t> run_lines = graph_record_chain(set, rec_u32(def, BG_FIRST_RUN), BAR_ENTRY_BYTES, BE_NEXT,
                                                             uint32_t(std::max<int>(0, rec_i16(def, BG_RUN_COUNT))));
  std::vector<std::string> runs, run_labels;
  std::vector<uint8_t> simulated;
  // In work-in-progress mode the first selected run is the run being
  // simulated, labelled with its name.
  const std::string& run_name = model_parts_of(model)->run.run_name;
  auto add_simulated = [&] {
    runs.push_back(run_name);
    run_labels.push_back(run_legend_name(run_name));
    simulated.resize(runs.size() - 1);
    simulated.push_back(1);
  };
  for (uint32_t at : run_lines) {
    const uint8_t* e = graph_set_record(set, at, BAR_ENTRY_BYTES);
    if (!e) continue;
    const std::string file = graph_set_text(set, rec_u32(e, BE_RUN));
    if (!file.empty()) {
      const std::string alias = graph_set_text(set, rec_u32(e, BE_RUN_LABEL));
      runs.push_back(file);
      run_labels.push_back(alias.empty() ? run_legend_name(file) : alias);
      continue;
    }
    const uint8_t choice = e[BE_SELECTOR];
    if (custom_graph_wip_mode && choice == 0) {
      add_simulated();
      continue;
    }
    if (!collected) {
      collected = true;
      if (collect_selected_runs(&selected, nullptr) <= 0) return nullptr;
    }
    const size_t place = choice == RUN_SELECTOR_BASE ? selected.size() - 1 : choice;
    if (place < selected.size()) {
      runs.push_back(selected[place]);
      run_labels.push_back(run_legend_name(selected[place]));
    }
  }
  if (run_lines.empty() && custom_graph_wip_mode) {
    add_simulated();
  } else if (run_lines.empty()) {
    if (collect_selected_runs(&runs, nullptr) <= 0) return nullptr;
    for (const std::string& run : runs) run_labels.push_back(run_legend_name(run));
  }
  if (runs.empty()) {
    if (!custom_graph_wip_mode) report_numbered(LEVEL_RECOVER, MSG_NO_RUNS);
    return nullptr;
  }
  for (int g = 0; g < groups; ++g) q.run_names.insert(q.run_names.end(), runs.begin(), runs.begin() + long(runs.size()));
  q.run_names.resize(runs.size() * size_t(q.copies));
  if (!simulated.empty()) {
    simulated.resize(runs.size());
    for (int g = 0; g < q.copies; ++g) q.simulated.insert(q.simulated.end(), simulated.begin(), simulated.end());
  }
  if (q.copies > 1) {
    // One run among several groups: the groups' texts alone tell the bars apart.
    if (runs.size() == 1) run_labels[0].clear();
    q.run_labels = as_run_labels(vars, q.copies, run_labels);
  } else {
    q.run_labels = run_labels;
  }

  // The time of the bars.
  if (!def[BG_BY_TIME]) {
    float time = rec_float(def, BG_TIME);
    if (is_na(time)) {
      double value = model_parts_of(model)->settings.special_time;
      const std::string& axis = model_parts_of(model)->settings.time_axis_variable;
      if (!axis.empty()) time_basis_label(model, value, &value, 0, nullptr);
      time = float(value);
    }
    bool own_times = false;
    for (const bar_entry& e : vars) own_times = own_times || !is_na(e.time);
    if (own_times && groups == 1)
      for (const bar_entry& e : vars) q.times.push_back(is_na(e.time) ? time : e.time);
    else
      q.times.push_back(time);
  }
  const int8_t sort = int8_t(def[BG_SORT]);
  q.sort = sort > 1 || sort < -1 ? sort : 0;

  output_record* output = new_bar_graph_output();
  if (!output) return nullptr;
  output->prepare = open_and_note;
  opened_as_bars = 0;
  bar_graph_output* b = bar_graph_of(output);
  b->horizontal = def[BG_HORIZONTAL];
  b->force = def[BG_SORT] != 0 || wip;
  b->autoscale = def[BG_SOFT_BOUNDS];
  b->hide_parts = def[DH_LEGEND];
  const float y_min = rec_float(def, BG_Y_MIN), y_max = rec_float(def, BG_Y_MAX);
  if (y_min < UNSET) b->value_min = y_min;
  if (y_max > -UNSET) b->value_max = y_max;
  std::string title = graph_set_text(set, rec_u32(def, DH_TITLE));
  if (title.empty()) title = graph_set_text(set, rec_u32(def, DH_NAME));
  b->data->title = expand_text_variables(model, title.c_str());
  b->data->subtitle = graph_set_text(set, rec_u32(def, BG_SUBTITLE));
  b->data->second_subtitle = graph_set_text(set, rec_u32(def, BG_OSUBTITLE));
  set_output_title(output, b->data->title.c_str());
  // The builder owns the output from here: it frees it on every way out
  // but an opening.
  const int made = build_bar_graph(output, q);
  close_unkept_runs(0);
  if (!made) return nullptr;
  if (!opened_as_bars) return &line_form_shown;
  if (wip && live_output_count() < LIVE_OUTPUT_LIMIT) live_output_add(output);
  return output;
}
