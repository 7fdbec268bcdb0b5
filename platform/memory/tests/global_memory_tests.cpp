// Global memory blocks: ids, locks, resizing and stale ids.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/memory.h"

namespace {

TEST(GlobalMemory, BlocksAreLockedByCountAndKeepTheirContentsWhenResized) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_LE(reinterpret_cast<uintptr_t>(h), 0xFFFFFFFFu);  // a 32-bit id
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  std::memcpy(p, "0123456789abcdef", 16);
  EXPECT_EQ(GlobalLock(h), p);  // a locked block never moves
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);

  // Locked: growing in place is refused unless the block may move.
  EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr);
  EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);
  EXPECT_EQ(GlobalSize(h), 8u);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_TRUE(GlobalUnlock(h));
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 4096u);
  auto* q = static_cast<uint8_t*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(q, "01234567", 8), 0);
  EXPECT_EQ(q[8], 0);
  EXPECT_EQ(q[4095], 0);
  GlobalUnlock(h);

  EXPECT_EQ(GlobalFree(h), nullptr);
  // The id is stale now, also after its slot is reused.
  HGLOBAL again = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_NE(GlobalLock(again), nullptr);  // even 0 bytes have an address
  EXPECT_EQ(GlobalSize(again), 0u);
  GlobalUnlock(again);
  EXPECT_EQ(GlobalFree(again), nullptr);
}

TEST(GlobalMemory, ImpossibleSizeFailsCleanly) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX / 2), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_EQ(GlobalReAlloc(h, SIZE_MAX / 2, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(h), 4u);
  GlobalFree(h);
}

}  // namespace
