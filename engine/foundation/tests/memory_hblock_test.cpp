// Append blocks and master slots: header, growth, paging, truncation,
// cloning, adoption and the checks on the block.
#include <cstring>

#include "engine/foundation/tests/memory_test_util.h"

namespace {

using AppendBlockTest = MemoryTest;

// Sizes and steps go in as bytes, but the header keeps words. Capacity includes the five header
// words: 10 bytes round up to 3 words, which makes 8, and a step of 100 becomes 25. A size or step
// of 0 gives 500 words, and so does the paged step of 70000, whose 17500 words would exceed a
// page.
TEST_F(AppendBlockTest, NewBlockHeader) {
  const struct {
    uint32_t size, step;
    bool paged;
    uint32_t kind_word, capacity, step_words;
  } cases[] = {
      {0, 0, false, 0, 505, 500},
      {10, 100, false, 0, 8, 25},
      {400, 70000, true, 0x01000000u, 105, 500},
  };
  for (const auto& c : cases) {
    handle_block block = hblock_create(c.size, c.step, c.paged);
    const uint32_t* w = hblock_words(block);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], c.kind_word) << c.size;
    EXPECT_EQ(w[1], HBLOCK_CHECK);
    EXPECT_EQ(w[2], c.capacity) << c.size;
    // Word 3 is the next free index; the header fills words 0 to 4, so the first item lands at 5.
    EXPECT_EQ(w[3], 5u);
    EXPECT_EQ(w[4], c.step_words) << c.size;
    hblock_destroy(block);
  }
}

TEST_F(AppendBlockTest, ItemsAppendAndTheBlockGrowsBehindItsHandle) {
  handle_block block = hblock_create(8, 40, false);  // capacity 7 words, step 10
  // Five bytes take words 5 and 6 and fill the block exactly, so the next item, at 7, forces the
  // growth.
  EXPECT_EQ(hblock_alloc(block, 5, false), 5u);
  EXPECT_EQ(hblock_alloc(block, 4, false), 7u);
  // Fetched only after the allocations, since growth may move the words; the handle and the
  // indices stay good, addresses may not.
  const uint32_t* w = hblock_words(block);
  EXPECT_EQ(w[2], 10u + 1 + 7);  // step + words + used
  EXPECT_EQ(w[3], 8u);
  for (uint32_t i = w[3]; i < w[2]; ++i) EXPECT_EQ(w[i], 0u);

  uint32_t text = hblock_add_string(block, "thirty-one characters of text..");
  EXPECT_EQ(text, 8u);
  EXPECT_EQ(hblock_words(block)[3], 16u);
  // Copying a text of the block into the same block survives the move.
  uint32_t copy = hblock_add_string(block, hblock_at(block, text));
  // With its terminator the text takes 8 words, so a copy at 16 ends at 24, beyond the 18 words
  // held: the block must grow while the source still points into it.
  EXPECT_STREQ(hblock_at(block, copy), "thirty-one characters of text..");
  EXPECT_STREQ(hblock_at(block, text), "thirty-one characters of text..");
  hblock_destroy(block);
}

TEST_F(AppendBlockTest, PagedItemsNeverCrossAPageBoundary) {
  handle_block block = hblock_create(0, 0, true);
  // 65536 bytes are exactly one page, so that item fits only at a page start. One round asks for
  // 40083 words, more than two pages.
  const uint32_t sizes[] = {4000, 60000, 12, 65536, 3, 30000, 777};
  for (int round = 0; round < 12; ++round) {
    for (uint32_t size : sizes) {
      uint32_t index = hblock_alloc(block, size, true);
      // Bytes round up to whole words and `last` is inclusive, so for 3 bytes both ends are the
      // same word.
      uint32_t last = index + (size + 3) / 4 - 1;
      ASSERT_EQ(index / HBLOCK_PAGE_WORDS, last / HBLOCK_PAGE_WORDS) << index << " " << size;
      ASSERT_LE(last, hblock_words(block)[3]);
    }
  }
  EXPECT_GT(hblock_words(block)[3], 4 * HBLOCK_PAGE_WORDS);
  // An item larger than a page has no place in a paged block.
  EXPECT_EQ(fatal_level([&] { hblock_alloc(block, 4 * HBLOCK_PAGE_WORDS + 4, true); }), LEVEL_FATAL);
  hblock_destroy(block);
}

TEST_F(AppendBlockTest, TruncateZeroesBackToTheIndex) {
  handle_block block = hblock_create(100, 0, false);
  uint32_t first = hblock_add_string(block, "first");
  uint32_t second = hblock_add_string(block, "second");
  // Index 0 cuts nothing and reports the next free index: the text takes two words, 7 and 8, hence
  // 9.
  EXPECT_EQ(hblock_truncate(block, 0), second + 2);
  EXPECT_EQ(hblock_truncate(block, second), second);
  EXPECT_EQ(hblock_words(block)[second], 0u);
  EXPECT_STREQ(hblock_at(block, first), "first");
  EXPECT_EQ(hblock_alloc(block, 4, false), second);
  hblock_destroy(block);
}

TEST_F(AppendBlockTest, CloneCopiesEveryWordUnderANewHandle) {
  handle_block block = hblock_create(20, 0, false);
  uint32_t text = hblock_add_string(block, "copied");
  handle_block copy = hblock_clone(block);
  EXPECT_NE(copy, block);
  // The comparison runs over the whole capacity, so it takes in the header and the unused tail.
  EXPECT_EQ(memcmp(hblock_words(copy), hblock_words(block), 4 * hblock_words(block)[2]), 0);
  // The original goes first to show that the clone has words of its own.
  hblock_destroy(block);
  EXPECT_STREQ(hblock_at(copy, text), "copied");
  hblock_destroy(copy);
}

TEST_F(AppendBlockTest, FreedSlotIsReusedFirst) {
  handle_block blocks[60];
  for (auto& b : blocks) b = hblock_create(4, 0, false);
  hblock_destroy(blocks[55]);
  hblock_destroy(blocks[7]);
  EXPECT_EQ(hblock_words(blocks[7]), nullptr);
  // Slot 7, freed last, comes back first, and 55 follows before a new slot is opened. Blocks left
  // over here are released by the fixture.
  EXPECT_EQ(hblock_create(4, 0, false), blocks[7]);
  EXPECT_EQ(hblock_create(4, 0, false), blocks[55]);
}

TEST_F(AppendBlockTest, AdoptTakesOnlyASoundHeader) {
  handle_block block = hblock_create(16, 0, false);
  const uint32_t* w = hblock_words(block);
  auto* words = static_cast<uint32_t*>(mem_calloc(4 * w[2]));
  memcpy(words, w, 4 * w[2]);
  // Adoption takes the array over without copying it, so hblock_destroy later frees it. A refused
  // array stays with the caller, which is why the loop below frees each one itself.
  handle_block adopted = hblock_adopt(words);
  ASSERT_NE(adopted, 0u);
  EXPECT_EQ(hblock_words(adopted), words);

  const struct {
    const char* what;
    uint32_t word, value;
  } faults[] = {{"check value", 1, 0}, {"capacity beyond the array", 2, 1000}, {"used mark", 3, 4}};
  for (const auto& f : faults) {
    auto* bad = static_cast<uint32_t*>(mem_calloc(4 * w[2]));
    memcpy(bad, w, 4 * w[2]);
    bad[f.word] = f.value;
    EXPECT_EQ(hblock_adopt(bad), 0u) << f.what;
    mem_free(bad);
  }
  hblock_destroy(adopted);
  hblock_destroy(block);
}

TEST_F(AppendBlockTest, WrongBlocksAreInternalErrors) {
  handle_block items = cblock_create(0, 0, false);
  // Index 0 lies in the header and can't be an item, so it serves as the failure result. An
  // internal error is shown without being thrown.
  EXPECT_EQ(hblock_alloc(items, 4, false), 0u);
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, std::string("HBA3035") + message_text(201)));

  handle_block paged = hblock_create(0, 0, true);
  // shown_starting looks through everything recorded, so earlier messages must go before the next
  // check.
  clear_shown_messages();
  EXPECT_EQ(hblock_alloc(paged, 4, false), 5u);  // goes on with the block's own flag
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, "HBA3031"));

  clear_shown_messages();
  hblock_words(paged)[1] = 0;
  EXPECT_EQ(hblock_alloc(paged, 4, true), 0u);
  EXPECT_TRUE(shown_starting(LEVEL_PLAIN, "blk = 0x"));
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, format_text("HBA3033=%x", paged)));
}

TEST_F(AppendBlockTest, GrowthFailureIsFatal) {
  // Created before the hook is set; it has room for one word, so the 4000 bytes can't be served
  // without growing.
  handle_block block = hblock_create(4, 0, false);
  mem_failure_hook = fail_every_allocation;
  EXPECT_EQ(fatal_level([&] { hblock_alloc(block, 4000, false); }), LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, format_text(message_text(209), 4000u, block)));
  EXPECT_EQ(fatal_level([] { hblock_create(4, 0, false); }), LEVEL_FATAL);
}

}  // namespace
