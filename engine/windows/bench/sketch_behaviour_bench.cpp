// The timer redraw of a sketch view of 500 level variables, each showing a
// mini behaviour graph of 3 runs of 1,000 points, onto a window-sized
// bitmap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_view.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Times draw_sketch_node over every object of a generated sketch. behaviour_bench_model writes the
// equations and the sketch as one model text and has it built, while the bench_run functions are
// installed as the source of the graphs' series, so no simulation is needed. The model, the series
// source and flexitune_state are shared state: they are set before the loop and put back after it.
constexpr int VARIABLES = 500;
constexpr int RUNS = 3;
constexpr int POINTS = 1000;

struct bench_runs {
  std::vector<float> times;
  std::vector<std::vector<float>> values;
  bench_runs() : times(POINTS), values(RUNS, std::vector<float>(POINTS)) {
    for (int i = 0; i < POINTS; ++i) {
      times[size_t(i)] = static_cast<float>(i) / 10;
      // Run r swings by r + 1 around 5 and is shifted by r, so the runs differ in height and
      // phase: run 2 stays between 2 and 8.
      for (int r = 0; r < RUNS; ++r) values[size_t(r)][size_t(i)] = std::sin(i / 50.0f + r) * (r + 1) + 5;
    }
  }
};
bench_runs& bench_series() {
  // Built at the first call and kept to the program's end, so the pointers handed out by
  // bench_run_series stay valid.
  static bench_runs runs;
  return runs;
}
int bench_run_count() { return RUNS; }
// The variable is ignored, so all graphs share the same data. `run` indexes the values directly
// and must be 0 to 2.
int bench_run_series(int32_t, int run, const float** t, const float** y) {
  *t = bench_series().times.data();
  *y = bench_series().values[size_t(run)].data();
  return POINTS;
}
int bench_live_run() { return 0; }

// 500 stocks on a grid of 25 columns, each in a 60 x 30 box.
model_db behaviour_bench_model() {
  std::string text, sketch = "*Bench\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n";
  for (int i = 0; i < VARIABLES; ++i) {
    std::string name = "s" + std::to_string(i);
    text += name + " = INTEG(1, 1) ~~|\n";
    // Variable 26 lands in column 1, row 1, at 104,54. The last, 499, is at 1576,666, and its box
    // ends at 1606,681, within the bitmap of 1640 by 700.
    sketch += std::to_string(i + 1) + " var " + name + " at=" + std::to_string(40 + (i % 25) * 64) + "," +
              std::to_string(20 + (i / 25) * 34) + " size=30,15 shape=3\n";
  }
  text += "INITIAL TIME = 0 ~~|\nFINAL TIME = 100 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n";
  text += "\\\\\\---/// Sketch information - do not modify anything except names\n" + sketch + "///---\\\\\\\n";
  std::vector<model_builder::build_error> errors;
  return model_builder::build_model_from_text(text, "behaviour_bench.mdl", &errors);
}

void timer_redraw_of_500_variables_with_graphs_of_3_runs_of_1000_points(benchmark::State& state) {
  set_default_settings();
  model_db model = behaviour_bench_model();
  current_model = model;
  behaviour_series_links = behaviour_series_source{bench_run_count, bench_run_series, bench_live_run};
  flexitune_state = 2;
  output_record* record = new_output_record(sizeof(sketch_fields), OUTPUT_KIND_SKETCH);
  sketch_fields* sk = sketch_of(record);
  sk->model = model;
  sk->zoom = 100;
  sk->drawing_allowed = 1;
  make_sketch_view_current(record, 0, 0, false, 0, false);
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 1640, 700);
  SelectObject(dc, make_handle<HGDIOBJ>(handle_id(bm)));
  for (auto _ : state) {
    // What the redraw does for the view's variables, on the bitmap.
    gfx_context* c = gfx_open_window(HWND{}, dc, nullptr);
    // The record only borrows the context for one round; it is cleared again before gfx_close so
    // that no closed context stays behind in it.
    record->context = c;
    // Object numbers start at 1, and a number without an object is passed over.
    for (uint32_t k = 1; k < sketch_count(sk->view); ++k)
      if (uint8_t* r = sketch_object(sk->view, k)) draw_sketch_node(record, r, true, 1);
    record->context = nullptr;
    gfx_close(c);
  }
  DeleteDC(dc);
  DeleteObject(bm);
  DeleteDC(screen);
  flexitune_state = 0;
  use_cached_behaviour_series();
  reset_behaviour_graph_ranges();
  free_sketch_view_store(sk->view);
  free_output_record(record);
  // The view and the record are freed and the current model cleared before the model itself goes,
  // so none of them still refers to it.
  current_model = 0;
  model_free(model);
}
BENCHMARK(timer_redraw_of_500_variables_with_graphs_of_3_runs_of_1000_points)->Unit(benchmark::kMillisecond);

}  // namespace
