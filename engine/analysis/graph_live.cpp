// Graphs that follow the run being simulated: at every update of the live
// list the new saved points are appended to the live series and only the
// series are drawn again; a value beyond the ranges rescales the graph and
// repaints it whole. In Flexitune mode every re-run reloads the live series
// from the interactive run in place.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/graph_definition.h"
#include "engine/analysis/graph_output.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/foundation/run_file_format.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/live_outputs.h"

namespace {

constexpr int MSG_LIVE_SERIES_FULL = 716;
constexpr int MSG_LIVE_SERIES_FULL_NOW = 718;
constexpr double LIVE_GROWTH = 1.25;

// Live rescale bits.
constexpr uint8_t RESCALE_Y_DOWN = 1, RESCALE_Y_UP = 2, RESCALE_X_DOWN = 4, RESCALE_X_UP = 8;

int32_t live_slot(const graph_output* g, int s) {
  return size_t(s) < g->live_slots.size() ? g->live_slots[size_t(s)] : 0;
}

// The first series of each panel, clamped to the series there are.
std::vector<int> panel_starts(const graph_output* g, int count) {
  std::vector<int> starts;
  int first = 0;
  for (const graph_panel& panel : g->panels) {
    starts.push_back(first);
    first += std::clamp(panel.series_count, 0, count - first);
  }
  starts.push_back(first);
  return starts;
}

// The times saved so far; empty when none.
std::vector<float> live_times() {
  const int n = read_live_run_series(0, nullptr, 0, 0);
  if (n <= 0) return {};
  std::vector<float> times(static_cast<size_t>(n));
  times.resize(size_t(std::max(0, read_live_run_series(0, times.data(), n, 0))));
  return times;
}

std::vector<float> live_values(int32_t mark, int n) {
  std::vector<float> v(static_cast<size_t>(n), na_value());
  v.resize(size_t(std::clamp(read_live_run_series(mark - 1, v.data(), n, 0), 0, n)));
  return v;
}

// Scales `values` on `times` into the series' polyline within its room.
// True when the series filled its room.
bool scale_live(graph_output* g, series_polyline& line, const float* times, const float* values, int n,
                const graph_panel& panel) {
  const int room = line.capacity > 0 ? line.capacity : 2 * n + 2;
  line.x.resize(size_t(room));
  line.y.resize(size_t(room));
  line.points = scale_series_to_plot(times, values, n, g->x_min, g->x_max, panel.y_min, panel.y_max, line.x.data(),
                                     line.y.data(), g->markers, line.capacity > 0 ? room : 0);
  line.live_read = n;
  return line.capacity > 0 && line.points >= line.capacity;
}

// A series' y units back into values within the panel's range.
std::vector<float> kept_values(const series_polyline& line, const graph_panel& panel, std::vector<float>* xs,
                               const graph_output* g) {
  std::vector<float> out;
  xs->clear();
  for (int i = 0; i < line.points && size_t(i) < line.y.size() && size_t(i) < line.x.size(); ++i) {
    const int16_t y = line.y[size_t(i)];
    xs->push_back(float(g->x_min + (g->x_max - g->x_min) * line.x[size_t(i)] / 10000.0));
    out.push_back(y < 0 ? na_value() : float(panel.y_max - y * (panel.y_max - panel.y_min) / 10000.0));
  }
  return out;
}

void report_full(bool preparing) {
  if (preparing)
    report_numbered(LEVEL_WARNING, MSG_LIVE_SERIES_FULL);
  else if (!message_quiet)
    report_numbered(LEVEL_PLAIN, MSG_LIVE_SERIES_FULL_NOW);
}

// Every live series read anew, the ranges rescaled as the values ask, and
// every series scaled again; the window repainted whole.
void append_live_graph_points(output_record* record, bool x_rescale, bool rebuild, bool preparing) {
  graph_output* g = graph_of(record);
  const std::vector<float> times = live_times();
  const int n = int(times.size());
  if (!g || n == 0) return;
  const int count = std::min<int>(g->series_count, int(g->polylines.size()));
  // X rescale: a quarter more room than the times need, rounded.
  if (x_rescale && (g->live_rescale & (RESCALE_X_DOWN | RESCALE_X_UP)) && !g->xy_mode) {
    const double least = *std::min_element(times.begin(), times.end());
    const double greatest = *std::max_element(times.begin(), times.end());
    const double d = LIVE_GROWTH * (greatest - least);
    double lo = g->x_min, hi = g->x_max, a = 0, b = 0;
    const bool up = (g->live_rescale & RESCALE_X_UP) && greatest > g->x_max;
    const bool down = (g->live_rescale & RESCALE_X_DOWN) && least < g->x_min;
    if (up) nice_axis_range(least, least + d, &a, &hi);
    if (down) nice_axis_range(greatest - d, greatest, &lo, &b);
    const bool changed = up || down;
    if (changed && lo < hi) {
      // Kept series keep their values across the new range.
      for (int s = 0; s < count; ++s) {
        if (live_slot(g, s)) continue;
        series_polyline& line = g->polylines[size_t(s)];
        for (int i = 0; i < line.points && size_t(i) < line.x.size(); ++i) {
          const double x = g->x_min + (g->x_max - g->x_min) * line.x[size_t(i)] / 10000.0;
          line.x[size_t(i)] = x_plot_units(x, lo, hi);
        }
      }
      g->x_min = lo;
      g->x_max = hi;
      g->x_divisions = int16_t(automatic_x_divisions(hi - lo, g->x_divisions));
      make_graph_date_ticks(g, current_model);
    }
  }
  const std::vector<int> starts = panel_starts(g, count);
  bool full = false;
  for (size_t p = 0; p < g->panels.size(); ++p) {
    graph_panel& panel = g->panels[p];
    const int first = starts[p], last = starts[p + 1];
    std::vector<std::vector<float>> live(size_t(last - first)), kept_x(size_t(last - first)), kept(size_t(last - first));
    double lo = AXIS_LIMIT, hi = -AXIS_LIMIT;
    std::vector<float> sum;
    for (int s = first; s < last; ++s) {
      const size_t k = size_t(s - first);
      if (const int32_t mark = live_slot(g, s)) {
        live[k] = live_values(mark, n);
        // Stacked series add the one below them.
        const bool stacked = g->graph_type == GRAPH_STACKED && (g->stacked_count == 0 || s < g->stacked_count);
        if (stacked) {
          if (sum.size() < live[k].size()) sum.resize(live[k].size(), 0);
          for (size_t i = 0; i < live[k].size(); ++i)
            if (!is_na(live[k][i])) live[k][i] = sum[i] += live[k][i];
        }
        if (live[k].empty() || is_na(live[k][0])) continue;  // nothing yet: left as it is
        for (float v : live[k])
          if (!is_na(v) && std::isfinite(v)) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
      } else {
        kept[k] = kept_values(g->polylines[size_t(s)], panel, &kept_x[k], g);
        for (float v : kept[k])
          if (!is_na(v)) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
      }
    }
    const bool raise = (g->live_rescale & RESCALE_Y_UP) && (rebuild || hi > panel.y_max);
    const bool lower = (g->live_rescale & RESCALE_Y_DOWN) && (rebuild || lo < panel.y_min);
    if ((raise || lower) && lo < hi && g->y_tick_labels.empty()) {
      // A quarter more room than the values need; the end not moved stays.
      const double d = LIVE_GROWTH * (hi - lo);
      double new_min = panel.y_min, new_max = panel.y_max;
      if (raise) new_max = lo + d;
      if (lower) new_min = raise ? lo : lo >= 0 ? std::max(0.0, hi - d) : hi - d;
      nice_axis_range(new_min, new_max, &new_min, &new_max);
      if (raise) panel.y_max = new_max;
      if (lower) panel.y_min = new_min;
    }
    for (int s = first; s < last; ++s) {
      const size_t k = size_t(s - first);
      series_polyline& line = g->polylines[size_t(s)];
      if (live_slot(g, s)) {
        if (live[k].empty() || is_na(live[k][0])) continue;
        full = scale_live(g, line, times.data(), live[k].data(), int(live[k].size()), panel) || full;
      } else if (!kept[k].empty()) {
        line.points = scale_series_to_plot(kept_x[k].data(), kept[k].data(), int(kept[k].size()), g->x_min, g->x_max,
                                           panel.y_min, panel.y_max, line.x.data(), line.y.data(), g->markers,
                                           int(line.x.size()));
      }
    }
  }
  if (full && !(preparing && g->live_full_reported)) {
    g->live_full_reported = 1;
    report_full(preparing);
  }
  if (record->window) InvalidateRect(record->window, nullptr, FALSE);
}

// A run starts: the current set's work-in-progress definitions are built
// to follow it. A Flexitune re-run keeps the graphs the first run made.
void build_wip_outputs() {
  if (flexitune_state == 2) return;
  const graph_set* set = graph_set_at(current_graph_set());
  if (!set || !set->has_wip) return;
  // A run a host started through the tool-command export shows them in the
  // window it named there.
  struct wip_target {
    engine_window kept = output_target_window;
    wip_target() {
      if (!kept) output_target_window = current_tool_window;
      custom_graph_wip_mode = true;
    }
    ~wip_target() {
      custom_graph_wip_mode = false;
      output_target_window = kept;
    }
  } target;
  show_custom_graph(nullptr, 0, 0);
}

// The run body ended: the live graphs take its last saved values and are
// painted whole.
void finish_live_outputs() {
  if (live_output_count() == 0) return;
  refresh_live_outputs(0);
  for (int i = 0; i < live_output_count(); ++i)
    if (output_record* r = live_output_at(i); r && r->window) InvalidateRect(r->window, nullptr, FALSE);
}

// A Flexitune re-run ended: every live output is reloaded in place.
void reload_after_rerun() {
  for (int i = 0; i < live_output_count(); ++i) {
    output_record* r = live_output_at(i);
    if (!r || !lock_output(r, 50, false)) continue;
    if (r->kind == OUTPUT_KIND_GRAPH) reload_live_graph(r);
    if (r->kind == OUTPUT_KIND_BAR_GRAPH && r->refresh) r->refresh(r);
    unlock_output(r);
  }
}

}  // namespace

void fill_live_graph_at_once(output_record* record) {
  if (read_live_run_series(0, nullptr, 0, 0) > 0) append_live_graph_points(record, false, true, true);
}

int update_live_graph(output_record* record, int rebuild) {
  graph_output* g = graph_of(record);
  if (!g || g->live_slots.empty()) return 0;
  // A graph of the Flexitune run keeps its series once Flexitune is over.
  if (g->follows_interactive && flexitune_state == 0) return 0;
  if (rebuild) {
    append_live_graph_points(record, false, true, false);
    return 1;
  }
  const std::vector<float> times = live_times();
  const int n = int(times.size());
  if (n == 0 || g->graph_type == GRAPH_STACKED) {
    append_live_graph_points(record, true, false, false);
    return 1;
  }
  if (g->live_rescale & (RESCALE_X_DOWN | RESCALE_X_UP))
    for (float t : times)
      if (((g->live_rescale & RESCALE_X_UP) && t > g->x_max) || ((g->live_rescale & RESCALE_X_DOWN) && t < g->x_min)) {
        append_live_graph_points(record, true, false, false);
        return 1;
      }
  const int count = std::min<int>(g->series_count, int(g->polylines.size()));
  const std::vector<int> starts = panel_starts(g, count);
  std::vector<std::vector<float>> values(static_cast<size_t>(count));
  for (size_t p = 0; p < g->panels.size(); ++p) {
    const graph_panel& panel = g->panels[p];
    for (int s = starts[p]; s < starts[p + 1]; ++s) {
      const int32_t mark = live_slot(g, s);
      if (!mark) continue;
      values[size_t(s)] = live_values(mark, n);
      for (float v : values[size_t(s)])
        if (!is_na(v) && ((g->live_rescale & RESCALE_Y_UP && v > panel.y_max) ||
                          (g->live_rescale & RESCALE_Y_DOWN && v < panel.y_min))) {
          append_live_graph_points(record, false, false, false);
          return 1;
        }
    }
  }
  // Within the ranges: the points saved since the last update are appended
  // to each polyline, and only the series are drawn again.
  bool full = false;
  for (size_t p = 0; p < g->panels.size(); ++p) {
    const graph_panel& panel = g->panels[p];
    for (int s = starts[p]; s < starts[p + 1]; ++s) {
      const std::vector<float>& v = values[size_t(s)];
      series_polyline& line = g->polylines[size_t(s)];
      if (v.empty()) continue;
      const int from = std::clamp(line.live_read, 0, int(v.size()));
      bool inside = line.points == from;  // every earlier point became one plot point
      for (int i = from; i < int(v.size()) && inside; ++i)
        inside = !is_na(v[size_t(i)]) && times[size_t(i)] >= g->x_min && times[size_t(i)] <= g->x_max;
      if (!inside || g->markers != 0) {
        full = scale_live(g, line, times.data(), v.data(), int(v.size()), panel) || full;
        continue;
      }
      const int room = line.capacity > 0 ? line.capacity : int(v.size()) + 2;
      const int add = std::min(int(v.size()) - from, room - line.points);
      if (add > 0) {
        line.x.resize(size_t(std::max(room, line.points + add)));
        line.y.resize(line.x.size());
        for (int i = 0; i < add; ++i) {
          line.x[size_t(line.points + i)] = x_plot_units(times[size_t(from + i)], g->x_min, g->x_max);
          line.y[size_t(line.points + i)] = y_plot_units(v[size_t(from + i)], panel.y_min, panel.y_max);
        }
        line.points += add;
      }
      line.live_read = int(v.size());
      if (line.capacity > 0 && line.points >= line.capacity) full = true;
    }
  }
  if (full) report_full(false);
  if (record->window && record->drawable) {
    begin_output_draw(record, record->window, nullptr, nullptr);
    RECT client{};
    GetClientRect(record->window, &client);
    record->client_width = client.right;
    record->client_height = client.bottom;
    // The series go where the last paint put the plot: the layout is made
    // for the window's client size, whatever size the output's own context
    // was opened with.
    gfx_context* c = record->context;
    const int kept_width = c ? c->fixed_width : 0, kept_height = c ? c->fixed_height : 0;
    if (c) c->fixed_width = client.right, c->fixed_height = client.bottom;
    draw_graph(record, 0);
    if (c) c->fixed_width = kept_width, c->fixed_height = kept_height;
    end_output_draw(record);
  }
  return 1;
}

void reload_live_graph(output_record* record) {
  graph_output* g = graph_of(record);
  if (!g || flexitune_state == 0 || g->live_slots.empty()) return;
  const int count = std::min<int>(g->series_count, int(g->polylines.size()));
  const std::vector<int> starts = panel_starts(g, count);
  bool full = false;
  for (size_t p = 0; p < g->panels.size(); ++p) {
    const graph_panel& panel = g->panels[p];
    std::vector<float> sum;
    for (int s = starts[p]; s < starts[p + 1]; ++s) {
      const int32_t mark = live_slot(g, s);
      if (!mark) continue;
      series_polyline& line = g->polylines[size_t(s)];
      const float* times = nullptr;
      const float* values = nullptr;
      const int n = flexitune_series_pointers(mark - 1, &times, &values);
      if (line.capacity <= 0 || n <= 0 || !times || !values) {
        line.points = 0;
        continue;
      }
      std::vector<float> v(values, values + n);
      const bool stacked = g->graph_type == GRAPH_STACKED && (g->stacked_count == 0 || s < g->stacked_count);
      if (stacked) {
        if (sum.size() < v.size()) sum.resize(v.size(), 0);
        for (size_t i = 0; i < v.size(); ++i)
          if (!is_na(v[i])) v[i] = sum[i] += v[i];
      }
      full = scale_live(g, line, times, v.data(), n, panel) || full;
    }
  }
  if (full) report_full(false);
  if (record->window) {
    InvalidateRect(record->window, nullptr, FALSE);
    UpdateWindow(record->window);
  }
}

namespace {

// The live graphs show the run being re-simulated among the displayed
// runs: while it is not among them (the user took it off the list) their
// redraw waits. A run without a name writes no file and has nothing to wait
// for.
bool current_run_is_loaded() {
  const char* name = flexitune_run_name();
  if (!name || !*name) return true;
  const std::string file = canonical_path(run_file_path(name));
  for (const std::string& run : displayed_runs())
    if (name_compare(canonical_path(run.c_str()).c_str(), file.c_str()) == 0) return true;
  return false;
}

}  // namespace

void install_live_graph_updates() {
  live_output_links.update_live_graph = update_live_graph;
  live_output_links.update_live_bar_graph = update_live_bar_graph;
  live_output_links.current_run_loaded = current_run_is_loaded;
  sim_output_links.run_starting = build_wip_outputs;
  sim_output_links.run_body_done = finish_live_outputs;
  sim_output_links.interactive_rerun_done = reload_after_rerun;
}
