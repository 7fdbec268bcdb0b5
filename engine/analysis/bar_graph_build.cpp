// Bars and histograms read from runs.
#include "engine/analysis/bar_graph_build.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/report.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/sensitivity_at_time.h"
#include "engine/windows/live_outputs.h"

namespace {

constexpr int MSG_NOT_FOLLOWED = 217;


// The runs of a request, opened for the time of the build; those opened
// here are closed again.
// The place of the run being simulated: no run file to read yet.
constexpr int SIMULATED_RUN = -2;

struct opened_runs {
  opened_runs(const std::vector<std::string>& names, const std::vector<uint8_t>& simulated) {
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (i < simulated.size() && simulated[i]) {
        runs.push_back(SIMULATED_RUN);
        continue;
      }
      int run = find_loaded_run(name.c_str());
      bool opened = false;
      if (run < 0) {
        run = open_run_file(name.c_str());
        opened = run >= 0;
      }
      runs.push_back(run);
      if (opened) closers.push_back(run);
    }
  }
  ~opened_runs() {
    for (int run : closers) close_loaded_run(run);
  }
  std::vector<int> runs;
  std::vector<int> closers;
};

const char* time_base(const bar_graph_request& q) { return q.time_axis.empty() ? nullptr : q.time_axis.c_str(); }

// Every value of a run's series, NA left out.
std::vector<float> whole_series(const std::string& reference, const bar_graph_request& q, int run) {
  if (run < 0) return {};
  const int room = std::max({run_saved_time_count(run), run_point_capacity(run), 1}) + 2;
  std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
  const int n = get_run_series(reference.c_str(), time_base(q), run, values.data(), times.data(), nullptr, nullptr,
                               nullptr);
  std::vector<float> out;
  for (int i = 0; i < n && i < room; ++i)
    if (!is_na(values[size_t(i)])) out.push_back(values[size_t(i)]);
  return out;
}

float value_at(const std::string& reference, const bar_graph_request& q, int run, float time) {
  float v = na_value();
  if (run < 0 || !run_value_at_time(reference.c_str(), time_base(q), run, &v, &time, 0)) return na_value();
  return v;
}

std::string time_text(float t) { return format_number_text(t, 0, nullptr); }

// The histogram of every run's values with the output's own bin options;
// its value and frequency ranges become the output's.
void fill_histogram(bar_graph_output* b, const std::vector<std::vector<float>>& per_run, const std::string& category) {
  histogram_options o;
  o.value_min = b->value_min;
  o.value_max = b->value_max;
  o.frequency_min = is_na(b->frequency_min) ? BAR_RANGE_UNSET : b->frequency_min;
  o.frequency_max = is_na(b->frequency_max) ? -BAR_RANGE_UNSET : b->frequency_max;
  o.bins = b->bins;
  o.no_outer_bins = b->no_outer_bins;
  o.fractions = b->fractions;
  o.cumulative = b->cumulative;
  histogram_result h = make_histogram(per_run, o, category.c_str());
  b->value_min = h.frequency_min;
  b->value_max = h.frequency_max;
  b->data->labels = h.labels;
  b->data->scaled = h.scaled;
  b->group_count = int16_t(h.labels.size() - 1);
}

// The loaded run that Flexitune re-runs write, or -1 outside Flexitune.
int interactive_bar_run() {
  if (flexitune_state == 0) return -1;
  const char* name = flexitune_run_name();
  return name && *name ? find_loaded_run(name) : -1;
}

// The value slot + 1 of a bar that can follow the re-runs; 0 when none.
// A bar that follows the run: the value slot of its reference, plus one.
// A reference the run cannot be followed by (a lookup, data, a range, none
// at all) is said so (217) and its bar stays as read.
int32_t live_bar_slot(const std::string& reference) {
  int32_t slot = -1;
  const int32_t variable = current_model ? resolve_run_reference(current_model, reference.c_str(), &slot) : 0;
  const int kind = variable > 0 && slot >= 0 ? var_kind_of(current_model, variable) : 0;
  if (kind >= 1 && kind <= 25 && kind != 5 && kind != 6 && kind != 12) return slot + 1;
  report_numbered(LEVEL_PLAIN, MSG_NOT_FOLLOWED, reference.c_str());
  return 0;
}

}  // namespace

std::string run_legend_name(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int build_bar_graph(output_record* output, const bar_graph_request& q) {
  // The output is freed on every way out but a successful opening, a
  // report that returns to a recovery point included.
  struct bar_owner {
    output_record* record;
    ~bar_owner() {
      if (record) free_bar_graph(record);
    }
  } owner{output};
  bar_graph_output* b = bar_graph_of(output);
  bar_graph_data& d = *b->data;
  opened_runs runs(q.run_names, q.simulated);
  const int copies = std::max(1, q.copies);
  const int run_count = int(q.run_names.size()) / copies;
  if (q.run_labels.size() == q.run_names.size())
    d.run_names = q.run_labels;
  else
    d.run_names.assign(q.run_names.begin(), q.run_names.begin() + run_count);
  b->run_count = run_count;
  d.times = q.times;
  d.time_axis = q.time_axis;
  d.element_numbers = q.element_numbers;
  d.range = q.range;
  const int elements = int(q.elements.size()) / copies;  // bar groups

  if ((b->display_mode == 0 && !q.times.empty()) || b->display_mode == 3) {
    // Values of every element in every run, runs inner (copy k of the runs
    // reads group k's elements).
    auto read_set = [&](const std::string& prefix, const std::vector<std::string>& names, const std::string& suffix,
                        int groups) {
      std::vector<float> values;
      for (int p = 0; p < groups; ++p)
        for (int k = 0; k < copies; ++k)
          for (int r = 0; r < run_count; ++r) {
            const size_t element = size_t(k) * size_t(groups) + size_t(p);
            const float t = q.times.size() > size_t(p) ? q.times[size_t(p)] : q.times.empty() ? na_value() : q.times[0];
            values.push_back(element < names.size()
                                 ? value_at(prefix + names[element] + suffix, q, runs.runs[size_t(k * run_count + r)], t)
                                 : na_value());
          }
      return values;
    };
    std::vector<float> values = read_set(q.prefix, q.elements, q.suffix, elements);
    // Bars of the run being simulated follow it, and those of the Flexitune
    // run its re-runs: one live slot per bar, laid out as the values are.
    const int interactive = interactive_bar_run();
    auto live_set = [&](const std::string& prefix, const std::vector<std::string>& names, const std::string& suffix,
                        int groups) {
      std::vector<int32_t> set_slots;
      for (int p = 0; p < groups; ++p)
        for (int k = 0; k < copies; ++k)
          for (int r = 0; r < run_count; ++r) {
            const size_t element = size_t(k) * size_t(groups) + size_t(p);
            const int run = runs.runs[size_t(k * run_count + r)];
            const bool follows = run == SIMULATED_RUN || (interactive >= 0 && run == interactive);
            set_slots.push_back(follows && element < names.size() ? live_bar_slot(prefix + names[element] + suffix)
                                                                  : 0);
          }
      if (std::none_of(set_slots.begin(), set_slots.end(), [](int32_t v) { return v != 0; })) set_slots.clear();
      return set_slots;
    };
    std::vector<int32_t> slots = live_set(q.prefix, q.elements, q.suffix, elements);
    if (b->display_mode == 3) {
      // A histogram across the elements: each run's values over the groups.
      std::vector<std::vector<float>> per_run(static_cast<size_t>(run_count));
      for (size_t i = 0; i < values.size(); ++i) per_run[i % size_t(run_count)].push_back(values[i]);
      fill_histogram(b, per_run, q.category);
    } else {
      std::vector<float> second = read_set(q.second_prefix, q.second_elements, q.second_suffix,
                                           int(q.second_elements.size()) / copies);
      std::vector<int32_t> second_slots = live_set(q.second_prefix, q.second_elements, q.second_suffix,
                                                   int(q.second_elements.size()) / copies);
      std::vector<std::string> labels = q.bar_labels.empty() ? q.elements : q.bar_labels;
      labels.resize(size_t(elements));
      if (q.sort && run_count > 0) {
        const int key_run = std::min(std::abs(q.sort), run_count * copies) - 1;
        const int stride = run_count * copies;
        std::vector<float> keys(static_cast<size_t>(elements));
        for (int p = 0; p < elements; ++p) keys[size_t(p)] = values[size_t(p * stride + key_run)];
        std::vector<int> order;
        sort_bar_order(keys.data(), elements, q.sort < 0, &order);
        std::vector<float> sorted(values.size()), sorted_second(second.size());
        std::vector<int32_t> sorted_slots(slots.size()), sorted_second_slots(second_slots.size());
        std::vector<std::string> sorted_labels(labels.size());
        for (int i = 0; i < elements; ++i) {
          const int from = order[size_t(i)];
          std::copy_n(values.begin() + from * stride, stride, sorted.begin() + i * stride);
          if (!slots.empty()) std::copy_n(slots.begin() + from * stride, stride, sorted_slots.begin() + i * stride);
          if (second.size() == values.size())
            std::copy_n(second.begin() + from * stride, stride, sorted_second.begin() + i * stride);
          if (second_slots.size() == values.size())
            std::copy_n(second_slots.begin() + from * stride, stride, sorted_second_slots.begin() + i * stride);
          sorted_labels[size_t(i)] = labels[size_t(from)];
        }
        values.swap(sorted);
        slots.swap(sorted_slots);
        if (second.size() == values.size()) second.swap(sorted_second);
        if (second_slots.size() == values.size()) second_slots.swap(sorted_second_slots);
        labels.swap(sorted_labels);
      }
      std::vector<float> all = values;
      all.insert(all.end(), second.begin(), second.end());
      bar_value_range(all.data(), all.size(), &b->value_min, &b->value_max, &b->autoscale);
      for (float v : values) d.scaled.push_back(scale_bar_value(v, b->value_min, b->value_max));
      d.live_slots = slots;
      for (float v : second) d.second_scaled.push_back(scale_bar_value(v, b->value_min, b->value_max));
      d.second_live_slots = second_slots;
      d.labels = labels;
      d.labels.push_back(q.bar_labels.size() > size_t(elements) ? q.bar_labels.back() : q.category);
      b->group_count = int16_t(elements);
      b->second_group_count = int16_t(q.second_elements.size() / size_t(copies));
      b->run_count = run_count * copies;
    }
  } else {
    // Whole series: the history of the variable, or a histogram of its
    // values over time or across simulations.
    const std::string reference = q.prefix + (q.elements.empty() ? "" : q.elements[0]) + q.suffix;
    std::vector<std::vector<float>> per_run(static_cast<size_t>(run_count));
    for (int r = 0; r < run_count; ++r) {
      const int run = runs.runs[size_t(r)];
      if (b->display_mode == 2 && run >= 0 && (loaded_run_kind(run) == 'S' || loaded_run_kind(run) == 's')) {
        std::vector<float> values(4096);
        const float t = q.times.empty() ? na_value() : q.times[0];
        const int n = read_sensitivity_at_time(run, reference.c_str(), time_base(q), t, values.data(),
                                               int32_t(values.size()));
        values.resize(size_t(std::max(0, n)));
        per_run[size_t(r)] = values;
      } else {
        per_run[size_t(r)] = whole_series(reference, q, run);
      }
    }
    if (b->display_mode == 0) {
      // History: one group per saved time of the first run.
      const int first = run_count > 0 ? runs.runs[0] : -1;
      const int room = first >= 0 ? std::max(run_saved_time_count(first), 1) + 2 : 0;
      std::vector<float> times(static_cast<size_t>(room)), values(static_cast<size_t>(room));
      const int n = first >= 0 ? get_run_series(reference.c_str(), time_base(q), first, values.data(), times.data(),
                                                nullptr, nullptr, nullptr)
                               : 0;
      std::vector<float> all;
      for (int i = 0; i < n; ++i)
        for (int r = 0; r < run_count; ++r)
          all.push_back(r == 0 ? values[size_t(i)] : value_at(reference, q, runs.runs[size_t(r)], times[size_t(i)]));
      bar_value_range(all.data(), all.size(), &b->value_min, &b->value_max, &b->autoscale);
      for (float v : all) d.scaled.push_back(scale_bar_value(v, b->value_min, b->value_max));
      for (int i = 0; i < n; ++i) d.labels.push_back(time_text(times[size_t(i)]));
      d.labels.push_back("Time");
      b->group_count = int16_t(std::max(0, n));
    } else {
      fill_histogram(b, per_run, q.category);
    }
  }

  if (output->prepare && output->prepare(output)) {
    owner.record = nullptr;
    set_output_drawable(output);
    if ((!d.live_slots.empty() || !d.second_live_slots.empty()) && live_output_count() < LIVE_OUTPUT_LIMIT)
      live_output_add(output);
    return 1;
  }
  // Bars that do not fit a page show as a line graph; the bar output goes
  // however that ends.
  return bars_as_line_graph(output);
}
