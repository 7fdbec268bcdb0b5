// The Units Check over a generated model of 10,000 equations: groups of a
// stock, its inflow and outflow and a mixed auxiliary (a minimum, a condition
// and a product), all consistent, so every equation is checked to the end.
// Reports equations per second and the most units values alive at once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/analysis/units_check.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

constexpr int GROUPS = 2500;  // four equations each

bool engine_ready() {
  static const bool ready = [] {
    static char folder[] = "/tmp/delvo-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    setenv("TREVIKERROR", folder, 1);
    return lang_file_load(0, nullptr) == 1;
  }();
  return ready;
}

std::string model_text() {
  std::string text =
      "FINAL TIME = 100 ~ Year ~|\nINITIAL TIME = 0 ~ Year ~|\nSAVEPER = TIME STEP ~ Year ~|\n"
      "TIME STEP = 1 ~ Year ~|\nRate = 0.1 ~ 1/Year ~|\nLife = 20 ~ Year ~|\nStart = 10 ~ Person ~|\n";
  for (int i = 0; i < GROUPS; ++i) {
    std::string n = std::to_string(i);
    text += "Stock " + n + " = INTEG(In " + n + " - Out " + n + ", Start) ~ Person ~|\n";
    text += "In " + n + " = Stock " + n + " * Rate ~ Person/Year ~|\n";
    text += "Out " + n + " = Stock " + n + " / Life ~ Person/Year ~|\n";
    text += "Mix " + n + " = MIN(In " + n + ", Out " + n + ") * 2 + IF THEN ELSE(Stock " + n + " > Start, In " + n +
            ", Out " + n + ") ~ Person/Year ~|\n";
  }
  return text;
}

void BM_UnitsCheck10000(benchmark::State& state) {
  if (!engine_ready()) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return;
  }
  std::vector<model_builder::build_error> errors;
  model_db model = model_builder::build_model_from_text(model_text(), "units_bench.mdl", &errors);
  if (!model) {
    state.SkipWithError("the model did not build");
    return;
  }
  int32_t messages = 0;
  units_scratch_high_water = 0;
  units_scratch_high_water_bytes = 0;
  for (auto _ : state) {
    run_with_error_recovery([&] { messages = units_check_model(model, nullptr); });
    clear_shown_messages();
  }
  if (messages) state.SkipWithError("the generated model has units problems");
  state.SetItemsProcessed(state.iterations() * GROUPS * 4);
  state.counters["peak_values"] = static_cast<double>(units_scratch_high_water);
  state.counters["peak_bytes"] = static_cast<double>(units_scratch_high_water_bytes);
  model_free(model);
}
BENCHMARK(BM_UnitsCheck10000)->Unit(benchmark::kMillisecond);

}  // namespace
