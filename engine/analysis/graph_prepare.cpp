// Series of a graph output: read from the loaded runs (or given), made
// cumulative or stacked, given their ranges and divisions, and scaled into
// polylines of plot units.
#include <algorithm>
#include <cmath>

#include "engine/analysis/graph_bands.h"
#include "engine/analysis/graph_output.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_series_pair.h"
#include "engine/simulation/run_values.h"
#include "engine/equations/sim_state.h"

namespace {

constexpr int MSG_NOT_GRAPHABLE = 714;
constexpr int MSG_STACKED_MISMATCH = 715;
constexpr int MSG_TOO_MANY_SERIES = 717;

struct read_series {
  std::vector<float> x, y;
  double x_low = 0, x_high = 0;  // the series' x extent
};

bool unset_min(double v) { return v >= AXIS_LIMIT; }
bool unset_max(double v) { return v <= -AXIS_LIMIT; }

// The time base a graph along time draws on: its x-axis variable when that
// is a time base of the model ("years" from 1990), else empty for Time
// itself. The axis is captioned with that variable, so its ends, labels and
// every series' points are on it too, as the strip graph and the table
// have them.
std::string time_base_of_axis(const graph_output& g, model_db model) {
  if (g.xy_mode || g.x_variable.empty() || !model) return {};
  const std::string name = g.x_variable.substr(0, g.x_variable.find('['));
  const int32_t v = symtab_lookup(model, name.c_str());
  return v > 0 && model_valid_index(model, v) && var_kind_of(model, v) == KIND_TIME_BASE ? name : std::string();
}

// One series of a loaded run: the run's own times (on the axis' time base
// when it has one), or the x-axis variable in x-y mode. A constant not drawn
// with markers spans the whole run.
void read_loaded_series(const graph_output& g, const std::string& ref, int run, const std::string& time_base,
                        read_series* out) {
  int saved = run_saved_time_count(run);
  if (saved <= 0) return;
  // An x-y graph pairs the x variable's values with the series' own, time
  // by time: the x variable is no time base the series could be read on.
  if (g.xy_mode && !g.x_variable.empty()) {
    if (read_run_series_against(g.x_variable.c_str(), run, &out->x, ref.c_str(), run, &out->y) <= 0) {
      out->x.clear();
      out->y.clear();
      return;
    }
    const auto [low, high] = std::minmax_element(out->x.begin(), out->x.end());
    out->x_low = *low;
    out->x_high = *high;
    return;
  }
  size_t room = size_t(std::max({saved, run_point_capacity(run), 2}));
  std::vector<float> values(room), times(room);
  double low = 0, high = 0;
  int32_t data_axis = 0;
  const char* base = g.xy_mode && !g.x_variable.empty() ? g.x_variable.c_str()
                     : !time_base.empty()               ? time_base.c_str()
                                                        : nullptr;
  // A dataset run's series lie on their own time bases.
  int n = loaded_run_kind(run) == 'A'
              ? expand_act(ref.c_str(), base, run, values.data(), times.data(), &low, &high)
              : read_run_series(ref.c_str(), base, run, values.data(), times.data(), &low, &high, &data_axis);
  if (loaded_run_kind(run) == 'A') data_axis = 1;
  if (n <= 0) return;
  n = std::min(n, int(room));
  if (n == 1 && !data_axis && g.markers <= 0 && !g.xy_mode && high > low) {
    out->x = {float(low), float(high)};
    out->y = {values[0], values[0]};
  } else {
    out->x.assign(times.begin(), times.begin() + n);
    out->y.assign(values.begin(), values.begin() + n);
  }
  out->x_low = out->x.front();
  out->x_high = out->x.back();
}

// The running integral over x; the series' last value adds nothing.
void make_cumulative(read_series* s) {
  float sum = 0;
  for (size_t k = 0; k < s->y.size(); ++k) {
    float here = s->y[k];
    s->y[k] = sum;
    if (k + 1 < s->y.size() && !is_na(here)) sum += here * (s->x[k + 1] - s->x[k]);
  }
}

// Each stacked series of a panel adds the one before it; they must share
// their points. False (message 715 with the panel's label) when not.
bool stack_panel(std::vector<read_series>& series, int first, int count, int stacked, const std::string& label) {
  int end = first + count;
  if (stacked > 0) end = std::min(end, stacked);
  for (int s = first + 1; s < end; ++s) {
    if (series[size_t(s)].x != series[size_t(s - 1)].x) {
      report_numbered(LEVEL_RECOVER, MSG_STACKED_MISMATCH, label.c_str());
      return false;
    }
  }
  for (int s = first + 1; s < end; ++s) {
    auto& y = series[size_t(s)].y;
    const auto& below = series[size_t(s - 1)].y;
    for (size_t k = 0; k < y.size(); ++k)
      if (!is_na(y[k]) && !is_na(below[k])) y[k] += below[k];
  }
  return true;
}

// The value slot + 1 of a reference that can follow a run (kinds up to 25
// but for lookups and the like); 0 when it cannot.
int32_t followable_slot(model_db model, const std::string& ref) {
  int32_t slot = -1;
  const int32_t variable = model ? resolve_run_reference(model, ref.c_str(), &slot) : 0;
  if (variable <= 0 || slot < 0) return 0;
  const int kind = var_kind_of(model, variable);
  return kind >= 1 && kind <= 25 ? slot + 1 : 0;
}

// The loaded run that Flexitune re-runs write, or -1 outside Flexitune.
int interactive_run() {
  if (flexitune_state == 0) return -1;
  const char* name = flexitune_run_name();
  return name && *name ? find_loaded_run(name) : -1;
}

}  // namespace

int prepare_graph_series(output_record* record, model_db model, const std::vector<std::string>& refs,
                         const std::vector<int>& runs, const std::vector<preset_series>* presets, bool limit) {
  graph_output* g = graph_of(record);
  if (!g) return 0;
  const int count = presets ? int(presets->size()) : int(std::min(refs.size(), runs.size()));
  g->series_count = count;
  g->polylines.assign(size_t(count), series_polyline{});
  // The x ends: 0 given, 2 found from the data. An unset end that is not
  // in x-y mode is found from the runs' own time extents as well.
  const int x_min_mode = unset_min(g->x_min) ? 2 : 0, x_max_mode = unset_max(g->x_max) ? 2 : 0;
  double x_min = g->x_min, x_max = g->x_max;

  std::vector<read_series> series(static_cast<size_t>(count));
  std::vector<bool> live(static_cast<size_t>(count), false), flexitune_live(static_cast<size_t>(count), false);
  const int flexitune_run = presets ? -1 : interactive_run();
  const std::string time_base = time_base_of_axis(*g, model);
  int read = 0;
  for (int s = 0; s < count; ++s) {
    read_series& r = series[size_t(s)];
    if (presets) {
      const preset_series& p = (*presets)[size_t(s)];
      size_t n = std::min(p.x.size(), p.y.size());
      r.x.assign(p.x.begin(), p.x.begin() + long(n));
      r.y.assign(p.y.begin(), p.y.begin() + long(n));
      if (n) r.x_low = r.x.front(), r.x_high = r.x.back();
    } else if (runs[size_t(s)] == GRAPH_RUN_LIVE) {
      int32_t slot = -1;
      if (!model || !resolve_run_reference(model, refs[size_t(s)].c_str(), &slot) || slot < 0) {
        report_numbered(LEVEL_PLAIN, MSG_NOT_GRAPHABLE, refs[size_t(s)].c_str());
        continue;
      }
      if (g->live_slots.size() < size_t(count) + 1) g->live_slots.assign(size_t(count) + 1, 0);
      g->live_slots[size_t(s)] = slot + 1;
      live[size_t(s)] = true;
      continue;
    } else {
      read_loaded_series(*g, refs[size_t(s)], runs[size_t(s)], time_base, &r);
      // A series of the interactive run follows its re-runs.
      if (runs[size_t(s)] >= 0 && runs[size_t(s)] == flexitune_run) {
        if (const int32_t mark = followable_slot(model, refs[size_t(s)])) {
          if (g->live_slots.size() < size_t(count) + 1) g->live_slots.assign(size_t(count) + 1, 0);
          g->live_slots[size_t(s)] = mark;
          flexitune_live[size_t(s)] = true;
          g->follows_interactive = 1;
        }
      }
    }
    if (!r.x.empty()) ++read;
    if (s < int(g->bands.size()) && g->bands[size_t(s)].attached()) align_band(&g->bands[size_t(s)], r.x.size());
  }

  // Transforms and y ranges, panel by panel.
  if (g->panels.empty()) {
    g->panels.emplace_back();
    g->panels.back().series_count = count;
  }
  int first = 0;
  bool request_taken = false;
  for (size_t p = 0; p < g->panels.size(); ++p) {
    graph_panel& panel = g->panels[p];
    const int n = std::clamp(panel.series_count, 0, count - first);
    for (int s = first; s < first + n; ++s)
      if (g->graph_type == GRAPH_CUMULATIVE && !series[size_t(s)].x.empty()) make_cumulative(&series[size_t(s)]);
    if (g->graph_type == GRAPH_STACKED && !stack_panel(series, first, n, g->stacked_count, panel.label)) return -1;

    if (!request_taken) {
      double lo, hi;
      if (take_requested_y_range(&lo, &hi)) panel.y_min = lo, panel.y_max = hi;
      request_taken = true;
    }
    const bool soft = g->soft_y_bounds || g->graph_style;
    int min_mode = soft ? 2 : unset_min(panel.y_min) ? 1 : 0;
    int max_mode = soft ? 2 : unset_max(panel.y_max) ? 1 : 0;
    if (n == 0) min_mode = max_mode = 0;
    if (min_mode || max_mode || x_min_mode == 2 || x_max_mode == 2) {
      double lo = panel.y_min, hi = panel.y_max;
      for (int s = first; s < first + n; ++s) {
        const read_series& r = series[size_t(s)];
        if (r.x.empty()) continue;
        if (x_min_mode == 2) x_min = std::min(x_min, r.x_low);
        if (x_max_mode == 2) x_max = std::max(x_max, r.x_high);
        // Only the points within a given x range count when the series
        // reaches beyond it.
        const bool within = !x_min_mode && !x_max_mode && (r.x_low < x_min || r.x_high > x_max);
        for (size_t k = 0; k < r.y.size(); ++k) {
          if (is_na(r.y[k])) continue;
          if (within && (r.x[k] < x_min || r.x[k] > x_max)) continue;
          if (min_mode) lo = std::min(lo, double(r.y[k]));
          if (max_mode) hi = std::max(hi, double(r.y[k]));
        }
        // The band's levels count as well.
        if (const confidence_band* band = band_of(g, s)) {
          double band_lo = lo, band_hi = hi;
          band_extent(*band, r.x, x_min, x_max, within, &band_lo, &band_hi);
          if (min_mode) lo = band_lo;
          if (max_mode) hi = band_hi;
        }
      }
      if (unset_min(lo) || unset_max(hi)) {
        lo = 0;
        hi = 100;
      } else if (g->y_tick_labels.empty() &&
                 (lo == hi || (!graph_settings.exact_y && g->y_divisions > 0 && (min_mode || max_mode)))) {
        nice_axis_range(lo, hi, &lo, &hi);
      }
      if (min_mode || unset_min(panel.y_min)) panel.y_min = lo;
      if (max_mode || unset_max(panel.y_max)) panel.y_max = hi;
    }
    first += n;
  }
  if (g->panels.size() == 1) {
    const double lo = g->panels[0].y_min, hi = g->panels[0].y_max;
    g->zero_line = graph_settings.zero_line && hi > 0 && lo < 0 ? int16_t(10000 * hi / (hi - lo)) : 0;
    g->one_line = graph_settings.one_line && hi > 1 && lo < 1 ? int16_t(10000 * (hi - 1) / (hi - lo)) : 0;
  }
  if (read == 0 && std::none_of(live.begin(), live.end(), [](bool b) { return b; })) return 0;

  // The x axis' own slot after the series' slots.
  if (!g->live_slots.empty()) {
    const std::string axis = g->x_variable.empty() ? "Time" : g->x_variable;
    g->live_slots.back() = followable_slot(model, axis);
  }

  // The x range.
  if (x_min_mode || x_max_mode) {
    double lo = x_min, hi = x_max;
    if (unset_min(lo) || unset_max(hi)) {
      lo = 0;
      hi = 100;
    } else if (lo > -1e6 && lo < 1e6 && hi > -1e6 && hi < 1e6 && lo < hi) {
      round_axis_range(lo, hi, &lo, &hi);
    } else {
      nice_axis_range(lo, hi, &lo, &hi);
    }
    if (x_min_mode) x_min = lo;
    if (x_max_mode) x_max = hi;
  }
  g->x_min = x_min;
  g->x_max = x_max;
  if (engine_settings.max_x_gap > 0.0001f && x_max > x_min)
    g->gap_interval = int16_t(std::min(32767.0, 10000 * double(engine_settings.max_x_gap) / (x_max - x_min)));
  if (g->x_divisions == -1) g->x_divisions = int16_t(automatic_x_divisions(x_max - x_min, engine_settings.graph_div[0]));
  make_graph_date_ticks(g, model);

  // Polylines.
  size_t longest = 0;
  for (const auto& r : series) longest = std::max(longest, r.x.size());
  std::vector<int16_t> xs(2 * longest + 2), ys(2 * longest + 2);
  first = 0;
  for (const graph_panel& panel : g->panels) {
    const int n = std::clamp(panel.series_count, 0, count - first);
    for (int s = first; s < first + n; ++s) {
      series_polyline& line = g->polylines[size_t(s)];
      if (live[size_t(s)]) {
        line.capacity = g->live_capacity;
        line.x.reserve(size_t(std::max(g->live_capacity, 0)));
        line.y.reserve(size_t(std::max(g->live_capacity, 0)));
        continue;
      }
      const read_series& r = series[size_t(s)];
      if (r.x.empty()) continue;
      int points = scale_series_to_plot(r.x.data(), r.y.data(), int(r.x.size()), g->x_min, g->x_max, panel.y_min,
                                        panel.y_max, xs.data(), ys.data(), g->markers, 0);
      line.x.assign(xs.begin(), xs.begin() + points);
      line.y.assign(ys.begin(), ys.begin() + points);
      line.points = points;
      if (flexitune_live[size_t(s)]) {
        // Room for the re-runs: twice the points of the first.
        line.capacity = std::max(2 * points, 4);
        line.x.resize(size_t(line.capacity));
        line.y.resize(size_t(line.capacity));
      }
      if (s < int(g->bands.size()) && g->bands[size_t(s)].attached())
        scale_band(&g->bands[size_t(s)], r.x, r.y, g->x_min, g->x_max, panel.y_min, panel.y_max);
    }
    first += n;
  }

  // At most 16 series shown; with hide-empty the series without points stay
  // out of the count until 16 with points were seen.
  int shown = 0, hidden = 0, with_points = 0;
  for (int s = 0; s < count; ++s) {
    const bool has = g->polylines[size_t(s)].points > 0 || live[size_t(s)] || band_of(g, s);
    if (g->hide_empty && !has && !(limit && with_points >= GRAPH_SERIES_LIMIT)) {
      ++hidden;
      continue;
    }
    ++shown;
    if (has) ++with_points;
  }
  g->hidden_series = hidden;
  // Prepared while a run is being simulated: the live series take what the
  // run has saved so far.
  if (std::any_of(live.begin(), live.end(), [](bool b) { return b; }) && run_phase == 6)
    fill_live_graph_at_once(record);
  if (limit && shown > GRAPH_SERIES_LIMIT) {
    report_numbered(7, MSG_TOO_MANY_SERIES, shown);
    g->series_count = hidden + GRAPH_SERIES_LIMIT;
  }
  return read;
}
