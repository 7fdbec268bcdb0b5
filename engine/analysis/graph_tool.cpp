// The Graph tool: its option record in tool-set files, and a run of it on
// the workbench variable into a graph output.
#include "engine/analysis/graph_tool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/analysis/graph_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/live_outputs.h"

namespace {

constexpr int MSG_TOOL_TITLE_JOIN = 708;
constexpr int MSG_GRAPH_NOT_MADE = 709;
constexpr int GRAPH_TOOL_INDEX = 6;  // "Graph" in the tool table

#define AT(field) int32_t(offsetof(graph_options, field))
const toptset_descriptor GRAPH_OPTION_LINE[] = {
    {AT(width), TOPT_FLOAT},
    {AT(height), TOPT_FLOAT},
    {AT(size_mode), TOPT_BYTE},
    {AT(graph_type), TOPT_BYTE},
    {AT(markers), TOPT_BYTE},
    {AT(labels_between), TOPT_BYTE},
    {AT(fixed_x_divisions), TOPT_BYTE},
    {AT(reserved) + 0, TOPT_BYTE},
    {AT(reserved) + 1, TOPT_BYTE},
    {AT(reserved) + 2, TOPT_BYTE},
    {AT(reserved) + 3, TOPT_BYTE},
    {AT(reserved) + 4, TOPT_BYTE},
    {AT(reserved) + 5, TOPT_BYTE},
    {AT(reserved) + 6, TOPT_BYTE},
    {AT(reserved) + 7, TOPT_BYTE},
    {AT(reserved) + 8, TOPT_BYTE},
    {AT(reserved) + 9, TOPT_BYTE},
    {AT(reserved) + 10, TOPT_BYTE},
    {AT(variable_selection), TOPT_BYTE},
    {AT(fonts) + 0 * int32_t(sizeof(font_desc)), TOPT_FONT},
    {AT(fonts) + 1 * int32_t(sizeof(font_desc)), TOPT_FONT},
    {AT(fonts) + 2 * int32_t(sizeof(font_desc)), TOPT_FONT},
    {AT(fonts) + 3 * int32_t(sizeof(font_desc)), TOPT_FONT},
    {AT(fonts) + 4 * int32_t(sizeof(font_desc)), TOPT_FONT},
    {AT(fonts) + 5 * int32_t(sizeof(font_desc)), TOPT_FONT},
    {AT(hide_parts), TOPT_BYTE},
    {AT(hide_empty), TOPT_BYTE},
    {-1, 0},
};
#undef AT
constexpr long GRAPH_OPTION_FIELDS = long(sizeof GRAPH_OPTION_LINE / sizeof GRAPH_OPTION_LINE[0]) - 1;

// The descriptor word the tool grid reads, from markers and graph type.
uint32_t display_word(const graph_options& o) {
  if (o.markers) return o.graph_type == 1 ? 0xF0030 : o.graph_type == 2 ? 0xF0040 : 0xF0020;
  return o.graph_type == 1 ? 0xF0060 : o.graph_type == 2 ? 0xF0070 : 0xF0050;
}

std::string next_text_line() {
  if (!input_next_line(0, 0)) return {};
  std::string line = input_line();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// Runs this tool opened for itself, closed when the tool is done, whatever
// way it ends.
struct opened_runs {
  std::vector<int> runs;
  ~opened_runs() {
    for (int run : runs) close_loaded_run(run);
  }
};

struct graph_owner {
  void operator()(output_record* r) const { free_graph_output(r); }
};

std::string units_of(model_db model, const std::string& line) {
  std::string name = line.substr(0, line.find('['));
  int32_t variable = symtab_lookup(model, name.c_str());
  if (variable <= 0 || !label_units_text) return {};
  const char* units = label_units_text(model, var_record(model, variable)[VR_UNITS]);
  return units ? units : "";
}

}  // namespace

const std::string& graph_tool_text(const tool_record* record, int which) {
  static const std::string none;
  return size_t(which) < record->option_lines.size() ? record->option_lines[size_t(which)] : none;
}

int graph_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return int(sizeof(graph_options));
  graph_options* o = tool_options_of<graph_options>(record);
  if (mode == 0) {
    *o = graph_options{};
    o->width = 16.0f;
    o->height = 12.0f;
    o->size_mode = 2;
    graph_font_template(o->fonts);
    record->callback = run_graph_tool;
    record->option_lines.assign(3, std::string());
    if (input_next_line(0, 0)) {
      std::string line = input_line();
      read_toptset(line.c_str(), o, GRAPH_OPTION_LINE);
      // Title, footer and stamp follow a whole option line (an empty line
      // leaves its text unset); a short line, as older sets and the
      // built-in set hold, has none after it.
      if (std::count(line.begin(), line.end(), ',') >= GRAPH_OPTION_FIELDS)
        for (int i = 0; i < 3; ++i) record->option_lines[size_t(i)] = next_text_line();
    }
    record->display_word = display_word(*o);
  } else if (out) {
    write_toptset(out, o, GRAPH_OPTION_LINE);
    for (int i = 0; i < 3; ++i) std::fprintf(out, "%s\n", graph_tool_text(record, i).c_str());
  }
  return int(sizeof(graph_options));
}

void install_graph_tool() { tool_table[GRAPH_TOOL_INDEX].handler = graph_tool_setup; }

int run_graph_tool(tool_record* tool, const char*) {
  const graph_options o = *tool_options_of<graph_options>(tool);
  model_db model = current_model;
  if (!model || !workbench.variable) return 0;
  const std::string name = workbench_variable_name(0);
  if (name.empty()) return 0;
  // The chosen elements of the workbench variable, one line each. The
  // sketch's selection falls back to the workbench variable until sketches
  // give their selection.
  std::vector<std::string> lines;
  char** names = nullptr;
  const int found = variable_element_names(model, workbench.variable, &names, ELEMENTS_PROPER);
  for (int i = 0; i < found && names; ++i)
    if (names[i]) lines.emplace_back(names[i]);
  if (lines.empty()) return 0;

  std::vector<std::string> run_names;
  std::vector<char> kinds;
  if (collect_selected_runs(&run_names, &kinds) <= 0) return 0;
  opened_runs opened;
  std::vector<int> runs;
  std::vector<std::string> shown_names;
  for (const std::string& run_name : run_names) {
    bool loaded = find_loaded_run(run_name.c_str()) >= 0;
    int run = open_run_file(run_name.c_str());
    if (run < 0) continue;
    if (!loaded) opened.runs.push_back(run);
    runs.push_back(run);
    const char* shown = loaded_run_name(run);
    shown_names.push_back(shown ? shown : run_name);
  }
  if (runs.empty()) return 0;
  const size_t R = runs.size();

  std::unique_ptr<output_record, graph_owner> record(new_graph_output());
  if (!record) return 0;
  graph_output* g = graph_of(record.get());
  std::memcpy(g->fonts, o.fonts, sizeof g->fonts);
  const std::string& title = graph_tool_text(tool, 0);
  const char* display = variable_display_name(model, workbench.variable, 0);
  if (!title.empty()) {
    g->graph_title = title;
    set_output_title(record.get(), title.c_str());
  } else {
    g->graph_title = display ? display : name;
    std::string window_title = tool->name + " " + message_text(MSG_TOOL_TITLE_JOIN) + " " + g->graph_title;
    set_output_title(record.get(), window_title.c_str());
  }
  g->footer = graph_tool_text(tool, 1);
  g->stamp = graph_tool_text(tool, 2);
  g->graph_type = o.graph_type;
  // The time axis: the workbench's time base, else Time itself.
  int32_t time_axis = workbench.time_base ? workbench.time_base : symtab_lookup(model, "Time");
  if (time_axis > 0) {
    const char* shown = variable_display_name(model, time_axis, 0);
    g->x_variable = shown ? shown : "Time";
    const char* label = variable_label_with_text(model, nullptr, time_axis, 0);
    g->x_label = label ? label : g->x_variable;
  } else {
    g->x_variable = g->x_label = "Time";
  }
  g->x_divisions = o.fixed_x_divisions ? int16_t(engine_settings.graph_div[0]) : -1;
  g->y_divisions = int16_t(engine_settings.graph_div[1]);
  g->markers = o.markers;
  g->hide_parts = o.hide_parts;
  g->hide_empty = o.hide_empty;
  g->labels_between = o.labels_between;
  // One panel, labelled with the variable's units.
  g->panels.emplace_back();
  g->panels.back().series_count = int(R * lines.size());
  g->panels.back().label = o.graph_type == GRAPH_CUMULATIVE ? std::string() : units_of(model, lines[0]);
  std::vector<std::string> refs;
  std::vector<int> series_runs;
  for (const std::string& line : lines)
    for (size_t j = 0; j < R; ++j) {
      g->series_labels.push_back(line + " : " + shown_names[j]);
      refs.push_back(line);
      series_runs.push_back(runs[j]);
    }
  set_graph_size(record.get(), o.size_mode, o.width, o.height);
  const int read = prepare_graph_series(record.get(), model, refs, series_runs, nullptr, true);
  if (read > 0 && record->prepare(record.get())) {
    set_output_drawable(record.get());
    // Series of the Flexitune run follow its re-runs.
    if (!graph_of(record.get())->live_slots.empty() && live_output_count() < LIVE_OUTPUT_LIMIT)
      live_output_add(record.get());
    tool->current_output = record.release();
    return 1;
  }
  // Free the output and close the runs first: the report may not return.
  record.reset();
  for (int run : opened.runs) close_loaded_run(run);
  opened.runs.clear();
  report_numbered(LEVEL_RECOVER, MSG_GRAPH_NOT_MADE);
  return 0;
}
