// The loop search over a generated model of coupled stocks: a ring of
// stocks whose flows each use the stocks one and two places on either side,
// searched from the first stock with the dynamic filter, the order by
// length and the limits (the question answered yes). Reports the loops
// listed and the paths the search gathered.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/analysis/loops_tool.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

bool engine_ready() {
  static const bool ready = [] {
    static char folder[] = "/tmp/delvo-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    setenv("TREVIKERROR", folder, 1);
    return lang_file_load(0, nullptr) == 1;
  }();
  return ready;
}

std::string ring_model(int stocks) {
  std::string text =
      "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\nk = 0.01 ~~|\n";
  auto stock = [stocks](int i) { return "s" + std::to_string(((i % stocks) + stocks) % stocks); };
  for (int i = 0; i < stocks; ++i) {
    const std::string n = std::to_string(i);
    text += "s" + n + " = INTEG(f" + n + ", 1) ~~|\n";
    text += "f" + n + " = (" + stock(i - 2) + " + " + stock(i - 1) + " + " + stock(i + 1) + " + " + stock(i + 2) +
            ") * k ~~|\n";
  }
  return text;
}

void BM_LoopSearchCoupledStocks(benchmark::State& state) {
  if (!engine_ready()) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return;
  }
  std::vector<model_builder::build_error> errors;
  model_builder::build_options options;
  options.compile = true;
  model_db model = model_builder::build_model_from_text(ring_model(static_cast<int>(state.range(0))), "ring.mdl",
                                                        &errors, nullptr, options);
  if (!model) {
    state.SkipWithError("the ring model did not build");
    return;
  }
  engine_non_interactive = true;
  question_responder = [](const std::string&) { return 1; };
  const int32_t first = model_builder::find_variable(model, "s0");
  size_t listed = 0, gathered = 0;
  for (auto _ : state) {
    bool found = false;
    gathered = find_loops_through(model, first, &found).size();
    bool ok = false;
    listed = loops_to_list(model, first, &ok).size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["gathered"] = static_cast<double>(gathered);
  state.counters["listed"] = static_cast<double>(listed);
  question_responder = nullptr;
  model_free(model);
}
BENCHMARK(BM_LoopSearchCoupledStocks)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
