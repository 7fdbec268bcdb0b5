// Exporting a run of 10,000 values over 1,000 saving times as CSV and as a
// BIFF2 sheet (each row stops at its 255th value there).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_export.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_store.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/bench/bench_model.h"

namespace {

constexpr int VALUES = 10000;
constexpr int TIMES = 1000;

// Builds once what both export benchmarks read. The constructor records the run in memory, writes
// it to bench.qdf and then frees the store, so the exports are given a file path rather than a run
// held in the store.
struct export_bench {
  std::string folder;
  std::string run;

  export_bench() {
    static std::vector<float> values;
    static std::vector<uint8_t> kinds;
    start_wide_bench_run(VALUES, values, kinds);
    record_wide_bench_run(values, TIMES);
    folder = (std::filesystem::temp_directory_path() / "run_export_bench").string();
    std::filesystem::create_directories(folder);
    run = folder + "/bench.qdf";
    // The file is written from current_run_store, so this has to come before free_run_store.
    // Without the file there is nothing to export, hence the abort.
    if (write_run_file(run.c_str(), current_run_store, 0) < 0) std::abort();
    free_run_store();
    run_phase = 0;
  }
};

export_bench& the_bench() {
  static export_bench b;
  return b;
}

void export_as(benchmark::State& state, int format, const char* output) {
  // Fetched before the loop, so that the first benchmark to run does not time the recording.
  export_bench& b = the_bench();
  std::string out = b.folder + "/" + output;
  for (auto _ : state)
    if (!export_run_data_with(format, {b.run, out})) state.SkipWithError("the export failed");
  // An item is one variable with all its saving times: 10,000 an iteration, not 10,000,000
  // numbers.
  state.SetItemsProcessed(int64_t(state.iterations()) * VALUES);
}

void BM_ExportCsv(benchmark::State& state) { export_as(state, EXPORT_CSV, "bench.csv"); }
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportXls(benchmark::State& state) { export_as(state, EXPORT_XLS, "bench.xls"); }
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond);

}  // namespace
