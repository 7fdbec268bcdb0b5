// Optimisation throughput: a Powell search of 2,000 evaluations on a model
// of 100 variables (ten constants searched, ten stocks, eighty auxiliaries,
// 100 Euler steps), without listing or trace files, in simulations per
// second; and the same search on the model with no time step to make (FINAL
// TIME = INITIAL TIME), whose time per evaluation is what an evaluation
// costs beyond its time loop.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/bench/bench_model.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/sim_run.h"
#include "engine/windows/ui_services.h"

namespace {

constexpr int CONSTANTS = 10;
constexpr int STOCKS = 10;
constexpr int CHAIN = 8;  // auxiliaries per stock
constexpr int EVALUATIONS = 2000;

const std::string& folder() {
  static const std::string f = bench_folder("delvo-optimizer-bench");
  return f;
}

std::string model_text(int final_time) {
  std::string text = "FINAL TIME = " + std::to_string(final_time) +
                     " ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  std::string score = "score = s0";
  for (int i = 0; i < CONSTANTS; ++i) {
    const std::string k = "k" + std::to_string(i);
    text += k + " = 0.5 ~~|\n";
    score += " - 100 * (" + k + " - 0.3) * (" + k + " - 0.3)";
  }
  text += score + " ~~|\n";
  text += coupled_chains_text(STOCKS, CHAIN, CONSTANTS);
  return text;
}

void optimise(benchmark::State& state, int final_time) {
  folder();
  if (lang_file_load(0, nullptr) != 1) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return;
  }
  engine_non_interactive = true;
  model_db model = build_compiled_bench_model(state, model_text(final_time), "opt.mdl");
  if (!model) return;
  current_model = model;
  const std::string control = folder() + "/bench.qoc", payoff = folder() + "/bench.qpd";
  {
    std::ofstream c(control);
    c << ":OUT = 0\n:TRACE = 0\n:PASSES = 1000\n:SIM = " << EVALUATIONS + 1 << "\n";
    for (int i = 0; i < CONSTANTS; ++i) c << "0 <= k" << i << " = 0.5 <= 1\n";
    std::ofstream(payoff) << "*PF\nscore/1\n";
  }
  run_options& run = model_parts_of(model)->run;
  run = run_options{};
  run.optimise = 1;
  run.optimiser_control = control;
  run.payoff_definition = payoff;
  run.run_name = folder() + "/bench";
  int64_t simulations = 0;
  for (auto _ : state) {
    clear_shown_messages();
    if (simulate_setup_and_run(run, 0, 0) != 1) state.SkipWithError("the optimisation failed");
    simulations += optimiser_state.simulation_count;
  }
  state.counters["simulations/s"] = benchmark::Counter(double(simulations), benchmark::Counter::kIsRate);
  current_model = 0;
  model_free(model);
}

void BM_PowellThroughput(benchmark::State& state) { optimise(state, 100); }
BENCHMARK(BM_PowellThroughput)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PowellWithoutTimeSteps(benchmark::State& state) { optimise(state, 0); }
BENCHMARK(BM_PowellWithoutTimeSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
