// Live graphs: 16 stocks of a model run by Flexitune over 1,000 saved steps,
// graphed live. One incremental update (ten new saved points appended to
// each series and the series drawn again on an 800 x 600 bitmap), and the
// reload after a re-run (every series read again from the interactive run
// and the graph repainted whole), which should fit the 16 ms of a slider
// move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/analysis/graph_output.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "platform/tests/gdi_canvas.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

constexpr int SERIES = 16, STEPS = 1000;

std::string& live_folder() {
  static std::string path = [] {
    static char name[] = "/tmp/delvo-graph-live-bench-XXXXXX";
    return std::string(mkdtemp(name) ? name : "");
  }();
  return path;
}

int send(const std::string& text) { return int(z8w2e4k5(reinterpret_cast<intptr_t>(text.c_str()), 0, 0)); }

// The engine with the model in Flexitune after its first run; false (the
// benchmark skipped) when any of it fails.
bool tuned_model(benchmark::State& state) {
  static const bool ready = [] {
    if (live_folder().empty()) return false;
    setenv("TREVIKERROR", live_folder().c_str(), 1);
    static int instance = 0;
    engine_process_attach(&instance);
    if (engine_ensure_started() != 1 || (!lang_file_loaded() && lang_file_load(0, nullptr) != 1)) return false;
    std::string text = "FINAL TIME = 1000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";
    for (int i = 0; i < SERIES; ++i) {
      const std::string n = std::to_string(i);
      text += "s" + n + " = INTEG(" + std::to_string(0.01 * (i + 1)) + " * s" + n + " * (1 - s" + n +
              " / 100), 1) ~~|\n";
    }
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model_db model = model_builder::build_model_from_text(text, "live.mdl", &problems, nullptr, options);
    const std::string path = live_folder() + "/live.qmf";
    std::string error;
    const bool written = model && model_builder::write_model_file(model, path, "", &error);
    if (model) model_free(model);
    return written && send("SPECIAL>LOADMODEL|" + path) && send("SIMULATE>RUNNAME|" + live_folder() + "/tuned") &&
           send("MENU>FLEXITUNE|O") && send("FLEXITUNE>AUTO|0");
  }();
  if (!ready) state.SkipWithError("the model did not run in Flexitune (the language file must be beside the program)");
  return ready;
}

// A graph of the 16 stocks following the run, prepared once.
output_record* live_graph() {
  output_record* r = new_graph_output();
  graph_output* g = graph_of(r);
  graph_font_template(g->fonts);
  g->graph_title = "Sixteen live stocks";
  g->x_label = "Time";
  g->x_min = 0;
  g->x_max = STEPS;
  g->live_capacity = 2 * (STEPS + 1);
  g->live_rescale = 15;
  std::vector<std::string> refs;
  for (int i = 0; i < SERIES; ++i) {
    refs.push_back("s" + std::to_string(i));
    g->series_labels.push_back(refs.back());
  }
  g->panels.emplace_back();
  g->panels.back().series_count = SERIES;
  g->panels.back().y_min = 0;
  g->panels.back().y_max = 200;
  prepare_graph_series(r, current_model, refs, std::vector<int>(SERIES, GRAPH_RUN_LIVE), nullptr, false);
  update_live_graph(r, 1);  // every saved point in place
  r->drawable = 1;
  return r;
}

void BM_GraphLiveIncrementalUpdate(benchmark::State& state) {
  if (!tuned_model(state)) return;
  engine_settings.graphics_options[0] = 1;
  gdi_test::canvas canvas(800, 600);
  output_record* r = live_graph();
  graph_output* g = graph_of(r);
  r->context = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    for (series_polyline& line : g->polylines) {
      line.points = std::max(0, line.points - 10);  // ten saved points still to come
      line.live_read = line.points;
    }
    state.ResumeTiming();
    update_live_graph(r, 0);
    g->width = 800;
    g->height = 600;
    draw_graph(r, 0);
  }
  state.counters["points"] = double(g->polylines[0].points);
  gfx_close(r->context);
  r->context = nullptr;
  free_graph_output(r);
}
BENCHMARK(BM_GraphLiveIncrementalUpdate)->Unit(benchmark::kMillisecond);

void BM_GraphFlexituneReloadAndRepaint(benchmark::State& state) {
  if (!tuned_model(state)) return;
  engine_settings.graphics_options[0] = 1;
  gdi_test::canvas canvas(800, 600);
  output_record* r = live_graph();
  graph_output* g = graph_of(r);
  r->context = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  for (auto _ : state) {
    reload_live_graph(r);
    g->width = 800;
    g->height = 600;
    draw_graph(r, 1);
  }
  state.counters["points"] = double(g->polylines[0].points);
  gfx_close(r->context);
  r->context = nullptr;
  free_graph_output(r);
}
BENCHMARK(BM_GraphFlexituneReloadAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
