// Tick counts, Sleep, and the injectable clock.
#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "tests/support/platform_scope.h"

namespace {

using delvo_test::scoped_manual_clock;

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  scoped_manual_clock manual;
  EXPECT_EQ(GetTickCount64(), 0u);
  EXPECT_EQ(GetTickCount(), 0u);
  Sleep(250);  // no waiting: the clock moves
  EXPECT_EQ(GetTickCount64(), 250u);
  manual.clock().advance(1000);
  EXPECT_EQ(GetTickCount(), 1250u);
  Sleep(0);
  EXPECT_EQ(GetTickCount64(), 1250u);
}

TEST(Clock, GetTickCountWrapsAt32Bits) {
  scoped_manual_clock manual;
  manual.clock().now = 0xFFFFFFF0ull;
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  Sleep(0x15);
  EXPECT_EQ(GetTickCount64(), 0x100000005ull);
  EXPECT_EQ(GetTickCount(), 5u);  // wrapped, 49.7 days later
  // Elapsed time in DWORD arithmetic still comes out right across the wrap.
  EXPECT_EQ(static_cast<DWORD>(GetTickCount() - 0xFFFFFFF0u), 0x15u);
}

TEST(Clock, RealClockIsBackAfterTheScope) {
  {
    scoped_manual_clock manual;
    manual.clock().now = 5;
    EXPECT_EQ(GetTickCount64(), 5u);
  }
  uint64_t before = GetTickCount64();
  EXPECT_GT(before, 5u);  // milliseconds since boot
  Sleep(20);
  uint64_t after = GetTickCount64();
  EXPECT_GE(after - before, 19u);
  EXPECT_LT(after - before, 5000u);
}

}  // namespace
