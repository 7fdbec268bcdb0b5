// Graph outputs: preparing 16 series of 10,000 points each (ranges, scaling
// into plot units) and drawing the whole graph on an 800 x 600 bitmap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/analysis/graph_output.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "platform/tests/gdi_canvas.h"

namespace {

// Measures graph work on the same made-up curves in two ways. One benchmark creates, prepares and
// frees a graph in every pass; the other prepares a single graph beforehand and times only its
// drawing into a memory canvas.
constexpr int SERIES = 16, POINTS = 10000;

std::vector<preset_series> presets() {
  std::vector<preset_series> out(SERIES);
  for (int s = 0; s < SERIES; ++s)
    for (int i = 0; i < POINTS; ++i) {
      // x runs from 0 to 99.99. Each curve swings 50 about a centre 10 above the previous one, so
      // series 0 stays within -50 to 50 and series 15 within 100 to 200, and neighbours overlap.
      out[size_t(s)].x.push_back(float(i) / 100);
      out[size_t(s)].y.push_back(float(s * 10 + 50 * std::sin(i / 300.0 + s)));
    }
  return out;
}

// The caller owns the returned record and releases it with free_graph_output.
output_record* made_graph(const std::vector<preset_series>& data) {
  output_record* r = new_graph_output();
  graph_output* g = graph_of(r);
  graph_font_template(g->fonts);
  g->graph_title = "Sixteen series";
  g->x_label = "Time";
  for (int s = 0; s < SERIES; ++s) g->series_labels.push_back("series " + std::to_string(s) + " : run");
  prepare_graph_series(r, 0, {}, {}, &data, true);
  return r;
}

void BM_GraphPrepare(benchmark::State& state) {
  set_default_settings();
  const std::vector<preset_series> data = presets();
  for (auto _ : state) {
    output_record* r = made_graph(data);
    benchmark::DoNotOptimize(graph_of(r)->polylines.back().points);
    free_graph_output(r);
  }
}
BENCHMARK(BM_GraphPrepare)->Unit(benchmark::kMillisecond);

void BM_GraphDraw(benchmark::State& state) {
  set_default_settings();
  engine_settings.graphics_options[0] = 1;
  const std::vector<preset_series> data = presets();
  gdi_test::canvas canvas(800, 600);
  gfx_context* c = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  output_record* r = made_graph(data);
  r->context = c;
  r->drawable = 1;
  for (auto _ : state) {
    // Set again in each pass so that every draw starts from the canvas size, whatever the previous
    // one left.
    graph_of(r)->width = 800;
    graph_of(r)->height = 600;
    draw_graph(r, 1);
  }
  // The graph is freed first, while the context it points to is still open.
  free_graph_output(r);
  gfx_close(c);
}
BENCHMARK(BM_GraphDraw)->Unit(benchmark::kMillisecond);

}  // namespace
