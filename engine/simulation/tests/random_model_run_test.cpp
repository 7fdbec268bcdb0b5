// Random well-formed models (levels, auxiliaries, sampled values, subscripts,
// macros that hold levels, call each other and have two outputs, control
// variables that may depend on Time) built, compiled and run: whatever the
// model, the engine answers with a run or with its messages, and never
// crashes. The models come from a fixed seed, which a failure prints.
// DELVO_RANDOM_MODEL_SEED=N draws the models of seed N (a failure's seed
// replays its models); run by hand with --gtest_random_seed=N,
// --gtest_shuffle and --gtest_repeat=M, each repetition draws the models of
// its own seed from N, which is how the sanitizer build is soaked.
#include <cstdint>
#include <cstdlib>
#include <random>

#include "engine/simulation/tests/sim_test_support.h"

namespace {

constexpr const char* MACROS[] = {
    ":MACRO: DOUBLE(x)\nDOUBLE = 2 * x ~~|\n:END OF MACRO:\n",
    ":MACRO: ACCUM(in)\nACCUM = INTEG(in, 0) ~~|\n:END OF MACRO:\n",
    ":MACRO: SPLIT(in : rest)\nSPLIT = in * 0.25 ~~|\nrest = in - SPLIT ~~|\n:END OF MACRO:\n",
    ":MACRO: QUAD(x)\nQUAD = DOUBLE(DOUBLE(x)) + ACCUM(x) ~~|\n:END OF MACRO:\n",
};

class model_generator {
 public:
  explicit model_generator(uint32_t seed) : random_(seed) {}

  std::string model() {
    count_ = 3 + pick(8);
    shapes_.assign(size_t(count_), 0);
    for (int& shape : shapes_) shape = pick(3);  // 0 scalar, 1 [r], 2 [r, s]
    outputs_ = 0;
    std::string text = "r : r1, r2, r3 ~~|\ns : s1, s2 ~~|\n";
    // Macros before or after their use.
    bool macros_first = pick(2) == 0;
    std::string macros;
    for (const char* m : MACROS) macros += m;
    if (macros_first) text += macros;
    for (int i = 0; i < count_; ++i) text += equation(i);
    if (!macros_first) text += macros;
    const char* initial[] = {"0", "0", "0", "0", "Time", "IF THEN ELSE(Time < 3, 0, 0.2)"};
    text += "FINAL TIME = " + std::to_string(2 + pick(4)) + " ~~|\n";
    text += std::string("INITIAL TIME = ") + initial[pick(6)] + " ~~|\n";
    text += "SAVEPER = TIME STEP ~~|\nTIME STEP = " + std::string(pick(2) ? "1" : "0.5") + " ~~|\n";
    return text;
  }

 private:
  int pick(int n) { return int(random_() % uint32_t(n)); }
  static const char* subscripts(int shape) { return shape == 0 ? "" : shape == 1 ? "[r]" : "[r, s]"; }

  std::string equation(int i) {
    std::string left = "v" + std::to_string(i) + subscripts(shapes_[size_t(i)]);
    current_ = shapes_[size_t(i)];
    switch (pick(6)) {
      case 0:
        return left + " = INTEG(" + expression(2) + ", " + expression(1) + ") ~~|\n";
      case 1:
        return left + " = SAMPLE IF TRUE(Time > " + std::to_string(pick(4)) + ", " + expression(2) + ", " +
               expression(1) + ") ~~|\n";
      case 2:
        return left + " = " + std::to_string(pick(9)) + " ~~|\n";
      default:
        return left + " = " + expression(3) + " ~~|\n";
    }
  }

  // A reference to vN that fits the equation being written.
  std::string reference() {
    int v = pick(count_);
    std::string name = "v" + std::to_string(v);
    int shape = shapes_[size_t(v)];
    if (shape == 0) return name;
    if (shape <= current_) return name + subscripts(shape);
    if (shape == 1) return pick(2) ? "SUM(" + name + "[r!])" : name + "[r2]";
    return current_ == 1 ? "SUM(" + name + "[r, s!])" : name + "[r1, s2]";
  }

  std::string expression(int depth) {
    int choice = depth <= 0 ? pick(3) : pick(12);
    switch (choice) {
      case 0: return std::to_string(pick(5));
      case 1: return "Time";
      case 2: return reference();
      case 3: return "(" + expression(depth - 1) + " + " + expression(depth - 1) + ")";
      case 4: return expression(depth - 1) + " * " + expression(depth - 1);
      case 5: return expression(depth - 1) + " / (1 + ABS(" + expression(depth - 1) + "))";
      case 6: return "IF THEN ELSE(" + expression(depth - 1) + " > 2, " + expression(depth - 1) + ", 1)";
      case 7: return "DOUBLE(" + expression(depth - 1) + ")";
      case 8: return "ACCUM(" + expression(depth - 1) + ")";
      case 9: return "QUAD(" + expression(depth - 1) + ")";
      case 10:
        // The second output is a variable of its own, subscripted like the caller.
        return "SPLIT(" + expression(depth - 1) + " : out" + std::to_string(outputs_++) + subscripts(current_) + ")";
      default: return "MIN(" + expression(depth - 1) + ", " + reference() + ")";
    }
  }

  std::mt19937 random_;
  int count_ = 0;
  int current_ = 0;
  int outputs_ = 0;
  std::vector<int> shapes_;
};

// The models' seed: DELVO_RANDOM_MODEL_SEED when it is set, else the
// repetition's when GoogleTest was given a seed, else a fixed one (never
// GoogleTest's own, which it takes from the clock when given none). False
// when the variable is no number.
bool model_seed(uint32_t* seed) {
  if (const char* chosen = std::getenv("DELVO_RANDOM_MODEL_SEED")) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(chosen, &end, 10);
    *seed = uint32_t(value);
    return *chosen != '\0' && *end == '\0' && value <= UINT32_MAX;
  }
  *seed = GTEST_FLAG_GET(random_seed) != 0 ? uint32_t(::testing::UnitTest::GetInstance()->random_seed()) : 12;
  return true;
}

class RandomModelTest : public SimTest {};

TEST_F(RandomModelTest, EveryModelRunsOrIsRefused) {
  uint32_t seed = 0;
  ASSERT_TRUE(model_seed(&seed)) << "DELVO_RANDOM_MODEL_SEED is no seed: " << std::getenv("DELVO_RANDOM_MODEL_SEED");
  SCOPED_TRACE("the models of seed " + std::to_string(seed) + " (DELVO_RANDOM_MODEL_SEED=" + std::to_string(seed) +
               " draws them again)");
  model_generator generator(seed);
  int ran = 0;
  for (int k = 0; k < 60; ++k) {
    std::string text = generator.model();
    SCOPED_TRACE(text);
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text, "random.mdl", &problems, nullptr, options);
    ASSERT_NE(model, 0u) << (problems.empty() ? "" : problems[0].message);
    if (model_byte_of(model, MDB_BYTE_COMPILED) == 1) {
      current_model = model;
      model_parts_of(model)->run = run_options{};
      model_parts_of(model)->run.run_name = "base";
      if (run() == 1) ++ran;
      EXPECT_EQ(run_phase, 0);
      current_model = 0;
      reset_interp_state();
      delvo_test::forget_equation_state();
    }
    model_free(model);
    model = 0;
    clear_shown_messages();
  }
  // Most models are sound; a generator that only made refused models would
  // test nothing.
  EXPECT_GT(ran, 10);
}

}  // namespace
