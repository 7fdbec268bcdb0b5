// The Bar Graph tool: its option set and one run of it.
#include "engine/analysis/bar_graph_tool.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/bar_graph_build.h"
#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/labels_time.h"
#include "engine/analysis/strip_content_support.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/run_control.h"

namespace {

// Fills a bar graph request from the tool's options and hands it over to be built. The installer
// puts the setup function into the tool table; setup fills or writes a record's options and, in
// mode 0, makes the run function the record's callback. A run gathers the element labels and
// displayed runs, settles the time and titles, copies the display settings into a new output and
// passes output and request to build_bar_graph. It gives 0 when the record, model, elements, runs
// or output are lacking.
constexpr int MSG_ACROSS_SIMULATIONS = 214;
constexpr int MSG_OVER_TIME = 215;
constexpr int MSG_HISTORY = 216;
constexpr int MSG_CATEGORY = 218;
constexpr int TOOL_KIND_BAR_GRAPH = 9;

#define FIELD(name, type) {int32_t(offsetof(bar_graph_options, name)), type}
// Reading and writing the option line share this one table, so a change to its order or types
// changes both directions together. The entry with offset -1 names no field and closes the table.
const toptset_descriptor OPTION_LINE[] = {
    FIELD(given_time, TOPT_FLOAT),    FIELD(time_mode, TOPT_BYTE),     FIELD(horizontal, TOPT_BYTE),
    FIELD(display_mode, TOPT_BYTE),   FIELD(no_outer_bins, TOPT_BYTE), FIELD(bins, TOPT_INT),
    FIELD(value_min, TOPT_FLOAT),     FIELD(value_max, TOPT_FLOAT),    FIELD(fonts[0], TOPT_FONT),
    FIELD(fonts[1], TOPT_FONT),       FIELD(fractions, TOPT_BYTE),     FIELD(frequency_min, TOPT_FLOAT),
    FIELD(frequency_max, TOPT_FLOAT), FIELD(cumulative, TOPT_BYTE),    FIELD(sort, TOPT_BYTE),
    {-1, 0},
};
#undef FIELD

void set_defaults(bar_graph_options* o) {
  // Clearing has to come first, as it would wipe the values set below. It also supplies the
  // defaults not named here: plain bars, no sorting, not horizontal.
  std::memset(o, 0, sizeof *o);
  o->value_min = o->value_max = o->frequency_min = o->frequency_max = na_value();
  o->bins = 10;
  o->time_mode = 2;
  for (int i = 0; i < 2; ++i) {
    set_font_face(&o->fonts[i], engine_settings.default_variable_face);
    o->fonts[i].colour = -1;
    o->fonts[i].size = int8_t(i == 0 ? 12 : 10);
  }
}

// The format comes from the numbered message, so the arguments must match its placeholders in
// number and type. Strings go in as char pointers, since a std::string cannot be read back by a C
// format.
std::string message(int number, ...) {
  va_list args;
  va_start(args, number);
  std::string text = format_text_v(message_text(number), args);
  va_end(args);
  return text;
}

}  // namespace

int bar_graph_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  // Without a record only the size is wanted, and nothing is read or changed.
  if (!record) return int(sizeof(bar_graph_options));
  bar_graph_options* o = tool_options_of<bar_graph_options>(record);
  if (mode == 0) {
    // Defaults go in before the line is read, so a missing line still leaves a usable record.
    set_defaults(o);
    if (input_next_line(0, 0)) read_toptset(input_line(), o, OPTION_LINE);
    record->callback = bar_graph_tool_run;
    // Depends on the orientation just read, so it has to follow the option line.
    record->display_word = o->horizontal ? 0 : 16;
  } else if (out) {
    write_toptset(out, o, OPTION_LINE);
  }
  return int(sizeof(bar_graph_options));
}

void install_bar_graph_tool() {
  for (tool_kind& kind : tool_table)
    if (kind.kind == TOOL_KIND_BAR_GRAPH) kind.handler = bar_graph_tool_setup;
}

int bar_graph_tool_run(tool_record* record, const char*) {
  model_db model = current_model;
  if (!record || !model) return 0;
  bar_graph_options* o = tool_options_of<bar_graph_options>(record);
  char* prefix = nullptr;
  char* suffix = nullptr;
  char** labels = nullptr;
  int32_t range = 0;
  int32_t* numbers = nullptr;
  const int bars = subscript_label_lists(nullptr, &prefix, &suffix, &labels, &range, &numbers);
  // Zero elements must stop here, because front() and back() below need a non-empty list.
  if (bars <= 0) return 0;
  bar_graph_request q;
  if (!collect_selected_runs(&q.run_names, nullptr)) return 0;
  for (const std::string& run : q.run_names) q.run_labels.push_back(run_legend_name(run));
  q.prefix = prefix;
  q.suffix = suffix;
  q.elements.assign(labels, labels + bars);
  // The label list holds one entry more than there are bars: after the elements, at index bars,
  // comes the name used for the whole range in titles.
  const std::string range_name = labels[bars];
  if (numbers) q.element_numbers.assign(numbers, numbers + bars);
  q.range = range;
  q.category = message_text(MSG_CATEGORY);
  q.time_axis = model_parts_of(model)->settings.time_axis_variable;

  // An unknown mode is reset in the record itself, so the tests below and a later write of the
  // options see plain bars too.
  if (o->display_mode > 3) o->display_mode = 0;
  // Only plain bars can cover the whole run. A histogram with time mode 5 is not history and takes
  // the special time below.
  const bool history = o->display_mode == 0 && o->time_mode == 5;
  float time = na_value();
  if (!history) {
    double value = 0;
    if (o->time_mode == 3) {
      time = o->given_time;
    } else {
      const double t = o->time_mode == 0   ? strip_model_constant(model, "INITIAL TIME", {})
                       : o->time_mode == 1 ? strip_model_constant(model, "FINAL TIME", {})
                                           : model_parts_of(model)->settings.special_time;
      // When no converted label is available the model time itself is used. A given time, mode 3,
      // skips this conversion.
      time = time_basis_label(model, t, &value, 0, nullptr) ? float(value) : float(t);
    }
    // History adds no time, so the request's list stays empty and the time text in the titles is
    // blank.
    q.times.push_back(time);
  }
  const std::string when = is_na(time) ? "" : format_number_text(time, 0, nullptr);
  const std::string first = q.elements.front(), last = q.elements.back();
  std::string title;
  switch (o->display_mode) {
    case 1: title = message(MSG_OVER_TIME, prefix, first.c_str(), suffix); break;
    case 2: title = message(MSG_ACROSS_SIMULATIONS, prefix, first.c_str(), suffix, when.c_str()); break;
    case 3:
      // With prefix "x[", suffix "]", elements a to c and time 10 this reads "x[a] to x[c] @ 10
      // subscript histogram".
      title = format_text("%s%s%s to %s%s%s @ %s subscript histogram", prefix, first.c_str(), suffix, prefix,
                          last.c_str(), suffix, when.c_str());
      break;
    default:
      title = history ? message(MSG_HISTORY, prefix, range_name.c_str(), suffix)
                      : format_text("%s%s%s @ %s", prefix, range_name.c_str(), suffix, when.c_str());
  }
  // Sorting by a run applies to plain bars only; a sort left in the options is ignored for
  // histograms.
  if (o->display_mode != 0) q.sort = 0;
  else q.sort = o->sort;

  output_record* output = new_bar_graph_output();
  if (!output) return 0;
  bar_graph_output* b = bar_graph_of(output);
  b->fonts[0] = o->fonts[0];
  b->fonts[1] = o->fonts[1];
  b->horizontal = o->horizontal;
  b->display_mode = o->display_mode;
  b->data->title = title;
  set_output_title(output, format_text("%s%s%s : %s", prefix, range_name.c_str(), suffix, record->name.c_str()).c_str());
  if (o->display_mode != 0) {
    // NA means the end is not fixed, so the output keeps the value it was created with.
    if (!is_na(o->value_min)) b->value_min = o->value_min;
    if (!is_na(o->value_max)) b->value_max = o->value_max;
    b->frequency_min = o->frequency_min;
    b->frequency_max = o->frequency_max;
    b->fractions = o->fractions;
    b->cumulative = o->cumulative;
    // Stored counts of 0, 1 or less become 2; the record keeps its own number.
    b->bins = o->bins < 2 ? 2 : o->bins;
    b->no_outer_bins = o->no_outer_bins;
  }
  b->force = history ? 1 : 0;
  return build_bar_graph(output, q);
}
