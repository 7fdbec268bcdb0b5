// Scratch memory: chunks, the request of its own at the head of the chain,
// the hold counter and the text conversions.
#include <cstring>

#include "engine/foundation/tests/memory_test_util.h"

namespace {

using ScratchTest = MemoryTest;

TEST_F(ScratchTest, ReleaseWhileNestedKeepsEveryChunk) {
  engine_call_nesting = 1;
  auto* kept = static_cast<char*>(scratch_alloc(100));
  strcpy(kept, "still here");
  scratch_alloc(3000);
  scratch_release_all();
  EXPECT_EQ(scratch_chunk_count(), 2);
  EXPECT_STREQ(kept, "still here");
  EXPECT_EQ(engine_call_nesting, 1);

  engine_call_nesting = 0;
  scratch_release_all();
  EXPECT_EQ(scratch_chunk_count(), 0);
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(ScratchTest, ReleaseMarksTheCounterAndTheNextAllocationGivesItBack) {
  scratch_alloc(10);
  scratch_release_all();
  EXPECT_EQ(engine_call_nesting, -10000);
  scratch_release_all();  // nothing allocated since: nothing to do
  EXPECT_EQ(engine_call_nesting, -10000);
  scratch_alloc(10);
  EXPECT_EQ(engine_call_nesting, 0);
}

TEST_F(ScratchTest, LargeRequestTakesAChunkOfItsOwnWhileSmallOnesFillTheChunks) {
  auto* first = static_cast<char*>(scratch_alloc(100));
  auto* large = static_cast<char*>(scratch_alloc(5000));
  auto* second = static_cast<char*>(scratch_alloc(100));
  EXPECT_EQ(scratch_chunk_count(), 2);
  // The small requests share the first 2000-byte chunk, one after the other.
  EXPECT_EQ(second - first, 104);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(large[i], 0);

  // Filling the rest of the chunk needs exactly one more small chunk.
  for (int i = 0; i < 20; ++i) scratch_alloc(96);
  EXPECT_EQ(scratch_chunk_count(), 3);
  scratch_release_all();
  EXPECT_EQ(scratch_chunk_count(), 0);
}

TEST_F(ScratchTest, LargeRequestFirstStillLeavesSmallOnesTogether) {
  scratch_alloc(5000);
  auto* a = static_cast<char*>(scratch_alloc(40));
  auto* b = static_cast<char*>(scratch_alloc(40));
  EXPECT_EQ(scratch_chunk_count(), 2);
  EXPECT_EQ(b - a, 40);
}

TEST_F(ScratchTest, MemoryIsZeroedAndAligned) {
  for (size_t size : {1u, 3u, 7u, 12u, 33u}) {
    auto* p = static_cast<unsigned char*>(scratch_alloc(size));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0);
    memset(p, 0xFF, size);
  }
}

TEST_F(ScratchTest, TextCopiesAndConversions) {
  EXPECT_STREQ(scratch_strdup("abc"), "abc");
  EXPECT_STREQ(scratch_strdup(nullptr), "");
  EXPECT_EQ(scratch_utf8_to_wide(nullptr), nullptr);
  EXPECT_EQ(scratch_wide_to_utf8(nullptr), nullptr);

  const char* text = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80";
  char16_t* wide = scratch_utf8_to_wide(text);
  EXPECT_EQ(std::u16string(wide), u"Grüß € \U0001F600");
  EXPECT_STREQ(scratch_wide_to_utf8(wide), text);
  // Ill-formed input becomes replacement characters, within the reserve.
  EXPECT_EQ(std::u16string(scratch_utf8_to_wide("a\xFF")), u"a\uFFFD");
  const char16_t lone[] = {0xD800, 'x', 0};
  EXPECT_STREQ(scratch_wide_to_utf8(lone), "\xEF\xBF\xBDx");
}

TEST_F(ScratchTest, FailedChunkIsFatal) {
  mem_failure_hook = fail_every_allocation;
  EXPECT_EQ(fatal_level([] { scratch_alloc(16); }), LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, message_text(204)));
  EXPECT_EQ(scratch_chunk_count(), 0);
}

}  // namespace
