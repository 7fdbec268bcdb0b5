// The random instructions run by the interpreter: each passes its stack cells
// to its distribution in the order the code pushed them, with the model
// family, and the slot of the variable being computed names it in messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/tests/interp_asm.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"

namespace {


// Fixture that assembles short instruction sequences, runs them through the interpreter and reads
// back the computed cell. It also sets up one lookup with four points, its record in the arena and
// its coordinates in a separate handle block, so that the lookup instruction has a table to draw
// from.
class RandomFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
    bind_random_family();
    values_ = hblock_create(0, 0, false);
    // Lookup records hold indices, not pointers, so the block they index has to be made known
    // before a lookup is used.
    set_lookup_value_block(values_);
    uint32_t first = hblock_alloc(values_, 32, false);
    // The four x values come first and the four y values after them, which is why y_index below is
    // first + 4.
    const float points[8] = {0, 1, 3, 6, 0, 2, 2, 8};  // (0,0) (1,2) (3,2) (6,8)
    // The allocation is counted in words and a float fills one word, so the same index serves for
    // both.
    std::copy(points, points + 8, reinterpret_cast<float*>(hblock_words(values_)) + first);
    // Builds the record in place in the arena's lookup area, where LOOKUP_REF 0 finds it.
    auto* lookup = reinterpret_cast<lookup_record*>(&arena_.word(test_arena::LOOKUPS));
    *lookup = lookup_record{};
    lookup->x_index = int32_t(first);
    lookup->y_index = int32_t(first + 4);
    lookup->point_count = 4;
    // Done once the table is described, so that the first use works from the points and not from
    // zeroed cache fields.
    lookup_reset_cache(lookup);
  }
  void TearDown() override {
    reset_random_streams(0);
    random_links = random_links_t{};
    // The global reference is cleared before the block is destroyed, so it does not go on naming a
    // block that is gone.
    set_lookup_value_block(0);
    hblock_destroy(values_);
    reset_interp_state();
    lang_file_load(1, nullptr);
  }
  // Runs `code` for the cell of value slot 4 on fresh streams.
  float run(const std::string& code) {
    // Each run begins at the first number of its stream, which lets a direct call after another
    // reset be compared with it.
    reset_random_streams(0);
    // The TARGET prefix directs the result to the cell that value(4) reads, so the test strings
    // contain just the operands and the instruction.
    uint32_t block = arena_.add_verified({}, "TARGET 20; " + code);
    // A block that does not assemble or verify comes back as 0. The odd return value then makes
    // the caller's comparison fail, and nothing is run.
    if (!block) return -9999;
    interpret_code_block(block);
    return arena_.value(4);
  }
  // Gives the record that SetUp filled in, so a direct call and the instruction work on the same
  // table.
  lookup_record* lookup() { return reinterpret_cast<lookup_record*>(&arena_.word(test_arena::LOOKUPS)); }
  test_arena arena_;
  handle_block values_ = 0;
};

// Pairs each instruction with a direct call that has the same arguments. Neighbouring constants
// differ within a case, so an instruction that swapped two adjacent stack cells would pass other
// arguments than the direct call.
TEST_F(RandomFamilyTest, InstructionsPassTheirArgumentsInStackOrder) {
  struct family_case {
    const char* code;
    std::function<double()> direct;
  };
  // RANDOM_0_1 takes no operands and stands for the range 0 to 1 on the default stream, seed 0.
  // Fractions such as 0.25 and 2.5 are exact in single precision, so a trip through a float cell
  // would not change them.
  std::vector<family_case> cases = {
      {"RANDOM_0_1", [] { return random_uniform(RANDOM_MODEL, 0, 1, 0); }},
      {"CONST 2; CONST 5; CONST 3; RANDOM_UNIFORM", [] { return random_uniform(RANDOM_MODEL, 2, 5, 3); }},
      {"CONST -100; CONST 100; CONST 10; CONST 2; CONST 4; RANDOM_NORMAL",
       [] { return random_normal(RANDOM_MODEL, -100, 100, 10, 2, 4); }},
      {"CONST 0; CONST 100; CONST 1; CONST 3; CONST 4; RANDOM_EXPONENTIAL",
       [] { return random_exponential(RANDOM_MODEL, 0, 100, 1, 3, 4); }},
      {"CONST 0; CONST 100; CONST 2; CONST 1; CONST 3; CONST 4; RANDOM_WEIBULL",
       [] { return random_weibull(RANDOM_MODEL, 0, 100, 2, 1, 3, 4); }},
      {"CONST 0; CONST 100; CONST 2.5; CONST 1; CONST 3; CONST 4; RANDOM_GAMMA",
       [] { return random_gamma(RANDOM_MODEL, 0, 100, 2.5, 1, 3, 4); }},
      {"CONST 0; CONST 100; CONST 20; CONST 1; CONST 3; CONST 4; RANDOM_POISSON",
       [] { return random_poisson(RANDOM_MODEL, 0, 100, 20, 1, 3, 4); }},
      {"CONST 0; CONST 100; CONST 1; CONST 2; CONST 6; CONST 4; RANDOM_TRIANGULAR",
       [] { return random_triangular(RANDOM_MODEL, 0, 100, 1, 2, 6, 4); }},
      {"CONST 0; CONST 100; CONST 0.25; CONST 30; CONST 1; CONST 3; CONST 4; RANDOM_BINOMIAL",
       [] { return random_binomial(RANDOM_MODEL, 0, 100, 0.25, 30, 1, 3, 4); }},
      {"CONST 0; CONST 100; CONST 2; CONST 3; CONST 1; CONST 3; CONST 4; RANDOM_BETA",
       [] { return random_beta(RANDOM_MODEL, 0, 100, 2, 3, 1, 3, 4); }},
      {"CONST 0; CONST 100; CONST 0.25; CONST 3; CONST 1; CONST 3; CONST 4; RANDOM_NEG_BINOMIAL",
       [] { return random_negative_binomial(RANDOM_MODEL, 0, 100, 0.25, 3, 1, 3, 4); }},
  };
  for (auto& c : cases) {
    float got = run(c.code);
    // The run has advanced the stream, so without this reset the direct call would get later
    // numbers.
    reset_random_streams(0);
    // The cell is a float while the distribution answers in double precision, so the direct result
    // is rounded the same way before the two are compared.
    EXPECT_EQ(got, float(c.direct())) << c.code;
  }
  // Kept out of the table because the direct call needs the fixture's record. The lookup reference
  // is pushed first, below the bounds, matching its place as the first argument after the family.
  float got = run("LOOKUP_REF 0; CONST 0; CONST 100; CONST 1; CONST 3; CONST 4; RANDOM_LOOKUP");
  reset_random_streams(0);
  EXPECT_EQ(got, float(random_lookup(RANDOM_MODEL, lookup(), 0, 100, 1, 3, 4)));
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(RandomFamilyTest, MessagesNameTheVariableOfTheCell) {
  // Puts the slot number into the name, so the message shows which slot was passed on: slot 4, the
  // cell that run() computes.
  random_links.slot_name = [](int32_t slot) { return "slot " + std::to_string(slot); };
  sim_set_clock(7, 1);
  EXPECT_EQ(run("CONST 0; CONST 1; CONST 0; CONST 1; CONST 0; CONST -1; CONST 1; CONST 4; RANDOM_BETA"),
            na_value());
  // Has to be fatal, because the check below reads element 0. The count also shows that one failed
  // draw reports once.
  ASSERT_EQ(shown_messages().size(), 1u);
  std::string expected = format_text(message_text(MSG_RANDOM_INVALID), "RANDOM BETA", "slot 4", 7.0);
  // Matches the start of the message and allows more text after it.
  EXPECT_EQ(shown_messages()[0].text.rfind(expected, 0), 0u) << shown_messages()[0].text;
  // This fixture's TearDown leaves the clock alone, so the test puts it back itself.
  sim_set_clock(0, 0);
}

// The third call is compared because it depends on what the first two took. For the normal case
// these use up both deviates of one pair, so the third has to begin a new pair.
TEST_F(RandomFamilyTest, FixedSeedsGiveFixedDraws) {
  // Golden draws of the third call on stream 12345, so that any change to a
  // method or to the order in which it takes its numbers shows.
  struct golden_case {
    const char* what;
    std::function<double()> draw;
    double expected;
  };
  const double B = 1e30;
  // The parameters select different methods: Poisson 4 multiplies numbers while 50 is beyond the
  // limit of 12; binomial 10 counts trials; 40 trials with mean 0.96 wait for a product; 80 trials
  // with mean 48 use neither of these.
  std::vector<golden_case> cases = {
      {"normal", [=] { return random_normal(RANDOM_MODEL, -B, B, 0, 1, 12345); }, 0.97548977373276846},
      {"exponential", [=] { return random_exponential(RANDOM_MODEL, -B, B, 0, 1, 12345); }, 1.1650477494601574},
      {"weibull", [=] { return random_weibull(RANDOM_MODEL, -B, B, 1.5, 0, 1, 12345); }, 1.2264897344848773},
      {"gamma 0.5", [=] { return random_gamma(RANDOM_MODEL, -B, B, 0.5, 0, 1, 12345); }, 1.0757622301383039},
      {"gamma 3", [=] { return random_gamma(RANDOM_MODEL, -B, B, 3, 0, 1, 12345); }, 4.0100523210512904},
      {"poisson 4", [=] { return random_poisson(RANDOM_MODEL, -B, B, 4, 0, 1, 12345); }, 4},
      {"poisson 50", [=] { return random_poisson(RANDOM_MODEL, -B, B, 50, 0, 1, 12345); }, 44},
      {"triangular", [=] { return random_triangular(RANDOM_MODEL, -B, B, 0, 1, 4, 12345); }, 1.1264818112623929},
      {"binomial 10", [=] { return random_binomial(RANDOM_MODEL, -B, B, 0.3, 10, 0, 1, 12345); }, 5},
      {"binomial 40 waiting", [=] { return random_binomial(RANDOM_MODEL, -B, B, 0.024, 40, 0, 1, 12345); },
       0},
      {"binomial 80", [=] { return random_binomial(RANDOM_MODEL, -B, B, 0.6, 80, 0, 1, 12345); }, 50},
      {"beta 2 3", [=] { return random_beta(RANDOM_MODEL, -B, B, 2, 3, 0, 1, 12345); }, 0.20428603887557983},
      {"beta 0.5 0.4", [=] { return random_beta(RANDOM_MODEL, -B, B, 0.5, 0.4, 0, 1, 12345); }, 0.5019276742578217},
      {"negative binomial", [=] { return random_negative_binomial(RANDOM_MODEL, -B, B, 0.4, 2, 0, 1, 12345); },
       2},
  };
  for (auto& c : cases) {
    reset_random_streams(0);
    c.draw();
    c.draw();
    // The tolerance leaves room for last-digit differences between math libraries, yet for the
    // whole-number distributions it still demands the exact count.
    EXPECT_NEAR(c.draw(), c.expected, 1e-9) << c.what;
  }
}

}  // namespace
