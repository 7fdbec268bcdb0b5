// Single-value blocks: arithmetic, comparisons, conditionals and calls into
// the built-ins, each checked on hand-assembled code.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/tests/interp_asm.h"
#include "engine/foundation/memory.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/tests/na_constant.h"

namespace {

// Differs from NA, which the comparison cases expect to equal itself.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Runs `code` as the right side of the value in slot 4, with slot 1 = a and
// slot 2 = b; returns what the block stored.
float run_expression(const std::string& code, float a = 0, float b = 0) {
  // A fresh arena for each call keeps cells and code from carrying over between cases. Slots 1, 2
  // and 4 are words 17, 18 and 20, since VALUES is 16.
  test_arena arena;
  arena.value(1) = a;
  arena.value(2) = b;
  // Remains if the block runs but stores nothing, which tells that apart from the -9999 of a
  // refused block.
  arena.value(4) = -7777;
  uint32_t block = arena.add_verified({}, "TARGET 20; " + code);
  if (!block) return -9999;
  interpret_code_block(block);
  return arena.value(4);
}

struct expr_case {
  const char* code;
  float a, b;
  float expected;
};

void expect_cases(const std::vector<expr_case>& cases) {
  for (const expr_case& c : cases) {
    float got = run_expression(c.code, c.a, c.b);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << c.code << " a=" << c.a << " b=" << c.b;
    else
      EXPECT_FLOAT_EQ(got, c.expected) << c.code << " a=" << c.a << " b=" << c.b;
  }
}

// INT cuts toward zero and yields NA for 2.5e9 of either sign, beyond the 32-bit integer range.
// MODULO keeps the dividend's sign, and QUANTUM goes down to a multiple: 7.9 by 2 gives 3 * 2 = 6.
// In the last case 16777217 has no float of its own, so the sum becomes 16777216.
TEST(InterpExpressionTest, Arithmetic) {
  expect_cases({
      {"LOAD 17; LOAD 18; ADD", 3, 4, 7},
      {"LOAD 17; LOAD 18; SUB", 3, 4, -1},
      {"LOAD 17; LOAD 18; MUL", 3, 4, 12},
      {"LOAD 17; LOAD 18; DIV", 3, 4, 0.75f},
      {"LOAD 17; LOAD 18; RDIV", 4, 3, 0.75f},  // divisor pushed first
      {"LOAD 17; NEG", 3, 0, -3},
      {"LOAD 17; ABS", -3, 0, 3},
      {"LOAD 17; INT", -3.7f, 0, -3},
      {"LOAD 17; INT", 2.5e9f, 0, NA},
      {"LOAD 17; INT", -2.5e9f, 0, NA},
      {"LOAD 17; LOAD 18; MAX", 3, 4, 4},
      {"LOAD 17; LOAD 18; MIN", 3, 4, 3},
      {"LOAD 17; LOAD 18; MAX", 3, NaN, 3},  // unordered keeps a
      {"LOAD 17; LOAD 18; MIN", 3, NaN, 3},
      {"LOAD 17; LOAD 18; POW", 2, -3, 0.125f},
      {"LOAD 17; LOAD 18; POWER", 0, 0, 1},
      {"LOAD 17; LOAD 18; MODULO", -7, 3, -1},
      {"LOAD 17; LOAD 18; QUANTUM", 7.9f, 2, 6},
      {"LOAD 17; SQRT", 16, 0, 4},
      {"LOAD 17; EXP; LN", 2, 0, 2},
      {"LOAD 17; LOAD 18; LOG", 8, 2, 3},
      {"LOAD 17; SIN", 0, 0, 0},
      {"LOAD 17; COS", 0, 0, 1},
      {"LOAD 17; TANH", 0, 0, 0},
      // float arithmetic: the sum is rounded to float before the product
      {"LOAD 17; LOAD 18; ADD; CONST 3; MUL", 16777216, 1, 50331648},
  });
}

// With a NaN operand NE gives 1 and the other comparisons give 0. NOT takes 0.5 as true.
TEST(InterpExpressionTest, Comparisons) {
  expect_cases({
      {"LOAD 17; LOAD 18; EQ", NA, NA, 1},
      {"LOAD 17; LOAD 18; NE", NA, NA, 0},
      {"LOAD 17; LOAD 18; EQ", NaN, 1, 0},
      {"LOAD 17; LOAD 18; NE", NaN, 1, 1},
      {"LOAD 17; LOAD 18; LT", NaN, 1, 0},
      {"LOAD 17; LOAD 18; LE", NaN, 1, 0},
      {"LOAD 17; LOAD 18; GT", NaN, 1, 0},
      {"LOAD 17; LOAD 18; GE", NaN, 1, 0},
      {"LOAD 17; LOAD 18; LT", 1, 2, 1},
      {"LOAD 17; LOAD 18; LE", 2, 2, 1},
      {"LOAD 17; LOAD 18; GT", 2, 2, 0},
      {"LOAD 17; LOAD 18; GE", 2, 2, 1},
      {"LOAD 17; NOT", 0, 0, 1},
      {"LOAD 17; NOT", 0.5f, 0, 0},
  });
}

TEST(InterpExpressionTest, ConditionalsAndShortCuts) {
  // IF a THEN 1 ELSE 2, as generation lays it out: skip 4, then skip 2.
  const char* if_then_else = "LOAD 17; IF 4; CONST 1; JUMP 2; CONST 2";
  // a AND (b / 0 > 0): the right operand would be infinite, so evaluating it
  // shows in the result.
  const char* and_code = "LOAD 17; AND >end; LOAD 18; CONST 0; DIV; end:";
  // A nonzero left operand stays as the result; a zero one is dropped, so both paths reach end
  // with one value.
  const char* or_code = "LOAD 17; OR >end; LOAD 18; end:";
  // a / b, or 9 when b is near zero; a / b, or 0.
  const char* guard = "LOAD 18; DIV_GUARD >alt; LOAD 17; RDIV; JUMP >end; alt: CONST 9; end:";
  // The divisor goes first so that it can be tested before the dividend is loaded; RDIV then
  // divides the later value by the earlier.
  const char* or_zero = "LOAD 18; DIV_OR_ZERO >end; LOAD 17; RDIV; end:";
  // The guard goes by magnitude: 1e-7 and -1e-6 take the alternative, while 2e-6 divides and gives
  // 500000. IF counts NaN as true.
  expect_cases({
      {if_then_else, 1, 0, 1},
      {if_then_else, 0, 0, 2},
      {if_then_else, NaN, 0, 1},
      {and_code, 0, 5, 0},
      {and_code, 1, 5, INFINITY},
      {or_code, 2.5f, 5, 2.5f},  // not turned into 1
      {or_code, 0, 5, 5},
      {guard, 1, 1e-7f, 9},
      {guard, 1, -1e-6f, 9},
      {guard, 1, 2e-6f, 500000},
      {or_zero, 1, 1e-7f, 0},
      {or_zero, 1, 4, 0.25f},
  });
}

TEST(InterpExpressionTest, TimeBuiltinsReadTheClock) {
  // At time 3, RAMP gives 2 * (3 - 1) = 4 and TIME_BASE 10 + 2 * 3 = 16. Pulses start at 1 and
  // repeat every 2, so the second, from 3 to 3.5, is on.
  sim_set_clock(3, 0.25f);
  expect_cases({
      {"CONST 5; CONST 3; STEP", 0, 0, 5},  // met at the step time itself
      {"CONST 5; CONST 4; STEP", 0, 0, 0},
      {"CONST 2; CONST 1; CONST 3; RAMP", 0, 0, 4},
      {"CONST 10; CONST 2; TIME_BASE", 0, 0, 16},
      {"CONST 1; CONST 0.5; CONST 2; CONST 6; PULSE_TRAIN", 0, 0, 1},
  });
  // The clock outlives the arenas, so it is set back lest later tests find time 3.
  sim_set_clock(0, 1);
}

TEST(InterpExpressionTest, LookupCallsUseTheRecordOfTheElement) {
  handle_block values = hblock_create(0, 0, false);
  set_lookup_value_block(values);
  // 32 bytes hold eight floats, four x values and then four y values. The result serves as a float
  // index, hence first + 4 for the y values.
  uint32_t first = hblock_alloc(values, 32, false);
  const float points[8] = {0, 1, 3, 6, 0, 2, 2, 8};  // (0,0) (1,2) (3,2) (6,8)
  std::memcpy(reinterpret_cast<float*>(hblock_words(values)) + first, points, sizeof points);
  {
    test_arena arena;
    for (uint32_t n = 0; n < 2; ++n) {
      auto* lookup = reinterpret_cast<lookup_record*>(&arena.word(test_arena::LOOKUPS + n * LOOKUP_RECORD_WORDS));
      *lookup = lookup_record{};
      lookup->x_index = int32_t(first);
      lookup->y_index = int32_t(first + 4);
      lookup->point_count = 4;
      lookup_reset_cache(lookup);
    }
    // On this curve x = 4.5 gives 2 + 1.5 * 2 = 5, and the area from 0.5 to 2 is 0.75 + 2 = 2.75.
    // Inverting 3 gives 3 + 3 * (3 - 2) / 6 = 3.5. The slopes on either side of x = 1 are 2 and 0,
    // with mean 1.
    struct lookup_case {
      const char* code;
      float expected;
    } cases[] = {
        {"CONST 2; ADD_OFFSET 1; LOOKUP 0", 2},  // the offset selects record 1
        {"CONST 4.5; LOOKUP 1", 5},
        {"LOOKUP_REF 0; CONST 0.5; CONST 2; LOOKUP_AREA", 2.75f},
        {"LOOKUP_REF 0; CONST 0.5; LOOKUP_BACKWARD", 0},
        {"LOOKUP_REF 0; CONST 0.5; LOOKUP_FORWARD", 2},
        {"LOOKUP_REF 0; CONST 3; LOOKUP_INVERT", 3.5f},
        {"LOOKUP_REF 0; CONST 7; CONST -1; LOOKUP_SLOPE", NA},
        {"LOOKUP_REF 0; CONST 1; CONST 0; LOOKUP_SLOPE", 1},
    };
    for (const auto& c : cases) {
      uint32_t block = arena.add_verified({}, std::string("TARGET 20; ") + c.code);
      ASSERT_NE(block, 0u);
      interpret_code_block(block);
      EXPECT_FLOAT_EQ(arena.value(4), c.expected) << c.code;
    }
  }
  // Detached before it is destroyed, so that the lookup code is not left with the handle of a dead
  // block.
  set_lookup_value_block(0);
  hblock_destroy(values);
}

}  // namespace
