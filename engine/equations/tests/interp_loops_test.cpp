// Element loops, exception masks, vector blocks, NA-aware loads, loop entries
// and simultaneous sets on hand-assembled blocks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "engine/equations/interpreter.h"
#include "engine/equations/tests/interp_asm.h"
#include "engine/equations/tests/na_constant.h"

namespace {


class InterpLoopsTest : public ::testing::Test {
 protected:
  test_arena arena;
  uint32_t ids = arena.add_data({0, 1, 2, 3});  // the identity element map
  std::string id = std::to_string(ids);

  float run(const std::string& code, const std::vector<uint32_t>& counts = {}) {
    arena.value(4) = -7777;
    uint32_t block = arena.add_verified(counts, code);
    if (!block) return -9999;
    interpret_code_block(block);
    return arena.value(4);
  }
};

TEST_F(InterpLoopsTest, ElementsRunInOdometerOrder) {
  // Each element adds 1 to the element computed before it (cell 25 = 0), so
  // the six cells read 1..6 only in the order (0,0), (0,1), (0,2), (1,0), ...
  std::string at = "INDEX 0 " + id + " 3; INDEX 1 " + id + " 1; ";
  run(at + "TARGET 26; " + at + "LOAD 25; CONST 1; ADD", {2, 3});
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(arena.value(10 + k), float(k + 1)) << k;
}

TEST_F(InterpLoopsTest, ExceptionMaskSkipsElements) {
  uint32_t mask = arena.add_data({0x00000100u});  // bytes 0, 1, 0, 0
  for (uint32_t k = 0; k < 3; ++k) arena.value(14 + k) = -1;
  run("INDEX 0 " + id + " 1; EXCEPT " + std::to_string(mask) + "; TARGET 30; CONST 5", {3});
  EXPECT_EQ(arena.value(14), 5);
  EXPECT_EQ(arena.value(15), -1);
  EXPECT_EQ(arena.value(16), 5);
}

TEST_F(InterpLoopsTest, VectorAggregates) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  struct vector_case {
    const char* what;
    uint32_t kind;
    float v[3];
    float expected;
  } cases[] = {
      {"sum", VK_SUM, {3, 1, 2}, 6},
      {"product", VK_PRODUCT, {3, 1, 2}, 6},
      {"minimum", VK_MIN, {3, 1, 2}, 1},
      {"maximum", VK_MAX, {3, 1, 2}, 3},
      {"maximum of NaNs", VK_MAX, {NaN, NaN, NaN}, -FLT_MAX},
  };
  for (const auto& c : cases) {
    for (uint32_t k = 0; k < 3; ++k) arena.value(24 + k) = c.v[k];
    std::string code = "TARGET 20; VECTOR " + std::to_string(c.kind) + " 3 1 3 VINDEX 0 " + id +
                       " 1; LOAD 40; END; LOAD 99";
    EXPECT_EQ(run(code), c.expected) << c.what;
  }
  EXPECT_EQ(run("TARGET 20; VECTOR 0 0 0 CONST 7 END; LOAD 96"), 7) << "no range: one pass";
}

TEST_F(InterpLoopsTest, Selections) {
  // VECTOR_SELECT(weight, value, missing 99, action, flags 0)
  auto select = [&](const char* action) {
    return std::string("TARGET 20; VECTOR 4 1 1 3 CONST 99; CONST ") + action +
           "; CONST 0; SELECT >done; VINDEX 0 " + id + " 1; LOAD 44; SELECT_TEST; VINDEX 0 " + id +
           " 1; LOAD 40; done: END; LOAD 97";
  };
  float values[3] = {2, 5, 4};
  for (uint32_t k = 0; k < 3; ++k) arena.value(24 + k) = values[k];
  arena.value(28) = 1;
  arena.value(29) = 0;
  arena.value(30) = 1;
  EXPECT_EQ(run(select("4")), 3) << "mean of the selected";
  EXPECT_EQ(run(select("0")), 6) << "sum";
  EXPECT_EQ(run(select("2")), 2) << "minimum";
  arena.value(28) = arena.value(30) = 0;
  EXPECT_EQ(run(select("4")), 99) << "nothing selected gives the missing value";
}

TEST_F(InterpLoopsTest, NaAwareLoads) {
  save_list_kept = true;
  arena.value(1) = NA;
  arena.value(2) = 5;
  // The NA load takes the fallback; another reference found a value.
  EXPECT_EQ(run("TARGET_NA 20; CONST 7; FALLBACK; LOAD_NA 17; LOAD_NA 18; ADD; NA_IF_NONE"), 12);
  // The fallback stands in, but no reference found a value of its own.
  EXPECT_EQ(run("TARGET_NA 20; CONST 7; FALLBACK; LOAD_NA 17; NA_IF_NONE"), NA);
  // No fallback: the element is NA and the rest of its code does not run.
  EXPECT_EQ(run("TARGET_NA 20; LOAD_NA 17; CONST 0; MUL; CONST 5; ADD; NA_IF_NONE"), NA);
  // A vector body meeting NA without a fallback makes the whole result NA.
  EXPECT_EQ(run("TARGET_NA 20; VECTOR 0 2 0 VLOAD_NA 17 END; LOAD 98"), NA);
  save_list_kept = false;
  // Without a save list every load counts as a value and NA stays as loaded.
  EXPECT_EQ(run("TARGET_NA 20; LOAD_NA 17; CONST 0; MUL; CONST 5; ADD; NA_IF_NONE"), 5);
}

TEST_F(InterpLoopsTest, LoopEntryRunsOneElementOfAnotherBlock) {
  for (uint32_t k = 0; k < 3; ++k) arena.value(14 + k) = -1;
  uint32_t target = arena.add_verified({3}, "INDEX 0 " + id + " 1; TARGET 30; INDEX 0 " + id +
                                                " 1; OFFSET; CONST 10; ADD");
  ASSERT_NE(target, 0u);
  uint32_t entry = arena.add_verified({}, "LOOP_ENTRY 2 0 0 0 0 0 0 0 " + std::to_string(target + 1));
  ASSERT_NE(entry, 0u);
  interpret_code_block(entry);
  EXPECT_EQ(arena.value(14), -1);
  EXPECT_EQ(arena.value(15), -1);
  EXPECT_EQ(arena.value(16), 12);
}

TEST_F(InterpLoopsTest, SimultaneousBlocksSettle) {
  // x = y / 2 + 1 and y = x / 2 settle at x = 4/3.
  uint32_t x = arena.add_verified({}, "TARGET 21; LOAD 22; CONST 0.5; MUL; CONST 1; ADD");
  uint32_t y = arena.add_verified({}, "TARGET 22; LOAD 21; CONST 0.5; MUL");
  uint32_t list = arena.add_data({x, y, 0});
  uint32_t set = arena.add_verified({}, "SIMULTANEOUS " + std::to_string(list));
  ASSERT_NE(set, 0u);
  interpret_code_block(set);
  EXPECT_NEAR(arena.value(5), 4.0 / 3.0, 0.002);
  EXPECT_NEAR(arena.value(6), 2.0 / 3.0, 0.002);
}

TEST_F(InterpLoopsTest, CurrentLoopListIsSetOnlyInsideTheBlock) {
  EXPECT_EQ(trevik_execute_curloop(), 0);
  uint32_t x = arena.add_verified({}, "TARGET 21; LOAD 21; CONST 1; ADD");
  uint32_t record = arena.add_data({x, x, 0});
  uint32_t outer = arena.add_verified({}, "CURLOOP " + std::to_string(record));
  interpret_code_block(outer);
  EXPECT_EQ(arena.value(5), 1);
  EXPECT_EQ(current_loop_list, 0u);
}

}  // namespace
