// Writing and reading back runs of a generated model of 10,000 scalar
// auxiliaries over 1,000 saving times, in the column layout (from the run
// store) and in the time-major layout (written row by row during the run).
// Every value changes at every other saving time, half of them at each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_store.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/bench/bench_model.h"

namespace {

constexpr int VALUES = 10000;
constexpr int TIMES = 1000;

// Shared by all benchmarks here through the_model, so the values array carries over from one to
// the next.
struct bench_model {
  model_db model = 0;
  std::vector<float> values;
  std::vector<uint8_t> kinds;
  std::string folder;

  bench_model() {
    model = start_wide_bench_run(VALUES, values, kinds);
    folder = (std::filesystem::temp_directory_path() / "run_file_bench").string();
    std::filesystem::create_directories(folder);
  }
  std::string path(const char* name) const { return folder + "/" + name + ".qdf"; }
  // Slot 0 takes the time itself; another slot changes only when its number plus the time is even,
  // and otherwise keeps its last value. At time 3, slot 3 becomes 3 * 4 = 12, while slot 2 still
  // holds 2 * 3 = 6 from time 2. The times must therefore be set in rising order.
  void set_time(int t) {
    values[0] = static_cast<float>(t);
    for (size_t s = 1; s < values.size(); ++s)
      if ((s + static_cast<size_t>(t)) % 2 == 0) values[s] = static_cast<float>(t) * static_cast<float>(s % 7 + 1);
  }
};

bench_model& the_model() {
  static bench_model m;
  return m;
}

void fill_store() {
  bench_model& m = the_model();
  // Emptied first, so that repeated fills each hold TIMES records instead of adding to the last.
  free_run_store();
  for (int t = 0; t < TIMES; ++t) {
    m.set_time(t);
    run_store_record();
  }
}

void BM_RecordStore(benchmark::State& state) {
  the_model();
  for (auto _ : state) fill_store();
  state.SetItemsProcessed(int64_t(state.iterations()) * TIMES);
}
BENCHMARK(BM_RecordStore)->Unit(benchmark::kMillisecond);

void BM_WriteColumnRun(benchmark::State& state) {
  bench_model& m = the_model();
  // Filled once outside the loop: only the writing is timed, over the same path in each iteration.
  fill_store();
  for (auto _ : state)
    if (write_run_file(m.path("column").c_str(), current_run_store, 0) != 0) state.SkipWithError("write failed");
  state.counters["bytes"] = double(std::filesystem::file_size(m.path("column")));
}
BENCHMARK(BM_WriteColumnRun)->Unit(benchmark::kMillisecond);

void BM_ReadColumnRunAllSlots(benchmark::State& state) {
  bench_model& m = the_model();
  fill_store();
  // Writes its own input, so this benchmark also works when it is the only one selected.
  write_run_file(m.path("column").c_str(), current_run_store, 0);
  std::vector<float> out(TIMES);
  for (auto _ : state) {
    // Closing and opening are inside the loop, so their cost counts along with the reads.
    close_unkept_runs(1);
    int run = open_run_file(m.path("column").c_str());
    for (int32_t s = 0; s < sim_slot_count; ++s) read_run_slot_series(run, s, out.data(), TIMES);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * sim_slot_count);
}
BENCHMARK(BM_ReadColumnRunAllSlots)->Unit(benchmark::kMillisecond);

void BM_WriteTimeMajorRun(benchmark::State& state) {
  bench_model& m = the_model();
  for (auto _ : state) {
    // Set before the file is begun and cleared once it is finished, so that the other benchmarks
    // keep to the run store.
    direct_write = 1;
    begin_direct_run_file(m.path("rows").c_str(), "", 0);
    for (int t = 0; t < TIMES; ++t) {
      // Changing the values is timed here too, as it is in BM_RecordStore.
      m.set_time(t);
      run_direct_save_step();
    }
    // No store is passed, since the rows have already gone out step by step.
    if (write_run_file(m.path("rows").c_str(), nullptr, 0) != 0) state.SkipWithError("write failed");
    direct_write = 0;
  }
  state.counters["bytes"] = double(std::filesystem::file_size(m.path("rows")));
}
BENCHMARK(BM_WriteTimeMajorRun)->Unit(benchmark::kMillisecond);

// A time-major run is read a column at a time, one value per row: 100 slots.
void BM_ReadTimeMajorRun100Slots(benchmark::State& state) {
  // Reads the rows.qdf that BM_WriteTimeMajorRun leaves, so that benchmark has to run first.
  bench_model& m = the_model();
  std::vector<float> out(TIMES);
  for (auto _ : state) {
    close_unkept_runs(1);
    int run = open_run_file(m.path("rows").c_str());
    // The slots are 97, 194 and so on up to 9,700: spread across the whole row and still below
    // VALUES.
    for (int32_t s = 1; s <= 100; ++s) read_run_slot_series(run, s * 97, out.data(), TIMES);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_ReadTimeMajorRun100Slots)->Unit(benchmark::kMillisecond);

}  // namespace
