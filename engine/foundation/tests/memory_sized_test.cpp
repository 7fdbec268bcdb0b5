// Sized blocks: rounding, zeroing, resizing, cloning and fatal failures.
#include <cstring>

#include "engine/foundation/tests/memory_test_util.h"

namespace {

using SizedBlockTest = MemoryTest;

// Sizes round up to a multiple of 4, and the rounded size is the one kept: 5 bytes become 8. The
// zero check runs to the kept size, so the padding is covered as well.
TEST_F(SizedBlockTest, BlocksAreZeroedAndKeepTheirRoundedSize) {
  const struct {
    size_t asked;
    uint32_t kept;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {2000, 2000}, {2001, 2004}};
  for (const auto& c : cases) {
    auto* block = static_cast<unsigned char*>(mem_calloc(c.asked));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mem_block_size(block), c.kept) << c.asked;
    for (uint32_t i = 0; i < c.kept; ++i) ASSERT_EQ(block[i], 0) << c.asked;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    mem_free(block);
  }
}

TEST_F(SizedBlockTest, ReallocKeepsContentsAndZeroesTheGrownPart) {
  auto* block = static_cast<unsigned char*>(mem_calloc(8));
  // A nonzero fill tells the kept bytes apart from the zeroed growth.
  memset(block, 0xAB, 8);
  block = static_cast<unsigned char*>(mem_realloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mem_block_size(block), 4096u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0xAB);
  for (int i = 8; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
  // Resizing null acts as a fresh allocation, and freeing null is harmless.
  void* fresh = mem_realloc(nullptr, 12);
  EXPECT_EQ(mem_block_size(fresh), 12u);
  mem_free(fresh);
  mem_free(block);
  mem_free(nullptr);
}

TEST_F(SizedBlockTest, CloneCopiesARecordByItsOwnSizeWord) {
  // The first word gives the record's length in bytes and counts itself: four words, 16 bytes. The
  // record lies on the stack, so its length can come only from that word.
  uint32_t record[4] = {16, 1, 2, 3};
  auto* copy = static_cast<uint32_t*>(mem_clone_sized(record));
  EXPECT_EQ(memcmp(copy, record, sizeof record), 0);
  EXPECT_EQ(mem_block_size(copy), 16u);
  mem_free(copy);
  EXPECT_EQ(mem_clone_sized(nullptr), nullptr);
}

TEST_F(SizedBlockTest, TryAllocationFailsQuietly) {
  mem_failure_hook = fail_every_allocation;
  EXPECT_EQ(mem_alloc_try(100), nullptr);
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(SizedBlockTest, FailuresAreFatal) {
  // A request whose size cannot be kept in the 32-bit size word.
  EXPECT_EQ(fatal_level([] { mem_calloc(size_t{5} << 30); }), LEVEL_FATAL);
  // Five GiB cut to 32 bits would pass for 1 GiB. The hook is not set yet, so the size check alone
  // must stop the request, with a single message.
  EXPECT_EQ(shown_at(LEVEL_FATAL).size(), 1u);

  void* block = mem_calloc(16);
  mem_failure_hook = fail_every_allocation;
  EXPECT_EQ(fatal_level([] { mem_calloc(16); }), LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, format_text(message_text(202), 16u)));
  EXPECT_EQ(fatal_level([&] { mem_realloc(block, 64); }), LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, message_text(203)));
  mem_failure_hook = nullptr;
  mem_free(block);  // a failed resize leaves the block as it was
}

}  // namespace
