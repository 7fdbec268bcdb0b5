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
#include "engine/simulation/sim_state.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

constexpr int VALUES = 10000;
constexpr int TIMES = 1000;

struct export_bench {
  std::string folder;
  std::string run;

  export_bench() {
    lang_file_load(0, nullptr);
    std::string text =
        "FINAL TIME = 1000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";
    for (int i = 0; i < VALUES; ++i) text += "v" + std::to_string(i) + " = Time * " + std::to_string(i % 7 + 1) + " ~~|\n";
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    model_db model = model_builder::build_model_from_text(text, "bench.mdl", &errors, nullptr, options);
    if (!model) std::abort();
    static std::vector<float> values = model_parts_of(model)->values;
    static std::vector<uint8_t> kinds = model_parts_of(model)->slot_kinds;
    sim_model = model;
    sim_values = values.data();
    sim_save_class = kinds.data();
    sim_slot_count = static_cast<int32_t>(values.size());
    sim_level_count = static_cast<int32_t>(model_word_of(model, MDB_LEVEL_SLOTS));
    run_phase = 6;
    for (int t = 0; t < TIMES; ++t) {
      values[0] = static_cast<float>(t);
      for (size_t s = 1; s < values.size(); ++s) values[s] = static_cast<float>(t) * static_cast<float>(s % 7 + 1);
      run_store_record();
    }
    folder = (std::filesystem::temp_directory_path() / "run_export_bench").string();
    std::filesystem::create_directories(folder);
    run = folder + "/bench.qdf";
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
  export_bench& b = the_bench();
  std::string out = b.folder + "/" + output;
  for (auto _ : state)
    if (!export_run_data_with(format, {b.run, out})) state.SkipWithError("the export failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * VALUES);
}

void BM_ExportCsv(benchmark::State& state) { export_as(state, EXPORT_CSV, "bench.csv"); }
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportXls(benchmark::State& state) { export_as(state, EXPORT_XLS, "bench.xls"); }
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond);

}  // namespace
