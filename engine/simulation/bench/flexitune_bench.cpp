// Flexitune latency: a generated model of 1,000 variables (stocks, flows and
// auxiliaries) over 1,000 time steps, every step saved. One slider move is
// timed from the SETVAL sent through the command export until a graph of
// 16 variables has read their new series (and the time axis) through the
// export a host draws from; 100 moves give the median and the worst. With the
// run file written at every move (automatic re-runs; its writing may go on
// behind) and without it (FLEXITUNE>GO|0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/flexitune.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

constexpr int GROUPS = 333;  // a stock, its flow and an auxiliary each
constexpr int MOVES = 100;
constexpr int GRAPHED = 16;

std::string& folder() {
  static std::string path = [] {
    static char name[] = "/tmp/delvo-flexitune-bench-XXXXXX";
    return std::string(mkdtemp(name) ? name : "");
  }();
  return path;
}

bool engine_ready() {
  static const bool ready = [] {
    if (folder().empty()) return false;
    setenv("TREVIKERROR", folder().c_str(), 1);
    static int instance = 0;
    engine_process_attach(&instance);
    return engine_ensure_started() == 1 && (lang_file_loaded() || lang_file_load(0, nullptr) == 1);
  }();
  return ready;
}

std::string model_text() {
  std::string text =
      "FINAL TIME = 1000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n"
      "gain = 0.001 ~~|\n";
  for (int i = 0; i < GROUPS; ++i) {
    std::string n = std::to_string(i), next = std::to_string((i + 1) % GROUPS);
    text += "s" + n + " = INTEG(f" + n + ", 1) ~~|\n";
    text += "f" + n + " = gain * a" + n + " - 0.0005 * s" + n + " ~~|\n";
    text += "a" + n + " = s" + next + " * 0.5 + 1 ~~|\n";
  }
  return text;
}

int send(const std::string& text) { return int(z8w2e4k5(reinterpret_cast<intptr_t>(text.c_str()), 0, 0)); }

// Loads the model and starts Flexitune; false (with the reason) when it fails.
bool start(benchmark::State& state, bool automatic) {
  if (!engine_ready()) {
    state.SkipWithError("the engine did not start (the language file must be in the benchmark's folder)");
    return false;
  }
  std::vector<model_builder::build_error> problems;
  model_builder::build_options options;
  options.compile = true;
  model_db model = model_builder::build_model_from_text(model_text(), "tune.mdl", &problems, nullptr, options);
  std::string path = folder() + "/tune.qmf";
  std::string error;
  if (!model || !model_builder::write_model_file(model, path, "", &error)) {
    state.SkipWithError("the model did not build");
    return false;
  }
  model_free(model);
  if (!send("SPECIAL>LOADMODEL|" + path) || !send("SIMULATE>RUNNAME|" + folder() + "/tuned") ||
      !send("MENU>FLEXITUNE|O") || !send(std::string("FLEXITUNE>AUTO|") + (automatic ? "1" : "0"))) {
    state.SkipWithError("Flexitune did not start");
    return false;
  }
  return true;
}

void report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}

void moves(benchmark::State& state, bool write_file) {
  if (!start(state, write_file)) return;
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < MOVES; ++i) {
      std::string move = "SIMULATE>SETVAL|gain=" + std::to_string(0.001 + 0.00001 * i);
      auto t0 = std::chrono::steady_clock::now();
      int ok = send(move) && (write_file || send("FLEXITUNE>GO|0"));
      float drawn = 0;
      for (int slot = 1; ok && slot <= GRAPHED; ++slot) {
        const float* times = nullptr;
        const float* values = nullptr;
        const int n = int(l3n4u8r9(reinterpret_cast<intptr_t>(&times), 0, slot * 20 + 2,
                                   reinterpret_cast<intptr_t>(&values)));
        if (n < 1000) ok = 0;
        else drawn += values[n - 1] + times[n - 1];
      }
      benchmark::DoNotOptimize(drawn);
      auto t1 = std::chrono::steady_clock::now();
      if (!ok || flexitune_series(1, nullptr, 0) < 1000) {
        state.SkipWithError("a re-run failed");
        break;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  send("SPECIAL>STOPSIM");
  if (!ms.empty()) report(state, ms);
}

void BM_FlexituneMoveWritingTheRunFile(benchmark::State& state) { moves(state, true); }
void BM_FlexituneMoveWithoutRunFile(benchmark::State& state) { moves(state, false); }

BENCHMARK(BM_FlexituneMoveWritingTheRunFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexituneMoveWithoutRunFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
