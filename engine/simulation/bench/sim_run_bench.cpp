// Whole runs of a generated model of 10,000 scalar equations (1,000 stocks,
// each fed through a chain of nine auxiliaries from its neighbour) over 1,000
// steps, with Euler and with RK4 Fixed: the run request from set-up (code
// generation included) to the end of the run, saving into the run store and
// writing no run file. Reports steps and equation evaluations per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "engine/simulation/bench/bench_model.h"

namespace {

constexpr int STOCKS = 1000;
constexpr int CHAIN = 9;  // auxiliaries per stock: 10 equations per stock
constexpr int STEPS = 1000;

bool engine_ready() {
  static const bool ready = [] {
    static char folder[] = "/tmp/delvo-sim-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    setenv("TREVIKERROR", folder, 1);
    return lang_file_load(0, nullptr) == 1;
  }();
  return ready;
}

std::string model_text(int saveper = 1) {
  std::string text = "FINAL TIME = 1000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = " + std::to_string(saveper) +
                     " ~~|\nTIME STEP = 1 ~~|\n";
  for (int i = 0; i < STOCKS; ++i) {
    std::string s = "s" + std::to_string(i);
    std::string next = "s" + std::to_string((i + 1) % STOCKS);
    text += s + " = INTEG(0.01 * a" + std::to_string(i) + "x" + std::to_string(CHAIN - 1) + " - 0.02 * " + s +
            ", 1) ~~|\n";
    for (int k = 0; k < CHAIN; ++k) {
      std::string name = "a" + std::to_string(i) + "x" + std::to_string(k);
      std::string from = k == 0 ? next : "a" + std::to_string(i) + "x" + std::to_string(k - 1);
      text += name + " = 0.999 * " + from + " + 0.0001 ~~|\n";
    }
  }
  return text;
}

// The model built once per benchmark, made current.
model_db current_bench_model(benchmark::State& state) {
  if (!engine_ready()) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return 0;
  }
  model_db model = build_compiled_bench_model(state, model_text(), "bench.mdl");
  if (!model) return 0;
  current_model = model;
  model_parts_of(model)->run = run_options{};
  return model;
}

// The set-up alone: code generation, initial values and the first saving
// time, then the end of the run.
void BM_SetUpOnly(benchmark::State& state) {
  model_db model = current_bench_model(state);
  if (!model) return;
  run_options& run = model_parts_of(model)->run;
  for (auto _ : state) {
    clear_shown_messages();
    if (simulate_setup_and_run(run, 0, 1) != 1) {
      state.SkipWithError("the set-up failed");
      break;
    }
    end_run();
  }
  current_model = 0;
  model_free(model);
}
BENCHMARK(BM_SetUpOnly)->Unit(benchmark::kMillisecond);

void BM_Run(benchmark::State& state) {
  if (!engine_ready()) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return;
  }
  model_db model = build_compiled_bench_model(state, model_text(int(state.range(1))), "bench.mdl");
  if (!model) return;
  current_model = model;
  run_options& run = model_parts_of(model)->run;
  run = run_options{};
  run.run_name = "";  // no run file
  run.integration_method = uint8_t(state.range(0));
  for (auto _ : state) {
    clear_shown_messages();
    if (simulate_setup_and_run(run, 0, 0) != 1) {
      std::string why = "the run failed";
      for (const shown_message& m : shown_messages())
        if (m.level > 0) why += ": " + m.text;
      state.SkipWithError(why.c_str());
      break;
    }
  }
  const double evaluations_per_step = state.range(0) == METHOD_RK4_FIXED ? 4.0 : 1.0;
  const double steps = double(state.iterations()) * STEPS;
  state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  state.counters["equations/s"] =
      benchmark::Counter(steps * evaluations_per_step * STOCKS * (CHAIN + 1), benchmark::Counter::kIsRate);
  current_model = 0;
  model_free(model);
}
// SAVEPER 1 saves all 10,000 values at every step; SAVEPER 100 shows the
// integration without most of the saving.
BENCHMARK(BM_Run)
    ->ArgNames({"method", "saveper"})
    ->Args({METHOD_EULER, 1})
    ->Args({METHOD_RK4_FIXED, 1})
    ->Args({METHOD_EULER, 100})
    ->Args({METHOD_RK4_FIXED, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
