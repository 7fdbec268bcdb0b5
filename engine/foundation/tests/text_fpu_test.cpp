// Floating-point fault watching (exceptions always masked) and the pair search.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "engine/foundation/fpu_control.h"
#include "engine/foundation/pair_search.h"

namespace {

// Checks fault watching with real divisions and overflows, and a binary search over number pairs.
// The operands are volatile so that the arithmetic happens at run time and sets the floating-point
// flags; a result worked out by the compiler might set none. Flags stay set until they are
// cleared, so each check looks at its own bit.
volatile double zero = 0.0;
volatile double huge_value = 1e308;

TEST(TextFpuTest, WatchedFaultsAreFlaggedWithoutAnySignal) {
  fpu_trap_errors();
  EXPECT_TRUE(fpu_errors_watched());
  EXPECT_EQ(fpu_faults_raised(), 0);
  volatile double r = 1.0 / zero;
  EXPECT_TRUE(std::isinf(r)) << "the program goes on with the IEEE result";
  EXPECT_TRUE(fpu_faults_raised() & FE_DIVBYZERO);
  r = huge_value * 10.0;
  EXPECT_TRUE(fpu_faults_raised() & FE_OVERFLOW);
  r = zero / zero;
  EXPECT_TRUE(fpu_faults_raised() & FE_INVALID);
  EXPECT_EQ(fegetexcept(), 0) << "exceptions stay masked";

  fpu_trap_errors();
  EXPECT_EQ(fpu_faults_raised(), 0) << "watching starts with clear flags";
  fpu_mask_all();
  r = 1.0 / zero;
  EXPECT_EQ(fpu_faults_raised(), 0) << "nothing is reported once the mask is back";
  EXPECT_FALSE(fpu_errors_watched());
}

TEST(TextFpuTest, ResetClearsFlagsAndRounding) {
  // Raises the overflow flag, and the next step changes the rounding, so that the reset has both
  // to undo.
  volatile double r = huge_value * 10.0;
  (void)r;
  std::fesetround(FE_UPWARD);
  fpu_reset();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(TextPairSearchTest, FindsTheSecondMember) {
  // The pairs rise by their second member, as the search needs. The key 10 occurs only as a first
  // member and is therefore not found.
  const int_pair pairs[] = {{10, 1}, {20, 3}, {30, 7}, {40, 9}};
  struct search_case {
    int32_t key;
    int index;
  } cases[] = {{1, 0}, {3, 1}, {7, 2}, {9, 3}, {0, -1}, {4, -1}, {10, -1}};
  for (const auto& c : cases) EXPECT_EQ(pair_binary_search(pairs, 4, c.key), c.index) << c.key;
  EXPECT_EQ(pair_binary_search(pairs, 0, 1), -1);
}

}  // namespace
