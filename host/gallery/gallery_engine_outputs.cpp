// The engine's output windows in the gallery: the bundled sample model is
// run through the engine's command export; its population is shown in a
// graph window that the engine draws with its own primitives, and the run's
// values in a text output and a grid output, each inside a host window;
// the three are printed (command 488) on the PDF printer into one file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/output_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/text_view.h"
#include "engine/windows/tooltip.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "host/gallery/gallery_scenes.h"
#include "host/host_window.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

#ifndef DELVO_SAMPLE_MODEL
#define DELVO_SAMPLE_MODEL ""
#endif

namespace {

constexpr int GRAPH_WIDTH = 480, GRAPH_HEIGHT = 320;

// The run's times and one variable's values.
struct sample_series {
  std::vector<float> times, values;
  std::string name;
};

// The run's table: the names of its columns (time first) and the values.
struct sample_table {
  std::vector<std::string> names;
  std::vector<std::vector<float>> columns;
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// Loads the sample, runs it and reads its table back from the run (once:
// every scene shows the same run).
bool run_sample_table(sample_table* out) {
  static sample_table kept;
  if (!kept.names.empty()) {
    *out = kept;
    return true;
  }
  static int instance = 0;
  static bool started = false;
  if (!started) {
    // The earlier scenes registered the engine's classes for their own
    // windows; the engine registers them itself when it starts.
    tooltip_destroy();
    unregister_window_classes();
    engine_process_attach(&instance);
    if (engine_ensure_started() != 1) return false;
    started = true;
  }
  if (!lang_file_loaded() && lang_file_load(0, nullptr) != 1) return false;
  std::error_code error;
  std::string folder = gallery_sample_folder();
  std::filesystem::create_directories(folder, error);
  std::string run = folder + "/population";
  // The engine may write the model it loaded back to its file: it works on a
  // copy, so the bundled sample other programs and tests read stays as built.
  std::string model = folder + "/population.qmf";
  std::filesystem::copy_file(DELVO_SAMPLE_MODEL, model, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  // The gallery's own scratch folder: its run is written there unasked.
  allow_write_folder(folder);
  std::string load = "SPECIAL>LOADMODEL|" + model;
  if (!execute_command(load.c_str()) || !execute_command(("SIMULATE>RUNNAME|" + run).c_str()) ||
      !execute_command("MENU>RUN"))
    return false;
  std::string table = run_table_text(run.c_str());
  std::stringstream lines(table);
  std::string header;
  std::getline(lines, header);
  sample_table t;
  t.names = split_tabs(header);
  if (t.names.size() < 2) return false;
  t.columns.resize(t.names.size());
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells = split_tabs(line);
    if (cells.size() != t.names.size()) continue;
    for (size_t i = 0; i < cells.size(); ++i) t.columns[i].push_back(std::strtof(cells[i].c_str(), nullptr));
  }
  if (t.columns[0].size() < 2) return false;
  kept = t;
  *out = t;
  return true;
}

}  // namespace

std::string gallery_sample_folder() { return gallery_temp_folder("run"); }

namespace {

// The column of `name` (any case), -1 none.
int column_of(const sample_table& t, const char* name) {
  for (size_t i = 0; i < t.names.size(); ++i)
    if (strcasecmp(t.names[i].c_str(), name) == 0) return int(i);
  return -1;
}

// Population's series from the run.
bool run_sample(sample_series* out) {
  sample_table t;
  if (!run_sample_table(&t)) return false;
  const int column = column_of(t, "Population");
  if (column < 1) return false;
  out->name = t.names[size_t(column)];
  out->times = t.columns[0];
  out->values = t.columns[size_t(column)];
  return true;
}

// The rows of whole years: the outputs show one line or cell a year.
std::vector<size_t> yearly_rows(const sample_table& t) {
  std::vector<size_t> rows;
  for (size_t row = 0; row < t.columns[0].size(); ++row)
    if (t.columns[0][row] == std::floor(t.columns[0][row])) rows.push_back(row);
  return rows;
}

// The columns the text and grid outputs show: Population and its flows.
std::vector<int> shown_columns(const sample_table& t) {
  std::vector<int> shown;
  for (const char* name : {"Population", "births", "deaths"}) {
    int column = column_of(t, name);
    if (column > 0) shown.push_back(column);
  }
  return shown;
}

// The graph's own part of its output record: the series rows in plot
// units and the ranges they were scaled from.
struct graph_tail {
  gfx_series_desc series;
  float t_min, t_max, v_min, v_max;
};

// A value range widened to round steps of one, two or five.
void round_range(float* low, float* high, int divisions) {
  double span = std::max(1e-6, double(*high - *low));
  double raw = span / divisions, magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude * (raw <= magnitude ? 1 : raw <= 2 * magnitude ? 2 : raw <= 5 * magnitude ? 5 : 10);
  *low = float(std::floor(*low / step) * step);
  *high = float(std::ceil(*high / step) * step);
}

void draw_graph(output_record* r) {
  gfx_context* c = r->context;
  if (!c) return;
  auto* tail = static_cast<graph_tail*>(output_tail(r));
  const int width = c->fixed_width > 0 ? c->fixed_width : r->client_width;
  const int height = c->fixed_height > 0 ? c->fixed_height : r->client_height;
  // The title in the graph's 12-point font, the rest in its 10-point one.
  gfx_set_font(c, &engine_settings.fonts[12], nullptr, 0, -1, 0, nullptr);
  gfx_text_at(c, width / 2, c->line_height / 2, 'C', 'T', "Population", nullptr);
  gfx_set_font(c, &engine_settings.fonts[9], nullptr, 0, -1, 0, nullptr);
  const int line = std::max(1, c->line_height);
  RECT plot{8 * c->ave_width, 3 * line, width - 3 * c->ave_width, height - 3 * line};
  const int divisions = 4;
  const int32_t grid = engine_settings.palette[19];
  for (int i = 0; i <= divisions; ++i) {
    int y = plot.top + (plot.bottom - plot.top) * i / divisions;
    int x = plot.left + (plot.right - plot.left) * i / divisions;
    gfx_line(c, grid, 1, plot.left, y, plot.right, y);
    gfx_line(c, grid, 1, x, plot.top, x, plot.bottom);
    float value = tail->v_max - (tail->v_max - tail->v_min) * float(i) / divisions;
    float time = tail->t_min + (tail->t_max - tail->t_min) * float(i) / divisions;
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    gfx_text_at(c, plot.left - c->ave_width, y, 'R', 'C', text, nullptr);
    std::snprintf(text, sizeof text, "%g", double(time));
    gfx_text_at(c, x, plot.bottom + 2, 'C', 'T', text, nullptr);
  }
  gfx_frame_rect(c, 13, 1, plot.left, plot.top, plot.right, plot.bottom);
  gfx_series s;
  s.context = c;
  s.rows = gfx_rows{hblock_words(r->items), size_t(tail->series.y_row) + size_t(tail->series.count + 1) / 2};
  s.series = 0;
  s.pen_width = 2;
  s.plot = plot;
  s.desc = &tail->series;
  gfx_series_line(s);
  const int legend_y = height - line;
  gfx_legend_line(c, nullptr, 0, 2, plot.left, legend_y, plot.left + 6 * c->ave_width, legend_y, 0);
  gfx_text_at(c, plot.left + 7 * c->ave_width, legend_y, 'L', 'C', "Population : sample run (Person)", nullptr);
  gfx_text_at(c, plot.right, legend_y, 'R', 'C', "Time (Year)", nullptr);
}

int prepare_graph(output_record* r) { return open_graph_target(r, r->context, 0, 0, GRAPH_WIDTH, GRAPH_HEIGHT); }

// The graph output of the series, its rows in plot units in the item block.
output_record* make_graph(const sample_series& data) {
  output_record* r = new_output_record(sizeof(graph_tail), OUTPUT_KIND_GRAPH);
  auto* tail = static_cast<graph_tail*>(output_tail(r));
  tail->t_min = data.times.front();
  tail->t_max = data.times.back();
  tail->v_min = *std::min_element(data.values.begin(), data.values.end());
  tail->v_max = *std::max_element(data.values.begin(), data.values.end());
  round_range(&tail->v_min, &tail->v_max, 4);
  const int count = int(data.times.size());
  const uint32_t row_bytes = uint32_t((count + 1) / 2 * 4);
  // Both rows in one item, x first, so that they lie in order in the block.
  uint32_t rows = cblock_alloc_item(r->items, 2 * row_bytes, true, 0);
  auto* xs = reinterpret_cast<int16_t*>(hblock_at(r->items, rows));
  auto* ys = reinterpret_cast<int16_t*>(hblock_at(r->items, rows + row_bytes / 4));
  for (int i = 0; i < count; ++i) {
    xs[i] = int16_t(std::lround((data.times[i] - tail->t_min) / (tail->t_max - tail->t_min) * GFX_PLOT_UNITS));
    ys[i] = int16_t(std::lround((tail->v_max - data.values[i]) / (tail->v_max - tail->v_min) * GFX_PLOT_UNITS));
  }
  tail->series = gfx_series_desc{int32_t(rows), int32_t(rows + row_bytes / 4), 0, count};
  set_output_title(r, "Graph: Population");
  r->prepare = prepare_graph;
  r->draw = draw_graph;
  return r;
}

HWND host_window(int width, int height, const char16_t* title = u"Engine graph window") {
  return make_plain_host_window(u"DelvoGalleryHost", title, 40, 40, width, height);
}

// The sample's graph opened in a new host window; null when any step fails.
output_record* open_sample_graph(HWND* host) {
  sample_series data;
  if (!run_sample(&data)) {
    std::fprintf(stderr, "delvo-gallery: the sample model did not run\n");
    return nullptr;
  }
  *host = host_window(GRAPH_WIDTH, GRAPH_HEIGHT);
  if (!*host) return nullptr;
  output_record* r = make_graph(data);
  output_target_window = handle_id(*host);
  int opened = r->prepare(r);
  output_target_window = 0;
  if (!opened) {
    free_output_record(r);
    DestroyWindow(*host);
    return nullptr;
  }
  set_output_drawable(r);
  pump_until_idle();
  UpdateWindow(r->window);
  return r;
}

void close_sample_graph(output_record* r, HWND host) {
  if (r) SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  if (host) DestroyWindow(host);
  pump_until_idle();
}

// The run's values, one saved time a line under a heading, in a text
// output inside a new host window; null when any step fails.
text_view* open_sample_text(HWND* host) {
  sample_table t;
  if (!run_sample_table(&t)) return nullptr;
  *host = host_window(GRAPH_WIDTH, GRAPH_HEIGHT, u"Engine text output");
  if (!*host) return nullptr;
  output_target_window = handle_id(*host);
  text_view* view = open_hosted_text_view("Document: population run", nullptr);
  output_target_window = 0;
  if (!view) {
    DestroyWindow(*host);
    return nullptr;
  }
  // Population last: its name is wider than a tab stop.
  std::vector<int> shown = shown_columns(t);
  if (!shown.empty()) std::rotate(shown.begin(), shown.begin() + 1, shown.end());
  std::string heading = "Time";
  for (int column : shown) heading += "\t" + t.names[size_t(column)];
  text_view_printf(0, view, 0, "The sample model's population run\n\n%s\n", heading.c_str());
  for (size_t row : yearly_rows(t)) {
    std::string line = format_text("%g", double(t.columns[0][row]));
    for (int column : shown) line += format_text("\t%.4g", double(t.columns[size_t(column)][row]));
    text_view_printf(0, view, 0, "%s\n", line.c_str());
  }
  pump_until_idle();
  UpdateWindow(view->window);
  return view;
}

// The same values in a grid output: a line of times, then one line per
// variable with a value for every saved time.
grid_output* open_sample_grid(HWND* host) {
  sample_table t;
  if (!run_sample_table(&t)) return nullptr;
  *host = host_window(GRAPH_WIDTH, GRAPH_HEIGHT, u"Engine grid output");
  if (!*host) return nullptr;
  output_target_window = handle_id(*host);
  grid_output* grid = create_hosted_grid_output("Table: population run", nullptr, 110, 72, 0);
  output_target_window = 0;
  if (!grid) {
    DestroyWindow(*host);
    return nullptr;
  }
  grid_set_follow_limit(grid);
  const std::vector<size_t> rows = yearly_rows(t);
  auto yearly = [&](size_t column) {
    std::vector<float> values;
    for (size_t row : rows) values.push_back(t.columns[column][row]);
    return values;
  };
  const std::vector<float> times = yearly(0);
  grid_add_line(grid, "Time", nullptr, times.data(), nullptr, int(times.size()), 0, nullptr, 0, 0);
  int colour = 1;
  for (int column : shown_columns(t)) {
    const std::vector<float> values = yearly(size_t(column));
    grid_add_line(grid, t.names[size_t(column)].c_str(), nullptr, values.data(), nullptr, int(values.size()), 0,
                  "%.2f", 0, colour++);
  }
  pump_until_idle();
  UpdateWindow(grid->window);
  return grid;
}

void close_output(HWND window, HWND host) {
  if (window && IsWindow(window)) SendMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, 0);
  if (host) DestroyWindow(host);
  pump_until_idle();
}

}  // namespace

bool gallery_sample_loaded() {
  sample_table t;
  return run_sample_table(&t);
}

cairo_surface_t* gallery_engine_graph_image() {
  HWND host = nullptr;
  output_record* r = open_sample_graph(&host);
  if (!r) return nullptr;
  cairo_surface_t* image = plat_window_image(host);
  close_sample_graph(r, host);
  return image;
}

cairo_surface_t* gallery_engine_text_image() {
  HWND host = nullptr;
  text_view* view = open_sample_text(&host);
  if (!view) return nullptr;
  cairo_surface_t* image = plat_window_image(host);
  close_output(view->window, host);
  return image;
}

cairo_surface_t* gallery_engine_grid_image() {
  HWND host = nullptr;
  grid_output* grid = open_sample_grid(&host);
  if (!grid) return nullptr;
  cairo_surface_t* image = plat_window_image(host);
  close_output(grid->window, host);
  return image;
}

namespace {

// One key of win.ini's [Printing] set (null: removed) for a scope, and put
// back as it was.
class printing_setting {
 public:
  printing_setting(const char* key, const char* value)
      : key_(key), had_(!plat_profile_string("win.ini", "Printing", key, "\x01").starts_with("\x01")),
        old_(plat_profile_string("win.ini", "Printing", key)) {
    plat_write_private_profile_string("Printing", key, value, "win.ini");
  }
  ~printing_setting() { plat_write_private_profile_string("Printing", key_, had_ ? old_.c_str() : nullptr, "win.ini"); }
  printing_setting(const printing_setting&) = delete;
  printing_setting& operator=(const printing_setting&) = delete;

 private:
  const char* key_;
  bool had_;
  std::string old_;
};

// Opens the text output, the grid output and the graph window in turn and
// hands each window to `print` (command 488 on the chosen printer); the
// user's print folder and printer come back afterwards. False when a
// window could not be made or `print` failed.
template <class Print>
bool print_three_outputs(const std::string& folder, const char* printer, Print print,
                         gallery_printed_outputs* printed) {
  // The engine starts with the first run, and a start sets the printer
  // back to the default: run first, then choose.
  sample_table first_run;
  if (!run_sample_table(&first_run)) return false;
  // The jobs go to `folder` at the printers' own resolution, whatever the
  // user's settings say; both come back afterwards.
  printing_setting print_folder("Folder", folder.c_str());
  printing_setting resolution("Resolution", nullptr);
  set_chosen_printer(printer);
  HWND host = nullptr;
  bool ok = false;
  if (text_view* view = open_sample_text(&host)) {
    if (printed) {
      std::stringstream lines(view->text);
      for (std::string line; std::getline(lines, line);) printed->text_lines.push_back(line);
    }
    ok = print(view->window);
    close_output(view->window, host);
  }
  host = nullptr;
  if (grid_output* grid = open_sample_grid(&host)) {
    if (printed) {
      for (const grid_line& line : grid->lines) {
        std::vector<std::string> row = split_tabs(line.label);
        for (const output_cell& cell : line.cells) row.push_back(grid_cell_text(line, cell, false));
        printed->grid_rows.push_back(row);
      }
    }
    ok = print(grid->window) && ok;
    close_output(grid->window, host);
  } else {
    ok = false;
  }
  host = nullptr;
  output_record* r = open_sample_graph(&host);
  // The graph fills the page between its margins.
  uint8_t size_flags = engine_settings.size_options[2];
  engine_settings.size_options[2] = 0x08;
  ok = r && print(r->window) && ok;
  engine_settings.size_options[2] = size_flags;
  close_sample_graph(r, host);
  set_chosen_printer(nullptr);
  return ok;
}

std::string fresh_print_folder() {
  std::error_code error;
  std::string folder = gallery_temp_folder("prints");
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  return folder;
}

}  // namespace

bool gallery_print_engine_outputs(const std::string& pdf_path, gallery_printed_outputs* printed) {
  std::error_code error;
  const std::string folder = fresh_print_folder();
  const std::filesystem::path job = std::filesystem::path(folder) / "Trevik.pdf";
  std::vector<std::string> parts;
  // Each job writes the same file: it is kept under a name of its own.
  auto print = [&](HWND window) {
    bool done = window && SendMessageW(window, WM_COMMAND, OUTPUT_CMD_PRINT, 0) == 1;
    if (!done || !std::filesystem::exists(job)) return false;
    std::string part = folder + "/part" + std::to_string(parts.size() + 1) + ".pdf";
    std::filesystem::rename(job, part, error);
    if (error) return false;
    parts.push_back(part);
    return true;
  };
  if (!print_three_outputs(folder, PLAT_PDF_PRINTER, print, printed) || parts.size() != 3) return false;
  // One file of the three jobs' pages, in order.
  std::string command = "pdfunite";
  for (const std::string& part : parts) command += " '" + part + "'";
  command += " '" + pdf_path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(pdf_path);
}

std::vector<std::string> gallery_record_engine_output_prints() {
  plat_clear_recording_printer_log();
  auto print = [](HWND window) { return window && SendMessageW(window, WM_COMMAND, OUTPUT_CMD_PRINT, 0) == 1; };
  if (!print_three_outputs(fresh_print_folder(), PLAT_RECORDING_PRINTER, print, nullptr)) return {};
  return plat_recording_printer_log();
}
