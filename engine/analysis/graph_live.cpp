// Graphs that follow the run being simulated: their live series read from
// the values the run has saved so far at every update of the live list.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/graph_output.h"
#include "engine/foundation/na_value.h"
#include "engine/analysis/graph_definition.h"
#include "engine/foundation/report.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/run_store.h"
#include "engine/windows/live_outputs.h"

namespace {

constexpr int MSG_LIVE_SERIES_FULL = 716;
constexpr double LIVE_GROWTH = 1.25;

// A polyline's y units carried from one range into another; gaps and
// border points keep their meaning.
void carry_over(series_polyline& line, double old_min, double old_max, double new_min, double new_max) {
  if (!(old_max > old_min) || !(new_max > new_min)) return;
  for (int i = 0; i < line.points && size_t(i) < line.y.size(); ++i) {
    const int16_t y = line.y[size_t(i)];
    if (y < 0 || y > 10000) continue;
    const double value = old_max - y / 10000.0 * (old_max - old_min);
    line.y[size_t(i)] = y_plot_units(value, new_min, new_max);
  }
}

// A run starts: the current set's work-in-progress definitions are built
// to follow it.
void build_wip_outputs() {
  const graph_set* set = graph_set_at(current_graph_set());
  if (!set || !set->has_wip) return;
  custom_graph_wip_mode = true;
  show_custom_graph(nullptr, 0, 0);
  custom_graph_wip_mode = false;
}

// The run body ended: the live graphs take its last saved values.
void finish_live_outputs() {
  if (live_output_count() > 0) refresh_live_outputs(0);
}

}  // namespace

int update_live_graph(output_record* record, int) {
  graph_output* g = graph_of(record);
  if (!g || g->live_slots.empty()) return 0;
  const int n = read_live_run_series(0, nullptr, 0, 0);
  if (n <= 0) return 1;
  std::vector<float> times(static_cast<size_t>(n)), values(static_cast<size_t>(n));
  if (read_live_run_series(0, times.data(), n, 0) != n) return 1;
  const int count = std::min<int>(g->series_count, int(g->polylines.size()));
  int first = 0;
  bool full = false;
  for (graph_panel& panel : g->panels) {
    const int in_panel = std::clamp(panel.series_count, 0, count - first);
    std::vector<std::vector<float>> live(static_cast<size_t>(in_panel));
    double lo = panel.y_min, hi = panel.y_max;
    for (int s = first; s < first + in_panel; ++s) {
      const int32_t mark = size_t(s) < g->live_slots.size() ? g->live_slots[size_t(s)] : 0;
      if (!mark) continue;
      std::vector<float>& v = live[size_t(s - first)];
      v.assign(static_cast<size_t>(n), na_value());
      const int got = read_live_run_series(mark - 1, v.data(), n, 0);
      v.resize(size_t(std::clamp(got, 0, n)));
      for (float x : v)
        if (!is_na(x) && std::isfinite(x)) lo = std::min(lo, double(x)), hi = std::max(hi, double(x));
    }
    // Beyond the range: a quarter more room than the data need, rounded.
    if (!g->soft_y_bounds && (lo < panel.y_min || hi > panel.y_max) && g->y_tick_labels.empty()) {
      double new_min = panel.y_min, new_max = panel.y_max;
      if (hi > panel.y_max) new_max = panel.y_min + LIVE_GROWTH * (hi - panel.y_min);
      if (lo < panel.y_min) new_min = panel.y_max - LIVE_GROWTH * (panel.y_max - lo);
      round_axis_range(new_min, new_max, &new_min, &new_max);
      for (int s = first; s < first + in_panel; ++s)
        if (!(size_t(s) < g->live_slots.size() && g->live_slots[size_t(s)]))
          carry_over(g->polylines[size_t(s)], panel.y_min, panel.y_max, new_min, new_max);
      panel.y_min = new_min;
      panel.y_max = new_max;
    }
    for (int s = first; s < first + in_panel; ++s) {
      const std::vector<float>& v = live[size_t(s - first)];
      if (v.empty()) continue;
      series_polyline& line = g->polylines[size_t(s)];
      const int room = line.capacity > 0 ? line.capacity : 2 * n + 2;
      line.x.resize(size_t(room));
      line.y.resize(size_t(room));
      line.points = scale_series_to_plot(times.data(), v.data(), int(v.size()), g->x_min, g->x_max, panel.y_min,
                                         panel.y_max, line.x.data(), line.y.data(), g->markers,
                                         line.capacity > 0 ? room : 0);
      if (line.capacity > 0 && line.points >= line.capacity) full = true;
    }
    first += in_panel;
  }
  if (full && !g->live_full_reported) {
    g->live_full_reported = 1;
    report_numbered(LEVEL_WARNING, MSG_LIVE_SERIES_FULL);
  }
  if (record->window) InvalidateRect(record->window, nullptr, FALSE);
  return 1;
}

void install_live_graph_updates() {
  live_output_links.update_live_graph = update_live_graph;
  live_output_links.update_live_bar_graph = update_live_bar_graph;
  sim_output_links.run_starting = build_wip_outputs;
  sim_output_links.run_body_done = finish_live_outputs;
}
