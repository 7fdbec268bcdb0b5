// The Table tool's work per series: 1,000 series of 1,000 saved points,
// each paired with the table's rows (every fifth saved time, the nearest
// point within the row tolerance) and added as a grid line of its row
// values, as the tool does for every element and run.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/analysis/table_rows.h"
#include "engine/windows/grid_output.h"

namespace {

void BM_TableSeriesIntoGrid(benchmark::State& state) {
  const int series = static_cast<int>(state.range(0)), points = static_cast<int>(state.range(1));
  std::vector<float> times(static_cast<size_t>(points)), values(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i) {
    times[static_cast<size_t>(i)] = float(i) * 0.25f;
    values[static_cast<size_t>(i)] = float(i % 97);
  }
  std::vector<int32_t> rows;
  for (int i = 0; i < points; i += 5) rows.push_back(i);
  table_row_tolerance = 0.125f;
  std::vector<float> aligned(static_cast<size_t>(points));
  for (auto _ : state) {
    grid_output grid;
    for (int s = 0; s < series; ++s) {
      align_series_to_rows(values.data(), times.data(), points, times.data(), points, aligned.data());
      grid_add_line(&grid, "series", nullptr, aligned.data(), rows.data(), int(rows.size()), 1, nullptr, 1, 1);
    }
    benchmark::DoNotOptimize(grid.lines.data());
  }
  state.SetItemsProcessed(state.iterations() * series);
}
BENCHMARK(BM_TableSeriesIntoGrid)->Args({1000, 1000})->Unit(benchmark::kMillisecond);

}  // namespace
