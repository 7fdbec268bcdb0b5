// The Stats tool: its option set and one run of it into its grid.
#include "engine/analysis/stats_tool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_time.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/table_rows.h"
#include "engine/analysis/table_tool.h"
#include "engine/analysis/table_variables.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/sensitivity_at_time.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/grid_output.h"

namespace {

constexpr int TOOL_KIND_STATS = 10;
constexpr int MSG_FIRST_HEADING = 1670;  // 1670 to 1676
constexpr int MSG_FIT = 1677, MSG_PAIRED = 1678, MSG_STATISTICS = 1679, MSG_NO_SAVED_TIMES = 1680;
constexpr int MSG_CAUSES = 1681, MSG_USES = 1682, MSG_ACROSS_SIMULATIONS = 1683, MSG_ACROSS_ELEMENTS = 1684;
constexpr int MSG_OVER_TIME_FROM = 1685, MSG_OVER_TIME_TO = 1686, MSG_RUNS = 1687;
constexpr uint32_t DISPLAY_WORD = 0x002D0040;
// Both the buffer length in across_simulations and the limit handed to the reader, 65536 values;
// the two must stay equal.
constexpr int32_t MOST_SIMULATIONS = 1 << 16;

#define FIELD(name, type) {int32_t(offsetof(stats_options, name)), type}
// Setup reads and writes the options through this one table, so a changed entry changes the stored
// line both ways. display_pattern gives its size, 8, where the other fields give a type. The
// working copies have no entry, as stats_tool_output refills them.
const toptset_descriptor OPTION_LINE[] = {
    FIELD(scope, TOPT_BYTE),           FIELD(cause_options[0], TOPT_BYTE), FIELD(cause_options[1], TOPT_BYTE),
    FIELD(standard_form, TOPT_BYTE),   FIELD(kind_filter[0], TOPT_BYTE),   FIELD(kind_filter[1], TOPT_BYTE),
    FIELD(kind_filter[2], TOPT_BYTE),  FIELD(kind_filter[3], TOPT_BYTE),   FIELD(kind_filter[4], TOPT_BYTE),
    FIELD(kind_filter[5], TOPT_BYTE),  FIELD(kind_filter[6], TOPT_BYTE),   FIELD(kind_filter[7], TOPT_BYTE),
    FIELD(font, TOPT_FONT),            FIELD(label_width, TOPT_INT),       FIELD(cell_width, TOPT_INT),
    FIELD(transposed, TOPT_BYTE),      FIELD(fit_option, TOPT_BYTE),       FIELD(time_choice, TOPT_BYTE),
    FIELD(chosen_time, TOPT_FLOAT),    FIELD(percentiles[0], TOPT_INT),    FIELD(percentiles[1], TOPT_INT),
    FIELD(percentiles[2], TOPT_INT),   FIELD(percentiles[3], TOPT_INT),    FIELD(percentiles[4], TOPT_INT),
    FIELD(percentiles[5], TOPT_INT),   FIELD(percentiles[6], TOPT_INT),    FIELD(percentiles[7], TOPT_INT),
    FIELD(statistics_kind, TOPT_BYTE), FIELD(display_pattern, int32_t(sizeof(stats_options::display_pattern))),
    {-1, 0},
};
#undef FIELD

void set_defaults(stats_options* o) {
  // The clearing comes first, since it would wipe the font set after it. What stays zero is a
  // default too: no percentiles, no fit, and statistics over time.
  std::memset(o, 0, sizeof *o);
  table_default_font(&o->font);
  o->label_width = 30;
  o->cell_width = 10;
  o->scope = 4;
  o->cause_options[0] = o->cause_options[1] = 1;
  o->standard_form = 1;
  for (int i = 0; i < 6; ++i) o->kind_filter[i] = 1;
}

// The first run's window kept for the fit of later runs.
struct fit_reference {
  std::vector<float> times, values;
  float tolerance = 0;
  // Stays false when the first run has fewer than two usable values; later runs then show their
  // fit as missing.
  bool kept = false;
};

struct window_values {
  // `times` stays empty for a constant and for values taken across elements or simulations; a
  // series fills both, index by index.
  std::vector<float> times, values;
  float tolerance = 0;
};

std::string axis_label(model_db model, double time) {
  return format_number_text(time_axis_value(model, time, false), 0, nullptr);
}

// The values of one element in one run over the analysis window.
window_values over_time(model_db model, const char* name, int run) {
  window_values w;
  if (run < 0) return w;
  // The length of both buffers the readers fill, at least 2 even for a run that reports no saved
  // times.
  const int room = std::max({run_saved_time_count(run), run_point_capacity(run), 2});
  std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
  double low = 0, high = 0;
  const char* axis = time_axis_name(model);
  int n = read_run_series(name, axis, run, values.data(), times.data(), &low, &high, nullptr);
  // A name without a saved series is tried as a constant, which gives one value and no time, and
  // only after that through get_run_series.
  if (n <= 0) {
    float constant = na_value();
    if (read_run_constant(name, run, &constant) == 1) {
      w.values.push_back(constant);
      return w;
    }
    n = get_run_series(name, axis, run, values.data(), times.data(), &low, &high, nullptr);
  }
  // Cut to the buffer length so that the loop below cannot index past the vectors.
  n = std::min(n, room);
  if (n <= 0) return w;
  const model_settings& s = model_parts_of(model)->settings;
  double tolerance = time_axis_value(model, 0.5 * run_saving_interval(run), true);
  // Without a usable saving interval (zero, negative or NaN), about half the average spacing
  // stands in: 11 points from 0 to 10 give 0.5 * 10 / 11, about 0.45. A single point gets 0.
  if (!(tolerance > 0)) tolerance = n > 1 ? 0.5 * (double(times[size_t(n - 1)]) - times[0]) / n : 0;
  const double start = time_axis_value(model, s.start_time, false);
  const double stop = time_axis_value(model, s.stop_time, false);
  for (int i = 0; i < n; ++i) {
    const double t = times[size_t(i)];
    // The start test includes equality and the stop test does not. With start 0, stop 10 and
    // tolerance 0.5, times -0.5 and 10 are kept, while 10.5 is dropped because 10 < 10 fails.
    if (t + tolerance >= start && t - tolerance < stop) {
      w.times.push_back(times[size_t(i)]);
      w.values.push_back(values[size_t(i)]);
    }
  }
  w.tolerance = float(tolerance);
  return w;
}

std::vector<float> across_elements(model_db model, const std::vector<std::string>& names, int run, float time) {
  std::vector<float> out;
  if (run < 0) return out;
  for (const std::string& name : names) {
    float v = na_value();
    // Elements without a value at this time are dropped, so positions in the result no longer
    // match those in `names`.
    if (run_value_at_time(name.c_str(), time_axis_name(model), run, &v, &time, -1) && !is_na(v)) out.push_back(v);
  }
  return out;
}

std::vector<float> across_simulations(model_db model, const char* name, int run, float time) {
  std::vector<float> out(static_cast<size_t>(MOST_SIMULATIONS));
  const int32_t n = run >= 0 ? read_sensitivity_at_time(run, name, time_axis_name(model), time, out.data(),
                                                        MOST_SIMULATIONS)
                             : 0;
  // A negative run or count leaves the vector empty, which statistics_line prints as "--".
  out.resize(size_t(std::max(n, 0)));
  return out;
}

struct stats_line_context {
  grid_output* grid;
  const stats_options* o;
  int percentile_count;
  bool fit;
};

void statistics_line(const stats_line_context& c, const std::string& label, int colour, const window_values& w,
                     fit_reference* reference, bool first_run) {
  const stats_options& o = *c.o;
  const value_statistics s = compute_statistics(w.values);
  if (s.count == 0) {
    docprintf_coloured(c.grid, colour, "%s\t--\n", label.c_str());
    return;
  }
  if (s.count == 1) {
    const float numbers[2] = {0, s.sorted[0]};
    // An index of 0 or more is shown in place of the float, and -1 lets the float stand, so this
    // line holds the count 1 and the value in the minimum column. Leaving here also keeps no fit
    // reference.
    const int32_t indices[2] = {1, -1};
    grid_add_line(c.grid, label.c_str(), nullptr, numbers, indices, 2, o.standard_form, o.display_pattern, 0, colour);
    return;
  }
  float r_squared = na_value();
  int32_t paired = -1;
  if (c.fit) {
    if (first_run) {
      reference->times = w.times;
      reference->values = w.values;
      reference->tolerance = w.tolerance;
      reference->kept = w.values.size() > 1;
      // The first run is its own reference, so its fit is known without calling fit_r_squared: 1,
      // with every usable value paired.
      r_squared = 1;
      paired = s.count;
    } else if (reference->kept) {
      // The first run's values lead the arguments, but its times come only after r_squared. Its
      // tolerance serves for every later run.
      paired = fit_r_squared(reference->values.data(), w.times.data(), w.values.data(), reference->tolerance,
                             &r_squared, int32_t(reference->values.size()), reference->times.data(),
                             int32_t(w.values.size()));
    }
  }
  // The order must match the headings made in stats_tool_output: seven fixed columns, then the
  // percentiles, then fit and pairs.
  std::vector<float> numbers = {0, s.minimum, s.maximum, s.mean, s.median, s.deviation, s.variation};
  std::vector<int32_t> indices = {s.count, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < c.percentile_count; ++i) {
    numbers.push_back(statistics_percentile(s, o.working_percentiles[i]));
    indices.push_back(-1);
  }
  if (c.fit) {
    numbers.push_back(r_squared);
    indices.push_back(-1);
    numbers.push_back(na_value());
    indices.push_back(paired);  // -1 when nothing was fitted: shown as missing
  }
  grid_add_line(c.grid, label.c_str(), nullptr, numbers.data(), indices.data(), int(numbers.size()), o.standard_form,
                o.display_pattern, 0, colour);
}

}  // namespace

int stats_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  // Without a record the call only asks for the size of the options.
  if (!record) return int(sizeof(stats_options));
  stats_options* o = tool_options_of<stats_options>(record);
  if (mode == 0) {
    set_defaults(o);
    record->callback = stats_tool_output;
    // The stored line is read over the defaults, so they stand when there is no further input
    // line.
    if (input_next_line(0, 0)) read_toptset(input_line(), o, OPTION_LINE);
    // The field may have been filled to its last byte by the read, and it is used as a C string
    // later.
    o->display_pattern[sizeof o->display_pattern - 1] = 0;
    record->display_word = DISPLAY_WORD;
  } else if (out) {
    write_toptset(out, o, OPTION_LINE);
  }
  return int(sizeof(stats_options));
}

void install_stats_tool() {
  for (tool_kind& kind : tool_table)
    if (kind.kind == TOOL_KIND_STATS) kind.handler = stats_tool_setup;
}

int stats_tool_output(tool_record* tool, const char*) {
  model_db model = current_model;
  if (!tool || !model) return 0;
  stats_options* options = tool_options_of<stats_options>(tool);
  grid_output* grid = live_tool_grid(tool);
  if (!grid) {
    // A grid's columns are settled by its heading line, so these two choices are copied only while
    // no grid lives. Later edits to the options wait for the next new grid.
    std::memcpy(options->working_percentiles, options->percentiles, sizeof options->percentiles);
    options->working_fit_option = options->fit_option;
  }
  const stats_options& o = *options;
  int32_t percentiles[8];
  std::memcpy(percentiles, o.working_percentiles, sizeof percentiles);
  const int percentile_count = sort_percentiles(percentiles);
  // Written back because statistics_line takes percentile i from here and must land under heading
  // i. Sorting again on a later run changes nothing.
  std::memcpy(options->working_percentiles, percentiles, sizeof percentiles);
  // The fit pairs points by time, and only over_time supplies times.
  const bool fit = o.working_fit_option && o.statistics_kind == 0;
  std::vector<std::string> headings;
  for (int i = 0; i < 7; ++i) headings.emplace_back(message_text(MSG_FIRST_HEADING + i));
  // Rounds tenths of a percent to whole percents for the heading: 250 shows as 25%, 975 as 98%.
  for (int i = 0; i < percentile_count; ++i) headings.push_back(format_text("%d%%", (percentiles[i] + 5) / 10));
  if (fit) {
    headings.emplace_back(message_text(MSG_FIT));
    headings.emplace_back(message_text(MSG_PAIRED));
  }

  table_runs runs;
  if (!open_selected_runs(&runs) || runs.runs.empty()) return 0;
  table_list_request q;
  q.scope = o.scope;
  std::memcpy(q.cause_options, o.cause_options, sizeof q.cause_options);
  std::memcpy(q.kind_filter, o.kind_filter, sizeof q.kind_filter);
  q.first_run = runs.runs[0];
  std::string list_title;
  int shown_scope = o.scope;
  const tree_node* list = build_table_variable_list(model, q, &list_title, &shown_scope);
  if (!list) return 0;
  // The element names are measured before the document begins, as the longest one sets the two
  // widths passed to begin_grid_document; with no name over 40 these are 160.
  size_t longest = 40;
  for (const tree_node* node = list; node; node = node->next) {
    char** names = nullptr;
    const int n = node_element_names(node, &names);
    for (int i = 0; i < n; ++i)
      if (names[i]) longest = std::max(longest, std::strlen(names[i]));
  }
  // Checked before a grid is made, so that the refusal leaves none.
  if (runs.runs[0] < 0 || run_saved_time_count(runs.runs[0]) <= 0) {
    report_numbered(LEVEL_RECOVER, MSG_NO_SAVED_TIMES, runs.shown[0].c_str());
    return 0;
  }
  if (grid) {
    grid_set_follow_limit(grid);
  } else {
    grid = open_tool_grid(tool, &o.font, o.label_width, o.cell_width, o.transposed);
    if (!grid) return 0;
    std::vector<const char*> cells;
    for (const std::string& h : headings) cells.push_back(h.c_str());
    // Only a new grid gets the heading line; a live one already has it and just receives further
    // lines.
    grid_add_line(grid, message_text(MSG_STATISTICS), cells.data(), nullptr, nullptr, int(cells.size()), 0, nullptr,
                  0, 0);
  }
  begin_grid_document(int32_t(longest) + 120, int32_t(longest) + 120, 0, grid);

  // Title lines.
  if (shown_scope == 3 || shown_scope == 4 || shown_scope == 5) {
    docprintf("%s ", list_title.c_str());
  } else {
    docprintf("\"%s\" ", variable_display_name(model, workbench.variable, 0));
    if (shown_scope == TABLE_SCOPE_CAUSES) docprintf("%s", message_text(MSG_CAUSES));
    if (shown_scope == TABLE_SCOPE_USES) docprintf("%s", message_text(MSG_USES));
  }
  const model_settings& s = model_parts_of(model)->settings;
  const float single = table_single_time(model, o.time_choice, o.chosen_time);
  if (o.statistics_kind == 0) {
    docprintf(message_text(MSG_OVER_TIME_FROM), time_axis_name(model), axis_label(model, s.start_time).c_str());
    docprintf(message_text(MSG_OVER_TIME_TO), axis_label(model, s.stop_time).c_str());
  } else {
    docprintf(message_text(o.statistics_kind == 1 ? MSG_ACROSS_SIMULATIONS : MSG_ACROSS_ELEMENTS),
              format_number_by_pattern(nullptr, 1, single));
  }
  docprintf(message_text(MSG_RUNS), runs.shown[0].c_str());
  for (size_t i = 1; i < runs.shown.size(); ++i)
    docprintf("\t%s%s", run_colour_escape(int(i)).c_str(), runs.shown[i].c_str());
  docprintf("\n");

  const stats_line_context c{grid, &o, percentile_count, fit};
  // The variable whose name was last printed on a line of its own, or -1. Its elements then get
  // short labels.
  int32_t named_variable = -1;
  for (const tree_node* node = list; node; node = node->next) {
    char** names = nullptr;
    const int n = node_element_names(node, &names);
    if (o.statistics_kind == 2) {
      // Once per variable, over all its elements.
      std::vector<std::string> elements;
      for (int i = 0; i < n; ++i) elements.emplace_back(names[i]);
      // Moves the outer loop's own node, so the merged nodes are not visited again. It relies on
      // nodes of one variable being adjacent; nodes without a variable number stay separate.
      while (node->next && node->variable > 0 && node->next->variable == node->variable) {
        node = node->next;
        const int more = node_element_names(node, &names);
        for (int i = 0; i < more; ++i) elements.emplace_back(names[i]);
      }
      const char* shown = node->variable > 0 ? variable_display_name(model, node->variable, 0) : elements[0].c_str();
      fit_reference unused;
      for (size_t k = 0; k < runs.runs.size(); ++k) {
        window_values w;
        w.values = across_elements(model, elements, runs.runs[k], single);
        // Only the first run's line carries the name. Later runs show " : " and the run name, or
        // nothing when the grid is transposed.
        const std::string label = k == 0 ? shown : o.transposed ? std::string() : " : " + runs.shown[k];
        statistics_line(c, label, int(k) + 1, w, &unused, k == 0);
      }
      continue;
    }
    // A variable gets its own name line when it has several elements, either in this node or
    // continued in the next. With three elements and two runs, that is one name line followed by
    // six lines of statistics.
    if (node->variable != named_variable &&
        (n > 1 || (node->next && node->next->variable == node->variable))) {
      docprintf("%s\n", variable_display_name(model, node->variable, 0));
      named_variable = node->variable;
    } else if (node->variable != named_variable) {
      named_variable = -1;
    }
    const bool short_label = named_variable == node->variable;
    for (int e = 0; e < n; ++e) {
      // A fresh reference per element: run 0 fills it, and the later runs of the same element are
      // fitted against it, so run 0 must come first.
      fit_reference reference;
      for (size_t k = 0; k < runs.runs.size(); ++k) {
        window_values w;
        if (o.statistics_kind == 1) w.values = across_simulations(model, names[e], runs.runs[k], single);
        else w = over_time(model, names[e], runs.runs[k]);
        const std::string label =
            k == 0 ? element_label(names[e], short_label) : o.transposed ? std::string() : " : " + runs.shown[k];
        statistics_line(c, label, int(k) + 1, w, &reference, k == 0);
      }
    }
  }
  return 1;
}
