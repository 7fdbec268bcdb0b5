// GRAPH definitions into graph outputs: series per element of every VAR
// line, each line's run, panels, ranges, ticks, colours and pens.
#include "engine/analysis/graph_definition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/analysis/graph_bands.h"
#include "engine/analysis/graph_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/strip_content_support.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/text_variables.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/live_outputs.h"

bool custom_graph_wip_mode = false;

namespace {

constexpr int MSG_GRAPH_NOT_MADE = 709;
constexpr int MSG_NO_RUN_SELECTED = 710;
constexpr int MSG_NO_SERIES = 712;
constexpr int MSG_LINES_WITHOUT_SERIES = 713;
// The largest float marks a bound that is not given: +UNSET for a minimum, -UNSET for a maximum.
// That is why the tests below read x_min < UNSET and x_max > -UNSET.
constexpr float UNSET = 3.4028235e38f;
constexpr int WIP_CAPACITY = 200;

struct graph_owner {
  void operator()(output_record* r) const { free_graph_output(r); }
};

// Runs a builder opened for itself, closed however it ends.
struct opened_runs {
  std::vector<int> runs;
  ~opened_runs() { close(); }
  void close() {
    for (int run : runs) close_loaded_run(run);
    // The list is emptied so that the destructor, or a second call, does not close the same run
    // twice.
    runs.clear();
  }
};

std::string text_of(const graph_set* set, const uint8_t* record, uint32_t offset) {
  return graph_set_text(set, rec_u32(record, offset));
}

// "runs/base.v2.dat" gives "base.v2": only the last dot counts. A path without a separator is used
// whole, since npos + 1 wraps to 0.
std::string stem_of(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string units_of(model_db model, const std::string& reference) {
  const std::string name = reference.substr(0, reference.find('['));
  const int32_t variable = symtab_lookup(model, name.c_str());
  if (variable <= 0 || !label_units_text) return {};
  const char* units = label_units_text(model, var_record(model, variable)[VR_UNITS]);
  return units ? units : "";
}

}  // namespace

// Every path returns at least one entry, falling back to the reference itself when nothing can be
// expanded; the caller makes one series of each entry. With `whole` any subscripts are dropped and
// the variable's own elements are listed.
std::vector<std::string> definition_elements(model_db model, const std::string& reference, bool whole) {
  if (whole) {
    const int32_t variable = symtab_lookup(model, reference.substr(0, reference.find('[')).c_str());
    char** names = nullptr;
    const int n = variable > 0 ? variable_element_names(model, variable, &names, ELEMENTS_PROPER) : 0;
    if (n > 0 && names) return std::vector<std::string>(names, names + n);
    return {reference};
  }
  if (reference.find('[') == std::string::npos) return {reference};
  char* prefix = nullptr;
  char* suffix = nullptr;
  char** labels = nullptr;
  const int n = subscript_label_lists(reference.c_str(), &prefix, &suffix, &labels, nullptr, nullptr);
  if (n <= 0 || !labels) return {reference};
  std::vector<std::string> out;
  for (int k = 0; k < n; ++k) out.push_back(std::string(prefix) + labels[k] + suffix);
  return out;
}

// "?0=Low?50?100=High" gives the values 0, 50 and 100 with the labels Low, empty and High. Their
// positions are 0, 5000, 10000 for x and 10000, 5000, 0 for y. The outputs are written only after
// the checks have passed, so a false return leaves them as they were.
bool parse_tick_labels(const std::string& text, bool is_x, std::vector<std::string>* labels,
                       std::vector<int32_t>* positions, double* minimum, double* maximum) {
  size_t at = text.find_first_not_of('?');
  if (at == std::string::npos) return false;
  std::vector<double> values;
  std::vector<std::string> names;
  while (at <= text.size()) {
    size_t end = text.find('?', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    char* rest = nullptr;
    const double v = std::strtod(item.c_str(), &rest);
    // strtod leaves rest at the start when the item does not begin with a number. Such an item is
    // dropped whole, which keeps values and names paired.
    if (rest != item.c_str()) {
      values.push_back(v);
      const size_t eq = item.find('=');
      names.push_back(eq == std::string::npos ? std::string() : item.substr(eq + 1));
    }
    at = end + 1;
  }
  if (values.size() < 2) return false;
  const double lo = *std::min_element(values.begin(), values.end());
  const double hi = *std::max_element(values.begin(), values.end());
  // Equal ends would make the positions below divide by zero.
  if (!(lo < hi)) return false;
  labels->clear();
  positions->clear();
  for (size_t k = 0; k < values.size(); ++k) {
    labels->push_back(names[k]);
    positions->push_back(int32_t(is_x ? 10000 * (values[k] - lo) / (hi - lo) : 10000 * (hi - values[k]) / (hi - lo)));
  }
  *minimum = lo;
  *maximum = hi;
  return true;
}

// Reads the axes and styles, turns each VAR line into a run, a panel and its series, then reads
// the series and opens the output. `record` and `opened` clean up on an early return; on success
// both are disarmed, the first by release() and the second by clearing its list.
void* build_custom_graph(const graph_set* set, uint32_t item) {
  model_db model = current_model;
  const uint8_t* def = graph_set_record(set, item, GRAPH_BYTES);
  if (!def || !model) return nullptr;
  const bool wip = def[DH_WIP] != 0;
  if (custom_graph_wip_mode && !wip) return nullptr;
  const bool live = custom_graph_wip_mode && wip;
  // Cleared before any run is opened, as close_unkept_runs at the later exits goes by these flags.
  reset_run_keep_flags();
  opened_runs opened;

  std::unique_ptr<output_record, graph_owner> record(new_graph_output());
  if (!record) return nullptr;
  graph_output* g = graph_of(record.get());
  graph_font_template(g->fonts);
  std::string title = text_of(set, def, DH_TITLE);
  if (title.empty()) title = text_of(set, def, DH_NAME);
  g->graph_title = expand_text_variables(model, title.c_str());
  set_output_title(record.get(), g->graph_title.c_str());
  g->stamp = text_of(set, def, GR_STAMP);
  g->footer = text_of(set, def, GR_STAMP_LABEL);

  // The x axis: the model's time base unless X-AXIS names another variable.
  const std::string x_axis = text_of(set, def, GR_X_AXIS);
  int32_t time_axis = symtab_lookup(model, "Time");
  if (!x_axis.empty()) {
    const int32_t v = symtab_lookup(model, x_axis.substr(0, x_axis.find('[')).c_str());
    // An X-AXIS variable that is unknown or no time base makes an x-y graph. Naming a time base
    // keeps a time graph but switches time_axis to it, so that its label is used below.
    g->xy_mode = !(v > 0 && var_kind_of(model, v) == KIND_TIME_BASE);
    g->x_variable = x_axis;
    if (!g->xy_mode) time_axis = v;
  } else {
    const char* shown = time_axis > 0 ? variable_display_name(model, time_axis, 0) : nullptr;
    g->x_variable = shown ? shown : "Time";
  }
  // Live graphs rescale every range the definition leaves free.
  g->live_rescale = 15;
  // live_rescale has one bit per bound: 1 for the y minimum, 2 for the y maximum, 4 for the x
  // minimum and 8 for the x maximum. A given x minimum alone turns 15 into 11.
  const float x_min = rec_float(def, GR_X_MIN), x_max = rec_float(def, GR_X_MAX);
  if (x_min < UNSET) g->x_min = x_min, g->live_rescale &= ~4;
  if (x_max > -UNSET) g->x_max = x_max, g->live_rescale &= ~8;
  const std::string x_label = text_of(set, def, GR_X_LABEL);
  if (!x_label.empty()) {
    g->x_label = x_label;
    g->live_rescale = 3;
  } else if (!g->xy_mode && time_axis > 0) {
    const char* label = variable_label_with_text(model, nullptr, time_axis, 0);
    g->x_label = label ? label : g->x_variable;
  } else {
    g->x_label = g->x_variable;
  }
  const int16_t x_div = rec_i16(def, GR_X_DIV), y_div = rec_i16(def, GR_Y_DIV);
  // The two axes treat zero differently. For x a negative count takes the setting and 0 becomes
  // -1, which draw_graph draws as a single division; for y it is 0 that takes the setting.
  g->x_divisions = x_div < 0 ? int16_t(engine_settings.graph_div[0]) : x_div == 0 ? int16_t(-1) : x_div;
  g->y_divisions = y_div == 0 ? int16_t(engine_settings.graph_div[1]) : y_div;
  const uint8_t line_mode = def[GR_LINE_MODE];
  // 255 becomes -1, which the drawing takes as filled areas in a stacked graph. Positive values
  // draw markers, and 0 draws lines.
  g->markers = line_mode == 255 ? -1 : int8_t(line_mode);
  g->soft_y_bounds = def[GR_SOFT_BOUNDS];
  g->hide_parts = def[GR_LEGEND];
  g->labels_between = def[GR_LABEL_MODE];
  g->graph_style = def[GR_STYLE];
  g->print_orientation = def[GR_ORIENTATION] ? "PF" : "LF";
  // Cumulative wins over stacked. A stack value of 1 leaves stacked_count alone; 3 sets it to 2,
  // so that just the first two series are stacked.
  if (def[GR_CUMULATIVE]) {
    g->graph_type = GRAPH_CUMULATIVE;
  } else if (def[GR_STACK]) {
    g->graph_type = GRAPH_STACKED;
    if (def[GR_STACK] > 1) g->stacked_count = uint8_t(def[GR_STACK] - 1);
  }
  g->live_capacity = 2 * std::max<int>(0, rec_i16(def, GR_MAX_POINTS));
  if (wip && g->live_capacity == 0) g->live_capacity = WIP_CAPACITY;

  // The runs selected for display, for the lines that name none.
  std::vector<std::string> selected;
  collect_selected_runs(&selected, nullptr);
  const int R = int(selected.size());
  const uint32_t count = uint32_t(std::max<int>(0, rec_i16(def, GR_VAR_COUNT)));
  const std::vector<uint32_t> lines = graph_record_chain(set, rec_u32(def, GR_FIRST_VAR), GRAPH_VAR_BYTES, GV_NEXT, count);
  bool any_without_run = false;
  for (uint32_t at : lines) {
    const uint8_t* v = graph_set_record(set, at, GRAPH_VAR_BYTES);
    if (v && text_of(set, v, GV_RUN).empty()) any_without_run = true;
  }
  // Decided before any run is opened. One line without a run is enough to refuse the graph, even
  // when the other lines name theirs.
  if (any_without_run && R == 0 && !wip) {
    record.reset();
    opened.close();
    close_unkept_runs(0);
    if (!custom_graph_wip_mode) report_numbered(LEVEL_RECOVER, MSG_NO_RUN_SELECTED);
    return nullptr;
  }

  std::vector<std::string> refs;
  std::vector<int> runs;
  int skipped = 0, last_panel = -1;
  bool shared_scale = false;
  // Looks for neighbouring lines with equal scale numbers. 1, 1, 2 puts the first two lines in one
  // panel and the third in another; 1, 2, 3 has no equal neighbours, so all lines share one panel.
  // The bound is written i + 1 because size() - 1 would wrap for an empty list.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const uint8_t* a = graph_set_record(set, lines[i], GRAPH_VAR_BYTES);
    const uint8_t* b = graph_set_record(set, lines[i + 1], GRAPH_VAR_BYTES);
    if (a && b && a[GV_SCALE] == b[GV_SCALE]) shared_scale = true;
  }
  bool pens = false;
  for (uint32_t at : lines) {
    const uint8_t* v = graph_set_record(set, at, GRAPH_VAR_BYTES);
    if (!v) continue;
    const std::string file = text_of(set, v, GV_RUN), alias = text_of(set, v, GV_RUN_LABEL);
    int run = -1;
    std::string run_label;
    if (!file.empty()) {
      // Asked before opening: only a run that this builder loads itself goes on the list, so one
      // that was loaded already is not closed with it.
      const bool loaded = find_loaded_run(file.c_str()) >= 0;
      run = open_run_file(file.c_str());
      if (run >= 0 && !loaded) opened.runs.push_back(run);
      run_label = stem_of(file);
    } else {
      const uint8_t choice = v[GV_SELECTOR];
      const bool simulated = choice == RUN_SELECTOR_NONE && (live || (wip && R == 0));
      if (simulated) {
        run = GRAPH_RUN_LIVE;
      } else if (R > 0) {
        // A selector at or above RUN_SELECTOR_BASE means the last selected run, a smaller one is
        // an index from 0. An index past the selection leaves run at -1, and the line is skipped.
        const int k = choice >= RUN_SELECTOR_BASE ? R - 1 : choice;
        if (k < R) {
          run = open_run_file(selected[size_t(k)].c_str());
          run_label = run >= 0 && loaded_run_name(run) ? loaded_run_name(run) : stem_of(selected[size_t(k)]);
        }
      }
    }
    if (run < 0 && run != GRAPH_RUN_LIVE) {
      ++skipped;
      continue;
    }
    // Without SCALE lines every VAR line has a scale of its own and they
    // share one panel; SCALE lines group the lines into panels.
    const int panel = shared_scale ? v[GV_SCALE] : 0;
    // The scale is compared only with that of the last line kept, so scales 1, 1, 2, 1 make three
    // panels.
    if (panel != last_panel || g->panels.empty()) {
      g->panels.emplace_back();
      last_panel = panel;
    }
    graph_panel& p = g->panels.back();
    const float y_min = rec_float(v, GV_Y_MIN), y_max = rec_float(v, GV_Y_MAX);
    const bool soft = def[GR_SOFT_BOUNDS] || def[GR_STYLE];
    // A hard bound on any line stops the rescaling of that side for the whole graph. With soft
    // bounds the mask is 15, which clears nothing.
    if (y_min < UNSET) p.y_min = y_min, g->live_rescale &= soft ? 15 : ~1;
    if (y_max > -UNSET) p.y_max = y_max, g->live_rescale &= soft ? 15 : ~2;
    const std::string reference = text_of(set, v, GV_NAME);
    const std::string units = text_of(set, v, GV_UNITS);
    // A single space empties the label. Other given units replace it, while the model's units only
    // fill a label that is still empty.
    if (!units.empty()) p.label = units == " " ? "" : units;
    else if (p.label.empty()) p.label = units_of(model, reference);
    const std::string label = text_of(set, v, GV_LABEL);
    if (int8_t(v[GV_LINE]) != 0) pens = true;
    for (const std::string& element : definition_elements(model, reference, v[GV_PLAIN] != 0)) {
      // From here each list gets one entry per series, in step with refs, except series_markers,
      // which gets two: the shape at 2 * s and the size at 2 * s + 1.
      refs.push_back(element);
      runs.push_back(run);
      if (!label.empty())
        g->series_labels.push_back(expand_text_variables(model, label.c_str()));
      else if (!alias.empty())
        g->series_labels.push_back(element + " : " + alias);
      else
        g->series_labels.push_back(run_label.empty() ? element : element + " : " + run_label);
      const int s = int(refs.size()) - 1;
      // Mode 8 reads GV_COLOUR as the colour itself. In the band modes below the same field is the
      // offset of a text.
      g->series_colours.push_back(v[GV_COLOUR_MODE] == 8 ? int32_t(rec_u32(v, GV_COLOUR))
                                                         : gfx_series_colour(nullptr, s));
      g->series_pens.push_back(int8_t(v[GV_LINE]));
      g->series_markers.push_back(v[GV_SHAPE] ? uint8_t(v[GV_SHAPE] - 1) : 0);
      g->series_markers.push_back(v[GV_SHAPE_SIZE]);
      // CONFIDENCE and SENS-LINES spread the series by a sensitivity run's
      // simulations; a run without them draws the series alone.
      const uint8_t band_mode = v[GV_COLOUR_MODE];
      if ((band_mode == BAND_LEVELS || band_mode == BAND_LINES) && run >= 0)
        add_confidence_band(g, s, element, run, text_of(set, v, GV_COLOUR), band_mode, v[GV_MEAN] != 0,
                            text_of(set, v, GV_MEAN_TEXT), int8_t(v[GV_LINE]));
      ++p.series_count;
    }
  }
  // An empty pen list makes the drawing fall back to its own line widths.
  if (!pens) g->series_pens.clear();
  bool shapes = false;
  for (uint32_t at : lines)
    if (const uint8_t* v = graph_set_record(set, at, GRAPH_VAR_BYTES); v && v[GV_SHAPE]) shapes = true;
  if (!shapes || g->markers <= 0) g->series_markers.clear();
  if (refs.empty()) {
    record.reset();
    opened.close();
    close_unkept_runs(0);
    if (!custom_graph_wip_mode) report_numbered(LEVEL_RECOVER, MSG_NO_SERIES);
    return nullptr;
  }
  if (skipped && wip) report_numbered(6, MSG_LINES_WITHOUT_SERIES);

  // Custom ticks.
  double lo = 0, hi = 0;
  // The range of the ticks replaces the one given for the first panel. That panel is sure to
  // exist, as refs is not empty here.
  if (parse_tick_labels(text_of(set, def, GR_Y_LABEL), false, &g->y_tick_labels, &g->y_tick_positions, &lo, &hi)) {
    g->y_divisions = int16_t(g->y_tick_labels.size());
    g->panels.front().y_min = lo;
    g->panels.front().y_max = hi;
  }
  if (parse_tick_labels(text_of(set, def, GR_X_DIV_LABEL), true, &g->x_tick_labels, &g->x_tick_positions, &lo, &hi)) {
    g->x_divisions = int16_t(g->x_tick_labels.size());
    g->x_min = lo;
    g->x_max = hi;
  }
  // A graph that follows the run spans the run's whole time from the start.
  const bool follows = std::count(runs.begin(), runs.end(), GRAPH_RUN_LIVE) > 0;
  // Applies only when both ends are unset. If the two constants give no rising span, both ends go
  // back to unset.
  if (follows && !g->xy_mode && g->x_min >= UNSET && g->x_max <= -UNSET) {
    g->x_min = strip_model_constant(model, "INITIAL TIME", {});
    g->x_max = strip_model_constant(model, "FINAL TIME", {});
    if (!(g->x_max > g->x_min)) g->x_min = UNSET, g->x_max = -UNSET;
  }
  set_graph_size(record.get(), 0, rec_float(def, GR_WIDTH), rec_float(def, GR_HEIGHT));
  const int read = prepare_graph_series(record.get(), model, refs, runs, nullptr, false);
  // Zero series read is still accepted for a graph that follows the run, which may have no saved
  // points yet.
  if ((read > 0 || (read == 0 && follows)) && record->prepare(record.get())) {
    set_output_drawable(record.get());
    // Work-in-progress graphs follow the runs, and any graph the Flexitune
    // re-runs.
    if ((wip || !g->live_slots.empty()) && live_output_count() < LIVE_OUTPUT_LIMIT) live_output_add(record.get());
    opened.runs.clear();  // the graph has read them; the keep marks decide
    close_unkept_runs(0);
    return record.release();
  }
  // Free the output and close the runs first: the report may not return.
  record.reset();
  opened.close();
  close_unkept_runs(0);
  if (read >= 0 && !custom_graph_wip_mode) report_numbered(LEVEL_RECOVER, MSG_GRAPH_NOT_MADE);
  return nullptr;
}

void install_custom_graph_builders() {
  custom_build_links.build_custom_graph = build_custom_graph;
  custom_build_links.build_custom_bar_graph = build_custom_bar_graph;
}
