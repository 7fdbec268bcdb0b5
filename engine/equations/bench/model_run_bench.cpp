// Whole generated models through the engine's own pipeline: model text, the
// model builder, the compile pass, code generation and ordering, then one
// pass of the auxiliary list through the interpreter. Building, compiling and
// generating happen once, outside the timed loop; BM_PrepareModel times that
// set-up on its own. Reports element evaluations per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/equations/bench/model_texts.h"
#include "engine/equations/builtin_lookup.h"
#include "engine/equations/codegen.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/ordering.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_loops.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/equation_state.h"

namespace {

const char* const CONTROL_TEXT =
    "FINAL TIME = 100 ~ Month ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n";

// The language file and a folder for the error log, once per process.
bool engine_ready() {
  static const bool ready = [] {
    static char folder[] = "/tmp/delvo-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    setenv("TREVIKERROR", folder, 1);
    return lang_file_load(0, nullptr) == 1;
  }();
  return ready;
}

std::string shown_errors() {
  std::string all;
  for (const shown_message& m : shown_messages())
    if (m.level > 0) all += m.text + "\n";
  return all;
}

// A model built, compiled and generated, with its arena made current.
struct prepared_model {
  model_db model = 0;
  code_pool pool;
  std::string error;

  explicit prepared_model(const delvo_bench::model_text& source) {
    if (!engine_ready()) {
      error = "the language file must be in the benchmark's folder";
      return;
    }
    clear_shown_messages();
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(CONTROL_TEXT + source.text, "bench.mdl", &problems, nullptr, options);
    if (!model) {
      error = "build: " + (problems.empty() ? std::string("failed") : problems[0].message);
      return;
    }
    if (model_byte_of(model, MDB_BYTE_COMPILED) != 1) {
      error = "compile: " + shown_errors();
      return;
    }
    if (generate_model_code(model, 0, pool) != 1) {
      error = "generation: " + shown_errors();
      return;
    }
    interp_arena = pool.view();
    pool.value_cell(0) = 3;  // Time
  }
  // Leaves the process-wide state as a fresh process has it, for the next
  // model of the same run.
  ~prepared_model() {
    reset_interp_state();
    interp_arena = run_arena{};
    delvo_test::forget_equation_state();
    if (model) model_free(model);
  }
  prepared_model(const prepared_model&) = delete;
  prepared_model& operator=(const prepared_model&) = delete;

  float cell(const std::string& name, uint32_t element = 0) {
    int32_t v = model_builder::find_variable(model, name);
    return v ? pool.value_cell(var_record(model, v)[VR_SLOT] + element) : NAN;
  }
};

// kind 0: `size` scalar auxiliaries; kind 1: subscripted auxiliaries of
// `size` elements each over rows x 100 columns; kind 2: the same over one
// range of `size` rows and a single column.
delvo_bench::model_text model_for(int kind, uint32_t size) {
  if (kind == 0) return delvo_bench::scalar_chain_model(size);
  return kind == 1 ? delvo_bench::subscripted_model(size / 100, 100) : delvo_bench::subscripted_model(size, 1);
}

void BM_AuxiliaryPass(benchmark::State& state) {
  const delvo_bench::model_text source = model_for(int(state.range(0)), uint32_t(state.range(1)));
  prepared_model run(source);
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  // One pass outside the loop: it must compute something, or the timing
  // would measure a list of refused blocks.
  exec_comp_aux();
  const float probe = run.cell(source.probe);
  if (!std::isfinite(probe) || probe == 0) {
    state.SkipWithError(("the auxiliary pass left " + source.probe + " = " + std::to_string(probe)).c_str());
    return;
  }
  for (auto _ : state) {
    exec_comp_aux();
    benchmark::ClobberMemory();
  }
  const double evaluations = double(state.iterations()) * double(source.evaluations);
  state.SetItemsProcessed(int64_t(evaluations));
  state.counters["evaluations/s"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
  state.counters["list_blocks"] = double(segment_lists[SEG_AUX].size());
}
BENCHMARK(BM_AuxiliaryPass)
    ->ArgNames({"kind", "size"})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({1, 100000})
    ->Args({2, 100000})
    ->Unit(benchmark::kMicrosecond);

// The set-up the pass benchmarks leave out: text to model, compile,
// generation and ordering, once per iteration.
void BM_PrepareModel(benchmark::State& state) {
  const delvo_bench::model_text source = model_for(int(state.range(0)), uint32_t(state.range(1)));
  for (auto _ : state) {
    prepared_model run(source);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
  }
}
BENCHMARK(BM_PrepareModel)
    ->ArgNames({"kind", "size"})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({0, 20000})
    ->Args({1, 100000})
    ->Args({2, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
