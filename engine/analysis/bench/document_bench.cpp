// The Document tool over a generated model of many equations, written to a
// file in model order with numbering, units, ranges and comments; and in
// computation order. Reports the bytes written.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/analysis/document_output.h"
#include "engine/analysis/document_tool.h"
#include "engine/foundation/lang_file.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Times how long it takes to write a generated model's documentation to a file, in model order and
// in computation order. The language file is loaded once per process and the result kept, so both
// benchmarks share it and a failure is not retried. Each benchmark then builds its model outside
// the timed loop, and every pass opens the file, begins the document, writes the body and closes
// the file.
bool document_engine_ready() {
  static const bool ready = [] {
    static char folder[] = "/tmp/delvo-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    setenv("TREVIKERROR", folder, 1);
    return lang_file_load(0, nullptr) == 1;
  }();
  return ready;
}

// A chain of auxiliaries over stocks, in groups of a hundred.
std::string chain_model(int equations) {
  std::string text =
      "FINAL TIME = 10 ~ Month ~|\nINITIAL TIME = 0 ~ Month ~|\nSAVEPER = 1 ~ Month ~|\nTIME STEP = 1 ~ Month ~|\n";
  for (int i = 0; i < equations; ++i) {
    const std::string n = std::to_string(i);
    // Group headings fall at 0, 100, 200 and so on, so 10,000 equations give 100 sectors.
    if (i % 100 == 0) text += "***\n.Sector " + std::to_string(i / 100) + "\n***~ A sector. |\n";
    // Every tenth variable is a stock, whose starting value is the constant 1. This cuts the
    // chain: v1 to v9 each need the next variable, and v9 needs the stock v10, so the auxiliaries
    // must be computed in the reverse of their written order.
    if (i % 10 == 0)
      text += "v" + n + " = INTEG(v" + std::to_string(i + 1) + " * 0.1, 1) ~ Widget [0,?] ~ A stock. |\n";
    else
      text += "v" + n + " = v" + std::to_string(i + 1) + " + " + n + " ~ Widget ~ An auxiliary. |\n";
  }
  // Closes the chain, since the last equation above refers to this variable. The model thus has
  // one variable more than the count asked for, besides the four time settings.
  text += "v" + std::to_string(equations) + " = 1 ~ Widget ~|\n";
  return text;
}

void run_document(benchmark::State& state, uint8_t order) {
  if (!document_engine_ready()) {
    state.SkipWithError("the language file must be in the benchmark's folder");
    return;
  }
  std::vector<model_builder::build_error> errors;
  model_builder::build_options options;
  options.compile = true;
  model_db model = model_builder::build_model_from_text(chain_model(int(state.range(0))), "chain.mdl", &errors,
                                                        nullptr, options);
  if (!model) {
    state.SkipWithError("the model did not build");
    return;
  }
  document_request r;
  r.model = model;
  r.options = default_document_options();
  r.options.scope = DOCUMENT_SCOPE_MODEL;
  r.options.numbering = 1;
  r.options.order = order;
  const char* path = "/tmp/delvo-document-bench.txt";
  long bytes = 0;
  for (auto _ : state) {
    // Opening for writing empties the file, so each pass produces one whole document and not a
    // growing one.
    FILE* file = std::fopen(path, "w");
    begin_document(2 * 75 + 30, 75, 0, DOCUMENT_FILE, nullptr, file);
    write_document_body(r, true);
    // The position must be taken before the file is closed. It is the size of the last document,
    // not a sum over passes.
    bytes = std::ftell(file);
    std::fclose(file);
  }
  std::remove(path);
  state.counters["bytes"] = double(bytes);
  model_free(model);
}

void BM_DocumentModelOrder(benchmark::State& state) { run_document(state, DOCUMENT_ORDER_MODEL); }
void BM_DocumentComputationOrder(benchmark::State& state) { run_document(state, DOCUMENT_ORDER_COMPUTATION); }

}  // namespace

BENCHMARK(BM_DocumentModelOrder)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentComputationOrder)->Arg(10000)->Unit(benchmark::kMillisecond);
