// The benchmarks' models: built from text with the test model builder and
// compiled, or 0 with the benchmark marked skipped.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/foundation/model_db.h"
#include "tests/support/model_builder/model_builder.h"

inline model_db build_compiled_bench_model(benchmark::State& state, const std::string& text, const char* name) {
  std::vector<model_builder::build_error> problems;
  model_builder::build_options options;
  options.compile = true;
  model_db model = model_builder::build_model_from_text(text, name, &problems, nullptr, options);
  if (model && model_byte_of(model, MDB_BYTE_COMPILED) == 1) return model;
  if (model) model_free(model);
  state.SkipWithError("the model did not build");
  return 0;
}
