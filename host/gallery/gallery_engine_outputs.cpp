// The engine's output windows in the gallery: the bundled sample model is
// run through the engine's command export, and its population is shown in
// a graph window that the engine draws with its own primitives inside a
// host window, then printed (command 488) on the PDF printer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/command_exports.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/output_window.h"
#include "engine/windows/print_settings.h"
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

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// Loads the sample, runs it and reads Population back from the run.
bool run_sample(sample_series* out) {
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
  std::string folder = (std::filesystem::temp_directory_path(error) / "delvo-gallery-run").string();
  std::filesystem::create_directories(folder, error);
  std::string run = folder + "/population";
  // The engine may write the model it loaded back to its file: it works on a
  // copy, so the bundled sample other programs and tests read stays as built.
  std::string model = folder + "/population.qmf";
  std::filesystem::copy_file(DELVO_SAMPLE_MODEL, model, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  std::string load = "SPECIAL>LOADMODEL|" + model;
  if (!execute_command(load.c_str()) || !execute_command(("SIMULATE>RUNNAME|" + run).c_str()) ||
      !execute_command("MENU>RUN"))
    return false;
  std::string table = run_table_text(run.c_str());
  std::stringstream lines(table);
  std::string header;
  std::getline(lines, header);
  std::vector<std::string> names = split_tabs(header);
  size_t column = std::find(names.begin(), names.end(), "Population") - names.begin();
  if (names.empty() || column >= names.size()) return false;
  out->name = names[column];
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells = split_tabs(line);
    if (cells.size() != names.size()) continue;
    out->times.push_back(std::strtof(cells[0].c_str(), nullptr));
    out->values.push_back(std::strtof(cells[column].c_str(), nullptr));
  }
  return out->times.size() >= 2;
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

HWND host_window(int width, int height) {
  return make_plain_host_window(u"DelvoGalleryHost", u"Engine graph window", 40, 40, width, height);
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

}  // namespace

cairo_surface_t* gallery_engine_graph_image() {
  HWND host = nullptr;
  output_record* r = open_sample_graph(&host);
  if (!r) return nullptr;
  cairo_surface_t* image = plat_window_image(host);
  close_sample_graph(r, host);
  return image;
}

bool gallery_print_engine_outputs(const std::string& pdf_path) {
  std::error_code error;
  std::string folder = (std::filesystem::temp_directory_path(error) / "delvo-gallery-prints").string();
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  // The job goes into a folder of its own; the user's print folder comes back.
  const bool had_folder = !plat_profile_string("win.ini", "Printing", "Folder", "\x01").starts_with("\x01");
  const std::string old_folder = plat_profile_string("win.ini", "Printing", "Folder");
  plat_profile_write("win.ini", "Printing", "Folder", folder);
  set_chosen_printer(PLAT_PDF_PRINTER);
  HWND host = nullptr;
  output_record* r = open_sample_graph(&host);
  // The graph fills the page between its margins.
  uint8_t size_flags = engine_settings.size_options[2];
  engine_settings.size_options[2] = 0x08;
  bool printed = r && SendMessageW(r->window, WM_COMMAND, OUTPUT_CMD_PRINT, 0) == 1;
  engine_settings.size_options[2] = size_flags;
  close_sample_graph(r, host);
  set_chosen_printer(nullptr);
  if (had_folder)
    plat_profile_write("win.ini", "Printing", "Folder", old_folder);
  else
    plat_write_private_profile_string("Printing", "Folder", nullptr, "win.ini");
  std::filesystem::path job = std::filesystem::path(folder) / "Trevik.pdf";
  if (!printed || !std::filesystem::exists(job)) return false;
  std::filesystem::copy_file(job, pdf_path, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}
