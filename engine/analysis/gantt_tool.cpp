// The Gantt tool: its option set and one run of it.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

#include "engine/analysis/gantt.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/table_rows.h"
#include "engine/analysis/table_variables.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/windows/output_record.h"

namespace {

constexpr int TOOL_KIND_GANTT = 11;
constexpr int MSG_NO_ROOM = 630;
constexpr uint32_t OUTPUT_FLAGS = 0xF0010;

#define FIELD(name, type) {int32_t(offsetof(gantt_options, name)), type}
const toptset_descriptor OPTION_LINE[] = {
    FIELD(threshold, TOPT_FLOAT), FIELD(order, TOPT_INT), FIELD(every_period, TOPT_BYTE), FIELD(font, TOPT_FONT),
    {-1, 0},
};
#undef FIELD

// The kind letter counts in either case. The cast to unsigned char matters because toupper is
// undefined for a negative char.
bool simulation_kind(char kind) {
  const char k = char(std::toupper(static_cast<unsigned char>(kind)));
  return k == 'R' || k == 'P' || k == 'S';
}

// Reads one run's series for one element and has gantt_periods cut it into periods on the chart's
// axis. The kind only picks the reader: R, P and S go through read_run_series, other letters
// through get_run_series. A negative run gives no periods.
std::vector<gantt_period> element_periods(model_db model, const std::string& name, int run, char kind,
                                          const gantt_chart& g, const gantt_options& o) {
  if (run < 0) return {};
  // The readers are given no buffer size, so both buffers take the larger of the run's two counts.
  // The floor of 2 leaves room for the second point written when the series is a single value.
  const int room = std::max({run_saved_time_count(run), run_point_capacity(run), 2});
  std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
  const char* axis = time_axis_name(model);
  int n = simulation_kind(kind)
              ? read_run_series(name.c_str(), axis, run, values.data(), times.data(), nullptr, nullptr, nullptr)
              : get_run_series(name.c_str(), axis, run, values.data(), times.data(), nullptr, nullptr, nullptr);
  n = std::min(n, room);
  if (n == 1) {
    // A single value holds over the whole axis.
    times[0] = g.axis_start;
    times[1] = g.axis_end;
    values[1] = values[0];
    n = 2;
  }
  return gantt_periods(times.data(), values.data(), n, g.axis_start, g.axis_end, o.threshold, o.every_period != 0);
}

}  // namespace

// Without a record it only answers the option size. Mode 0 fills in the record, and in other modes
// the options are written when there is a file. The size is returned in each case.
int gantt_tool_setup(int mode, tool_record* record, FILE* out, char* line) {
  if (!record) return int(sizeof(gantt_options));
  gantt_options* o = tool_options_of<gantt_options>(record);
  if (mode == 0) {
    // The clearing comes first, as it would wipe the font and order set after it. A saved option
    // line is read last so that it overrides these defaults.
    std::memset(o, 0, sizeof *o);
    table_default_font(&o->font);
    o->font.size = 12;
    o->order = GANTT_ORDER_ELEMENTS;
    record->display_word = OUTPUT_FLAGS;
    record->callback = gantt_tool_run;
    if (line && input_next_line(0, 0)) read_toptset(input_line(), o, OPTION_LINE);
  } else if (out) {
    write_toptset(out, o, OPTION_LINE);
  }
  return int(sizeof(gantt_options));
}

void install_gantt_tool() {
  for (tool_kind& kind : tool_table)
    if (kind.kind == TOOL_KIND_GANTT) kind.handler = gantt_tool_setup;
}

bool build_gantt_chart(const gantt_options& o, const std::string& tool_name, gantt_chart* out) {
  model_db model = current_model;
  if (!model) return false;
  char* prefix = nullptr;
  char* suffix = nullptr;
  char** labels = nullptr;
  const int elements = subscript_label_lists(nullptr, &prefix, &suffix, &labels, nullptr, nullptr);
  if (elements <= 0) return false;
  table_runs runs;
  if (!open_selected_runs(&runs) || runs.runs.empty()) return false;

  gantt_chart g;
  g.font = o.font;
  // The entry after the last element label, labels[elements], serves as the middle of the title.
  g.title = format_text("%s%s%s : %s", prefix ? prefix : "", labels[elements] ? labels[elements] : "",
                        suffix ? suffix : "", tool_name.c_str());
  g.run_names = runs.shown;
  // These are positions in the selection (0, 1, 2 and so on), not the run handles in runs.runs.
  for (size_t r = 0; r < runs.runs.size(); ++r) g.run_numbers.push_back(int(r));
  const model_settings& s = model_parts_of(model)->settings;
  g.axis_start = float(time_axis_value(model, s.start_time, false));
  g.axis_end = float(time_axis_value(model, s.stop_time, false));
  g.divisions = engine_settings.graph_div[0] > 0 ? engine_settings.graph_div[0] : 4;
  g.axis_name = time_axis_name(model);
  const int32_t axis_variable = symtab_lookup(model, g.axis_name.c_str());
  const char* label = axis_variable > 0 ? variable_label_with_text(model, nullptr, axis_variable, 0) : nullptr;
  g.axis_label = label && *label ? label : g.axis_name;

  for (int e = 0; e < elements; ++e) {
    gantt_row row;
    row.label = labels[e] ? labels[e] : "";
    const std::string name = std::string(prefix ? prefix : "") + row.label + (suffix ? suffix : "");
    // An element without periods in any run keeps these start values for its key: a start beyond
    // GANTT_AXIS_UNITS or an end of 0.
    int32_t earliest = GANTT_AXIS_UNITS + 5, latest = 0;
    for (size_t r = 0; r < runs.runs.size(); ++r) {
      // One entry is added per run even when it is empty, so row.runs keeps step with run_numbers.
      row.runs.push_back(element_periods(model, name, runs.runs[r], runs.kinds[r], g, o));
      for (const gantt_period& p : row.runs.back()) {
        earliest = std::min<int32_t>(earliest, p.start);
        latest = std::max<int32_t>(latest, p.end);
      }
    }
    // With periods 200 to 900 in one run and 100 to 400 in another, the key is 100 for the
    // earliest start and 900 for the latest end. Otherwise it is the element's index.
    row.key = o.order == GANTT_ORDER_EARLIEST_START ? earliest : o.order == GANTT_ORDER_LATEST_END ? latest : e;
    g.rows.push_back(std::move(row));
  }
  if (o.order == GANTT_ORDER_EARLIEST_START || o.order == GANTT_ORDER_LATEST_END)
    sort_gantt_rows(g.rows.data(), g.rows.size());
  *out = std::move(g);
  return true;
}

int gantt_tool_run(tool_record* tool, const char*) {
  if (!tool) return 0;
  gantt_chart g;
  if (!build_gantt_chart(*tool_options_of<gantt_options>(tool), tool->name, &g)) return 0;
  output_record* record = new_gantt_output(std::move(g));
  if (!record) return 0;
  // The chart was moved into the output, so the title is read back from there and not from g.
  set_output_title(record, gantt_of(record)->title.c_str());
  if (!record->prepare(record)) {
    // Freed before the report, because a report at LEVEL_RECOVER may not return.
    free_gantt_output(record);
    report_numbered(LEVEL_RECOVER, MSG_NO_ROOM);
    return 0;
  }
  set_output_drawable(record);
  tool->current_output = record;
  return 1;
}
