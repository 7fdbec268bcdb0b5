// The Graph tool: its option record in tool-set files, and a run of it on
// the workbench variable into a graph output.
#include "engine/analysis/graph_tool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/analysis/graph_output.h"
#include "engine/analysis/labels_scope.h"
#include "engine/analysis/units_print.h"
#include "engine/equations/units_values.h"
#include "engine/analysis/labels_elements.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_names.h"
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

std::string units_of(model_db model, int32_t variable) {
  if (!model_valid_index(model, variable) || !label_units_text) return {};
  const char* units = label_units_text(model, var_record(model, variable)[VR_UNITS]);
  return units ? units : "";
}

// One element line to graph, with its variable.
struct graph_line {
  std::string text;
  int32_t variable = 0;
};

// The element lines of the variables selected in the sketch's view; none
// when the selection holds nothing but the workbench variable.
std::vector<graph_line> sketch_lines() {
  std::vector<graph_line> lines;
  tree_node* root = nullptr;
  if (build_variable_scope_list(&root, SCOPE_SKETCH_SELECTED, nullptr) <= 0) return lines;
  for (tree_node* n = root; n; n = n->next)
    if (n->text && *n->text) lines.push_back(graph_line{n->text, n->variable});
  return lines;
}

// Variables with equal units come together: each later variable whose
// units are those of the current one moves up behind it; a variable's lines
// stay together and in their order.
std::vector<graph_line> grouped_by_units(model_db model, const std::vector<graph_line>& lines) {
  std::vector<int32_t> order;
  for (const graph_line& l : lines)
    if (std::find(order.begin(), order.end(), l.variable) == order.end()) order.push_back(l.variable);
  std::vector<std::string> units;
  for (int32_t v : order) units.push_back(units_of(model, v));
  std::vector<bool> taken(order.size(), false);
  std::vector<int32_t> grouped;
  for (size_t i = 0; i < order.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    grouped.push_back(order[i]);
    if (units[i].empty()) continue;
    for (size_t j = i + 1; j < order.size(); ++j)
      if (!taken[j] && name_compare(units[j].c_str(), units[i].c_str()) == 0) {
        taken[j] = true;
        grouped.push_back(order[j]);
      }
  }
  std::vector<graph_line> out;
  for (int32_t v : grouped)
    for (const graph_line& l : lines)
      if (l.variable == v) out.push_back(l);
  return out;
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
  if (!model) return 0;
  // The sketch view's selected variables when asked, each element a line;
  // else (and when the selection holds only the workbench variable) the
  // chosen elements of the workbench variable.
  std::vector<graph_line> lines;
  if (o.variable_selection & 2) lines = sketch_lines();
  if (!lines.empty() && !(o.variable_selection & (4 | 8))) lines = grouped_by_units(model, lines);
  if (lines.empty()) {
    if (!workbench.variable || workbench_variable_name(0).empty()) return 0;
    char** names = nullptr;
    const int found = variable_element_names(model, workbench.variable, &names, ELEMENTS_PROPER);
    for (int i = 0; i < found && names; ++i)
      if (names[i]) lines.push_back(graph_line{names[i], workbench.variable});
  }
  if (lines.empty()) return 0;
  const int32_t subject = workbench.variable > 0 ? workbench.variable : lines[0].variable;
  const std::string name = lines[0].text;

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
  const char* display = variable_display_name(model, subject, 0);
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
  // Panels: a new variable starts one unless all share one (bit 8); with
  // bit 4 each variable has its own, else only a variable whose units are
  // empty or differ from the one before. A cumulative panel's label is its
  // first variable's units times the time axis's ("?" without that axis).
  if (o.graph_type == GRAPH_CUMULATIVE && time_axis > 0) init_units_check(model, 1);
  auto label_of = [&](int32_t v) -> std::string {
    if (o.graph_type != GRAPH_CUMULATIVE) return units_of(model, v);
    if (time_axis <= 0) return "?";
    const char* product = units_product_text(model, v, time_axis);
    return product ? product : "";
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    bool fresh = i == 0;
    if (!fresh && lines[i].variable != lines[i - 1].variable && !(o.variable_selection & 8)) {
      const std::string units = units_of(model, lines[i].variable);
      fresh = (o.variable_selection & 4) || units.empty() ||
              name_compare(units.c_str(), units_of(model, lines[i - 1].variable).c_str()) != 0;
    }
    if (fresh) {
      g->panels.emplace_back();
      g->panels.back().label = label_of(lines[i].variable);
    }
    g->panels.back().series_count += int(R);
  }
  std::vector<std::string> refs;
  std::vector<int> series_runs;
  for (const graph_line& line : lines)
    for (size_t j = 0; j < R; ++j) {
      g->series_labels.push_back(line.text + " : " + shown_names[j]);
      refs.push_back(line.text);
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
