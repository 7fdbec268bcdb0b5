// The benchmarks' models: built from text with the test model builder and
// compiled, or 0 with the benchmark marked skipped.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/run_store.h"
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

// Makes a folder of the benchmark's own under the temporary folder and has
// the engine write its error log there; its path.
inline std::string bench_folder(const char* name) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::filesystem::create_directories(path);
  setenv("TREVIKERROR", path.c_str(), 1);
  return path;
}

// `stocks` stocks in a ring, each fed from the one after it through a chain of
// `chain` auxiliaries scaled by one of the constants k0.. (`constants` of
// them, which the text does not define) and draining at 2 % a step.
inline std::string coupled_chains_text(int stocks, int chain, int constants) {
  std::string text;
  for (int i = 0; i < stocks; ++i) {
    const std::string s = "s" + std::to_string(i), a = "a" + std::to_string(i) + "x";
    text += s + " = INTEG(" + a + std::to_string(chain - 1) + " - 0.02 * " + s + ", 1) ~~|\n";
    for (int k = 0; k < chain; ++k) {
      const std::string from = k == 0 ? "s" + std::to_string((i + 1) % stocks) : a + std::to_string(k - 1);
      text += a + std::to_string(k) + " = k" + std::to_string(i % constants) + " * 0.01 * " + from + " ~~|\n";
    }
  }
  return text;
}

// The wide model of the run-file benchmarks: `count` auxiliaries v0.. equal to
// Time times 1 to 7, saved at every step from 0 to 1000. Built (the program
// ends when it does not build) and made the simulated model between two
// saving steps, its live values and save classes in `values` and `kinds`.
inline model_db start_wide_bench_run(int count, std::vector<float>& values, std::vector<uint8_t>& kinds) {
  lang_file_load(0, nullptr);
  std::string text = "FINAL TIME = 1000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";
  for (int i = 0; i < count; ++i) text += "v" + std::to_string(i) + " = Time * " + std::to_string(i % 7 + 1) + " ~~|\n";
  std::vector<model_builder::build_error> errors;
  model_builder::build_options options;
  options.compile = true;
  model_db model = model_builder::build_model_from_text(text, "bench.mdl", &errors, nullptr, options);
  if (!model) std::abort();
  values = model_parts_of(model)->values;
  kinds = model_parts_of(model)->slot_kinds;
  sim_model = model;
  sim_values = values.data();
  sim_save_class = kinds.data();
  sim_slot_count = static_cast<int32_t>(values.size());
  sim_level_count = static_cast<int32_t>(model_word_of(model, MDB_LEVEL_SLOTS));
  run_phase = 6;
  return model;
}

// Records `times` saving steps of the wide model into the run store, each
// value at its factor times the time.
inline void record_wide_bench_run(std::vector<float>& values, int times) {
  for (int t = 0; t < times; ++t) {
    values[0] = static_cast<float>(t);
    for (size_t s = 1; s < values.size(); ++s) values[s] = static_cast<float>(t) * static_cast<float>(s % 7 + 1);
    run_store_record();
  }
}
