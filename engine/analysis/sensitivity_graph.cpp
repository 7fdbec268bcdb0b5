// The Sensitivity Graph tool: strips of the chosen variables over time with
// the confidence bands of a sensitivity run's simulations (or one line per
// simulation), the run's own line, the mean and the other selected runs.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/analysis/axis_scale.h"
#include "engine/analysis/cause_trees.h"
#include "engine/analysis/strip_content_support.h"
#include "engine/analysis/strip_windows.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/sensitivity_at_time.h"
#include "engine/simulation/workbench.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Turns a list of variables into strip windows that show how a sensitivity run spreads.
// sensitivity_graph_run checks that the first selected run holds simulations,
// build_sensitivity_windows splits the variables over windows, and fill_sensitivity_content reads
// each strip's series and scales them to plot units. The runs opened by sensitivity_graph_run have
// to stay open until the windows are filled, because the filling fetches them through
// strip_tool_runs. Within a window, strips, band settings and the mean flag come before the
// filling, and prepare comes after it.
constexpr int MSG_NOT_SENSITIVITY_RUN = 1045;
constexpr int MSG_TOO_MANY_WINDOWS = 1046;
constexpr int MSG_SENSITIVITY_NOT_MADE = 1047;

// The simulations' values on the base series' points: a single value
// stands for the whole series, a short series ends in NA.
void align_simulations(std::vector<std::vector<float>>& simulations, size_t points) {
  // The scaler reads every simulation at the base series' indexes, so all must have exactly this
  // length; a longer series is cut.
  for (auto& values : simulations) {
    if (values.size() == 1)
      values.assign(points, values[0]);
    else
      values.resize(points, na_value());
  }
}

}  // namespace

// Moves the non-zero percents to the front, sorts them ascending and returns how many there are,
// each colour travelling with its percent. Percents 950, 0, 500 are packed to 950, 500, 0 and
// sorted to 500, 950, 0, giving 2. Slots past the count hold percent 0, but their colours may be
// leftovers.
int order_bands(int32_t percents[SENS_BAND_SLOTS], int32_t colours[SENS_BAND_SLOTS]) {
  int count = 0;
  for (int i = 0; i < SENS_BAND_SLOTS; ++i) {
    if (percents[i] == 0) {
      int j = i + 1;
      while (j < SENS_BAND_SLOTS && percents[j] == 0) ++j;
      if (j == SENS_BAND_SLOTS) break;
      percents[i] = percents[j];
      colours[i] = colours[j];
      percents[j] = 0;
    }
    ++count;
  }
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && percents[j] > percents[j + gap]; j -= gap) {
        std::swap(percents[j], percents[j + gap]);
        std::swap(colours[j], colours[j + gap]);
      }
  return count;
}

void fill_sensitivity_content(model_db model, bool lookup_window, output_record* record) {
  strip_output* s = strip_of(record);
  if (!s || !model) return;
  const std::vector<int>& runs = strip_tool_runs();
  const std::vector<char>& kinds = strip_tool_run_kinds();
  const int R = int(runs.size()), N = s->strip_count();
  const strip_axis axis = strip_time_axis(model, runs);
  s->x_caption = axis.x_caption;
  s->axis_caption = lookup_window ? (N == 1 ? "-X-" : message_text(1048)) : axis.axis_caption;
  s->x_divisions = int16_t(std::max(1, engine_settings.graph_div[0]));
  s->y_divisions = int16_t(std::max(1, engine_settings.graph_div[1]));
  s->x_min = axis.x_min;
  s->x_max = axis.x_max;
  if (!lookup_window) strip_time_marks(model, axis, s);
  s->y_min.assign(size_t(N), 0);
  s->y_max.assign(size_t(N), 100);
  // One flat array, strip by strip: with 3 runs, run 1 of strip 2 is at 2 * 3 + 1 = 7.
  s->series.assign(size_t(N) * size_t(R), strip_series{});
  s->extra_rows.assign(size_t(N), 0);
  s->sens_x.assign(size_t(N), {});
  s->sens_y.assign(size_t(N), {});
  double lookup_min = 0, lookup_max = 1;
  for (int strip = 0; strip < N; ++strip) {
    const std::string& ref = s->strips[size_t(strip)];
    std::vector<strip_points> points(static_cast<size_t>(R));
    double x_lo = AXIS_LIMIT, x_hi = -AXIS_LIMIT;
    for (int k = 0; k < R; ++k) {
      strip_points& p = points[size_t(k)];
      strip_read_series(model, ref, s->x_caption, runs[size_t(k)], kinds[size_t(k)], lookup_window, s->x_min,
                        s->x_max, &p);
      if (lookup_window) {
        if (!p.x.empty()) x_lo = std::min(x_lo, double(p.x.front())), x_hi = std::max(x_hi, double(p.x.back()));
        continue;
      }
      const bool single = p.x.size() == 1;
      if (single) {
        // A single value becomes a level line: 5 over times 0 to 100 turns into the points (0, 5)
        // and (100, 5).
        p.x = {float(s->x_min), float(s->x_max)};
        p.y = {p.y[0], p.y[0]};
      }
      // Only the first run supplies simulations. They are aligned after a single value was
      // widened, so a constant's simulations get two points as well.
      if (k == 0 && !p.x.empty() && read_sensitivity_series(runs[0], ref.c_str(), p.simulations) > 0)
        align_simulations(p.simulations, p.x.size());
    }
    if (lookup_window && x_lo <= x_hi) lookup_min = x_lo, lookup_max = x_hi;
    const double xa = lookup_window ? lookup_min : s->x_min, xb = lookup_window ? lookup_max : s->x_max;
    // The y range is worked out from the points of all runs together, so it must be known before
    // any run is scaled in the loop below.
    strip_range(points, xa, xb, lookup_window, s->y_divisions, &s->y_min[size_t(strip)], &s->y_max[size_t(strip)]);
    strip_reference_lines(s, strip);
    for (int k = 0; k < R; ++k) {
      strip_points& p = points[size_t(k)];
      strip_scale(p, xa, xb, s->y_min[size_t(strip)], s->y_max[size_t(strip)], 0,
                  &s->series[size_t(strip) * size_t(R) + size_t(k)], 1);
      if (k != 0 || p.simulations.empty()) continue;
      const int count = int(p.x.size()), sims = int(p.simulations.size());
      std::vector<const float*> rows(static_cast<size_t>(sims));
      for (int j = 0; j < sims; ++j) rows[size_t(j)] = p.simulations[size_t(j)].data();
      // Row 0 is the base series, row 1 the mean, then come two rows for a band or one for a
      // simulation. Three bands make 2 + 2 * 3 = 8 rows; 200 simulations without bands make 202.
      // The mean's row is kept, filled with zeros, when show_mean is off.
      const int row_count = 2 + (s->band_count ? 2 * s->band_count : sims);
      std::vector<int16_t> xs(static_cast<size_t>(count)), ys(size_t(row_count) * size_t(count));
      // Null percents ask for a row per simulation. The result is the number of times inside the x
      // range, and the rows are packed at that length, not at count: with 41 of 101 times kept,
      // row 2 starts at 82.
      const int kept = scale_sensitivity_to_plot(p.x.data(), p.y.data(), count, rows.data(), sims, xa, xb,
                                                 s->y_min[size_t(strip)], s->y_max[size_t(strip)], xs.data(), ys.data(),
                                                 s->band_count ? s->percents : nullptr, s->band_count, s->show_mean);
      if (kept <= 0) continue;
      s->sens_x[size_t(strip)].assign(xs.begin(), xs.begin() + kept);
      s->sens_y[size_t(strip)].assign(ys.begin(), ys.begin() + long(row_count) * kept);
      s->extra_rows[size_t(strip)] = s->band_count ? s->band_count : sims;
    }
  }
  if (lookup_window) s->x_min = lookup_min, s->x_max = lookup_max;
}

int build_sensitivity_windows(tool_record* tool, const sensitivity_graph_options& o, tree_node* list,
                              const char* subject) {
  model_db model = current_model;
  const std::string title = format_text("%s: %s", subject ? subject : "", tool ? tool->name.c_str() : "");
  strip_window_plan plan = plan_strip_entries(model, list, o.show_comments, true, true);
  const std::vector<std::string> run_names = strip_tool_run_names();
  const int R = int(run_names.size()), S = std::max(1, o.strips_per_window);
  const int T = int(plan.series.size()), L = int(plan.lookups.size());
  if (T + L == 0) return 0;

  strip_output_owner probe = new_measuring_strip(OUTPUT_KIND_SENSITIVITY, o);
  if (!probe) return 0;
  strip_output* p = strip_of(probe.get());
  measuring_context measure(tool_drawing_context());
  int fw = 0, fh = 0;
  const double scale = fit_sensitivity_fonts(measure.c, p, T, R, &fw, &fh, 0);
  measure.close();
  probe.reset();
  // Time series are tried in one window at first, while lookups are divided at once, rounding up:
  // 7 lookups at 3 a window need (7 + 2) / 3 = 3.
  int wt = T ? 1 : 0, wl = (L + S - 1) / S;
  if (scale < 0.6 || T > S) {
    wt = (T + S - 1) / S;
    if (wt + wl > std::max(1, o.maximum_windows)) {
      // A negative answer cancels, 0 keeps at most one window of each kind with up to S entries,
      // and any other answer makes them all.
      const int answer = ask_yes_no_cancel(message_text(MSG_TOO_MANY_WINDOWS), wt + wl);
      if (answer < 0) return -1;
      if (answer == 0) {
        wt = wt ? 1 : 0, wl = wl ? 1 : 0;
        plan.series.resize(size_t(std::min(T, S)));
        plan.lookups.resize(size_t(std::min(L, S)));
      }
    }
  }
  int result = 0;
  size_t next_series = 0, next_lookup = 0;
  auto make = [&](int count, bool lookups) {
    // Owned here until prepare succeeds, so a window that fails is freed with free_strip_output.
    std::unique_ptr<output_record, void (*)(output_record*)> record(new_strip_output(OUTPUT_KIND_SENSITIVITY),
                                                                    free_strip_output);
    if (!record) return;
    strip_output* s = strip_of(record.get());
    set_output_title(record.get(), title.c_str());
    record->prepare = prepare_sensitivity_output;
    record->draw = draw_sensitivity_output;
    s->show_comments = o.show_comments;
    s->strip_width = o.strip_width;
    s->strip_height = o.strip_height;
    if (o.show_bands) {
      std::memcpy(s->percents, o.percents, sizeof s->percents);
      std::memcpy(s->band_colours, o.colours, sizeof s->band_colours);
      // Sorted in the output's own copy, leaving the tool's options as they are. If every percent
      // is 0 the count is 0, and the filling falls back to a row per simulation.
      s->band_count = uint8_t(order_bands(s->percents, s->band_colours));
    }
    s->simulation_colour = o.simulation_colour;
    s->mean_colour = o.mean_colour;
    s->show_mean = o.show_mean;
    s->hide_base = o.hide_base;
    std::memcpy(s->fonts, o.fonts, sizeof s->fonts);
    s->lookup_window = lookups;
    const std::vector<strip_entry>& from = lookups ? plan.lookups : plan.series;
    size_t& at = lookups ? next_lookup : next_series;
    for (int k = 0; k < count; ++k, ++at) {
      s->strips.push_back(from[at].text);
      s->strip_comments.push_back(from[at].comment);
    }
    s->run_names = run_names;
    fill_sensitivity_content(model, lookups, record.get());
    result = record->prepare(record.get());
    if (result) {
      set_output_drawable(record.get());
      if (tool) tool->current_output = record.get();
      record.release();
    } else {
      record.reset();
      report_numbered(LEVEL_RECOVER, MSG_SENSITIVITY_NOT_MADE);
    }
  };
  for (int size : spread_entries(int(plan.series.size()), wt)) make(size, false);
  for (int size : spread_entries(int(plan.lookups.size()), wl)) make(size, true);
  return result;
}

int sensitivity_graph_run(tool_record* tool, const char*) {
  model_db model = current_model;
  if (!tool || !model || !workbench.variable) return 0;
  sensitivity_graph_options o{};
  // Stored options shorter than the struct leave the remaining fields zero.
  std::memcpy(&o, tool->options.data(), std::min(sizeof o, tool->options.size()));
  tree_walk_scope walk(o.kinds, o.initial_inputs, o.dynamic_inputs);
  // Selections beyond the causes and uses show the variable alone.
  const int selection = o.selection <= 1 ? o.selection : 2;
  tree_node* list = strip_variable_list(model, selection, o.initial_inputs, o.dynamic_inputs, nullptr);
  if (!list) return 0;
  strip_run_scope runs;
  if (!runs.open()) return 0;
  uint8_t header[36] = {};
  const int first = strip_tool_runs().front();
  uint32_t simulations = 0;
  // The header's first four bytes are the number of simulations. A header that cannot be read
  // leaves 0 and is refused like a run without simulations.
  if (run_sensitivity_header(first, header)) std::memcpy(&simulations, header, sizeof simulations);
  if (simulations == 0) {
    // The runs go before the report, which may not come back.
    runs.close();
    report_numbered(LEVEL_RECOVER, MSG_NOT_SENSITIVITY_RUN);
    return 0;
  }
  const std::string subject = workbench_variable_name(0);
  // A cancelled question gives -1, which is returned as 0 like a call that made no window.
  return build_sensitivity_windows(tool, o, list, subject.c_str()) > 0 ? 1 : 0;
}
