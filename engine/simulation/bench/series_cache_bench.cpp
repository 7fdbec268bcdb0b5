// The series cache on a run of 10,000 variables over 1,000 saved times: the
// first fill of every row, and reads of rows already cached.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/series_cache.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/bench/bench_model.h"

namespace {

constexpr int VALUES = 10000;
constexpr int TIMES = 1000;

// Takes the run from the store through a file to a displayed run, which is what the cache is then
// asked for. The store is freed on the way, so the series have to come from the opened file.
struct cache_bench {
  std::vector<int32_t> rows;

  cache_bench() {
    static std::vector<float> values;
    static std::vector<uint8_t> kinds;
    model_db model = start_wide_bench_run(VALUES, values, kinds);
    record_wide_bench_run(values, TIMES);
    std::string folder = (std::filesystem::temp_directory_path() / "series_cache_bench").string();
    std::filesystem::create_directories(folder);
    std::string run = folder + "/bench.qdf";
    if (write_run_file(run.c_str(), current_run_store, 0) < 0) std::abort();
    free_run_store();
    run_phase = 0;
    set_current_model(model, CURRENT_MODEL_NOT_OWNED);
    // The file is opened before it is added to the displayed runs; if either step fails, no series
    // could be measured.
    if (open_run_file(run.c_str()) < 0 || !add_displayed_run(run.c_str(), 1, 1)) std::abort();
    // Slot 0, which holds the time, is left out.
    for (int32_t s = 1; s < sim_slot_count; ++s) rows.push_back(s);
  }
};

cache_bench& the_bench() {
  static cache_bench b;
  return b;
}

void BM_SeriesCacheFirstFill(benchmark::State& state) {
  cache_bench& b = the_bench();
  for (auto _ : state) {
    // Emptied in every iteration, so that each row is a first fill; the cost of the reset is part
    // of the time.
    reset_series_cache();
    for (int32_t row : b.rows) {
      const float* t;
      const float* v;
      // The call returns the number of points, so a count other than TIMES means a missing or
      // incomplete series.
      if (cached_series_for_timebase(row, &t, &v, 0, nullptr) != TIMES) state.SkipWithError("a series is missing");
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(b.rows.size()));
}
BENCHMARK(BM_SeriesCacheFirstFill)->Unit(benchmark::kMillisecond);

void BM_SeriesCacheCachedReads(benchmark::State& state) {
  cache_bench& b = the_bench();
  // Emptied and filled again before timing, so the result does not depend on which benchmark ran
  // earlier.
  reset_series_cache();
  for (int32_t row : b.rows) {
    const float* t;
    const float* v;
    cached_series_for_timebase(row, &t, &v, 0, nullptr);
  }
  for (auto _ : state)
    for (int32_t row : b.rows) {
      const float* t;
      const float* v;
      // Keeps the compiler from dropping a call whose result is otherwise unused.
      benchmark::DoNotOptimize(cached_series_for_timebase(row, &t, &v, 0, nullptr));
    }
  // An item is one whole series, as in the first-fill benchmark, so the two rates compare
  // directly.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(b.rows.size()));
}
BENCHMARK(BM_SeriesCacheCachedReads)->Unit(benchmark::kMillisecond);

}  // namespace
