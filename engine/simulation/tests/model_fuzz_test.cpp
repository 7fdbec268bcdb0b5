// Random well-formed models (tests/support/model_builder/model_fuzz.h) taken
// the whole way a host takes them: built, written as a model file, loaded
// and run. Whatever a model computes, the engine reports it and goes on; it
// never crashes. A handful of fixed seeds run here; by hand, more:
//
//   DELVO_FUZZ_SEED=1000 DELVO_FUZZ_COUNT=500 engine_simulation_tests --gtest_filter='ModelFuzz*'
//
// (best in the sanitizer build), which prints how the models fared and the
// text of each model the builder or the compile pass refused.
#include <cstdlib>

#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/model_builder/model_fuzz.h"

namespace {

uint64_t environment_number(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

class ModelFuzz : public CommandTest {
 protected:
  struct tally {
    int refused = 0;  // the builder or the compile pass refused the text
    int ran = 0;      // the run ended
    int failed = 0;   // the run stopped with an error
  };

  // Builds, writes, loads and runs one model. False when it could not be
  // built or compiled.
  bool run_one(uint64_t seed, tally* counts) {
    const std::string text = model_builder::random_model_text(seed);
    std::string path;
    std::string error;
    if (!write_random_model(seed, &path, &error)) {
      ++counts->refused;
      std::printf("seed %llu refused: %s\n%s\n", static_cast<unsigned long long>(seed), error.c_str(), text.c_str());
      return false;
    }
    clear_shown_messages();
    if (load(path) != 1) {
      ++counts->refused;
      std::printf("seed %llu: the written model did not load\n%s\n", static_cast<unsigned long long>(seed),
                  text.c_str());
      return false;
    }
    if (run_command_text(("SIMULATE>RUNNAME|" + dir.file("fuzz") + "&MENU>RUN").c_str()) == 1)
      ++counts->ran;
    else
      ++counts->failed;
    run_phase = 0;
    close_unkept_runs(1);
    clear_displayed_runs();
    discard_current_model();
    return true;
  }
};

TEST_F(ModelFuzz, RandomModelsBuildAndRunWithoutCrashing) {
  uint64_t first = environment_number("DELVO_FUZZ_SEED", 1);
  uint64_t count = environment_number("DELVO_FUZZ_COUNT", 12);
  bool by_hand = std::getenv("DELVO_FUZZ_COUNT") != nullptr;
  tally counts;
  for (uint64_t seed = first; seed < first + count; ++seed) {
    // By hand, the seed comes first, so that a crash names its model.
    if (by_hand) {
      std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
      std::fflush(stdout);
    }
    bool built = run_one(seed, &counts);
    // The generator writes only models the builder and the compile pass take.
    if (!by_hand) {
      EXPECT_TRUE(built) << "seed " << seed;
    }
  }
  std::printf("models %llu: refused %d, ran %d, stopped with an error %d\n", static_cast<unsigned long long>(count),
              counts.refused, counts.ran, counts.failed);
}

}  // namespace
