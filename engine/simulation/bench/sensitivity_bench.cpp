// A sensitivity series of 1,000 simulations of a model of 100 variables (ten
// constants varied, ten stocks, eighty auxiliaries, 100 steps, every value
// saved), against one plain run of the same model without a run file: the
// series' simulations per second and, by comparison, what a simulation of
// the series costs beyond a plain run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "engine/simulation/bench/bench_model.h"

namespace {

constexpr int CONSTANTS = 10;
constexpr int STOCKS = 10;
constexpr int CHAIN = 8;  // auxiliaries per stock
constexpr int SIMULATIONS = 1000;

const std::string& folder() {
  static const std::string f = bench_folder("delvo-sensitivity-bench");
  return f;
}

std::string model_text() {
  std::string text = "FINAL TIME = 100 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  for (int i = 0; i < CONSTANTS; ++i) text += "k" + std::to_string(i) + " = 0.5 ~~|\n";
  text += coupled_chains_text(STOCKS, CHAIN, CONSTANTS);
  return text;
}

model_db bench_model(benchmark::State& state) {
  folder();
  if (lang_file_load(0, nullptr) != 1) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return 0;
  }
  engine_non_interactive = true;
  model_db model = build_compiled_bench_model(state, model_text(), "sens.mdl");
  if (!model) return 0;
  current_model = model;
  model_parts_of(model)->run = run_options{};
  return model;
}

void BM_PlainRun(benchmark::State& state) {
  model_db model = bench_model(state);
  if (!model) return;
  run_options& run = model_parts_of(model)->run;
  for (auto _ : state) {
    clear_shown_messages();
    if (simulate_setup_and_run(run, 0, 0) != 1) state.SkipWithError("the run failed");
  }
  current_model = 0;
  model_free(model);
}
BENCHMARK(BM_PlainRun)->Unit(benchmark::kMillisecond);

void BM_SensitivitySeries(benchmark::State& state) {
  model_db model = bench_model(state);
  if (!model) return;
  const std::string control = folder() + "/bench.qsc", list = folder() + "/bench.lst";
  {
    std::ofstream c(control);
    c << SIMULATIONS << ",M,99\n";
    for (int i = 0; i < CONSTANTS; ++i) c << "k" << i << " = RANDOM_UNIFORM(0.2, 0.8)\n";
    std::ofstream(list) << "*LEVEL\n";
  }
  run_options& run = model_parts_of(model)->run;
  run.sensitivity = 1;
  run.sensitivity_control = control;
  run.sensitivity_save_list = list;
  run.run_name = folder() + "/bench";
  for (auto _ : state) {
    clear_shown_messages();
    if (simulate_setup_and_run(run, 0, 0) != 1) state.SkipWithError("the series failed");
  }
  state.counters["simulations/s"] =
      benchmark::Counter(double(state.iterations()) * SIMULATIONS, benchmark::Counter::kIsRate);
  current_model = 0;
  model_free(model);
}
BENCHMARK(BM_SensitivitySeries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
