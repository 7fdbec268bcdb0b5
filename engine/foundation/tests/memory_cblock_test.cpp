// Item blocks: word layout, splitting, freeing and merging, growth across
// pages, page mode, string items and the refusals.
#include <cstring>
#include <utility>
#include <vector>

#include "engine/foundation/tests/memory_test_util.h"

namespace {

// Exercises the allocator that hands out items inside one block, addressed by word index. Word 2
// of a block is its length in words, word 5 the first free item, and the first word of a free item
// links to the next, up to an end marker of size 0 in the last word. The tests allocate, free and
// grow, then walk that list to see that it stays sorted, merged and within pages. Refusals are
// checked through the messages shown and the level that fatal_level returns.
struct free_item {
  uint32_t index;
  uint32_t size;
  bool operator==(const free_item&) const = default;
};

// Lets GoogleTest print free items readably when two lists differ.
std::ostream& operator<<(std::ostream& out, const free_item& item) {
  return out << "{" << item.index << ", " << item.size << "}";
}

class ItemBlockTest : public MemoryTest {
 protected:
  // The free list from word 5 to the end marker, which it includes.
  static std::vector<free_item> free_list(handle_block block) {
    // The pointer is valid only while the block doesn't grow or go away, so it is fetched anew for
    // each walk.
    const uint32_t* w = hblock_words(block);
    std::vector<free_item> list;
    for (uint32_t i = w[5]; i != 0; i = w[i]) {
      list.push_back({i, cblock_item_size(block, i)});
      // The test comes after the push, which is why the marker is part of the result. The limit of
      // w[2] entries ends the walk if damaged links form a loop.
      if (list.back().size == 0 || list.size() > w[2]) break;
    }
    return list;
  }
  // Checks what every item block must keep: a list sorted by index that ends
  // in the end marker in the last word, and no free item across a page.
  static void expect_sound_list(handle_block block) {
    const uint32_t* w = hblock_words(block);
    auto list = free_list(block);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), (free_item{w[2] - 1, 0}));
    // The marker is left out, because its size 0 would wrap around in expect_within_page. Strictly
    // rising indices also rule out an item listed twice.
    for (size_t k = 0; k + 1 < list.size(); ++k) {
      EXPECT_LT(list[k].index, list[k + 1].index);
      expect_within_page(list[k].index, list[k].size);
    }
  }
  static void expect_within_page(uint32_t index, uint32_t size) {
    // The size is in bytes and must not be 0. Item 483 with 80 bytes ends in word 483 + 79 / 4 =
    // 502.
    uint32_t last_word = index + (size - 1) / 4;
    EXPECT_EQ(index / HBLOCK_PAGE_WORDS, last_word / HBLOCK_PAGE_WORDS) << index << " " << size;
  }
};

TEST_F(ItemBlockTest, NewBlockLayout) {
  const struct {
    bool paged;
    uint32_t kind_word;
  } cases[] = {{false, 0x00430000u}, {true, 0x01480000u}};
  for (const auto& c : cases) {
    handle_block block = cblock_create(0, 0, c.paged);
    const uint32_t* w = hblock_words(block);
    EXPECT_EQ(w[0], c.kind_word);
    EXPECT_EQ(w[1], HBLOCK_CHECK);
    EXPECT_EQ(w[2], 505u);
    EXPECT_EQ(w[3], 505u);
    EXPECT_EQ(w[4], 500u);
    EXPECT_EQ(w[5], 7u);
    // The only free item starts at word 7, and its link leads to the marker at 504, the last of
    // the 505 words.
    EXPECT_EQ(w[7], 504u);
    EXPECT_EQ(free_list(block), (std::vector<free_item>{{7, (505 - 9) * 4}, {504, 0}}));
    hblock_destroy(block);
  }
}

TEST_F(ItemBlockTest, FirstFitSplitsOrTakesWhole) {
  const struct {
    uint32_t asked;
    uint32_t size;      // size of the new item
    // In the split cases the size is the request plus 2, rounded up to a number that leaves 2 when
    // divided by 4, and at least 6. So 5 gives 7, then 10, and the rest starts at 7 + (10 + 2) / 4
    // = 10.
    uint32_t rest_at;   // where the rest of the free item starts
  } cases[] = {
      {0, 6, 9}, {1, 6, 9}, {4, 6, 9}, {5, 10, 10}, {10, 14, 11}, {1970, 1974, 501},
      {1972, 1984, 504},  // less than 13 bytes to spare: taken whole
  };
  for (const auto& c : cases) {
    handle_block block = cblock_create(0, 0, false);
    // Word 8 skips the 4-byte link, and 1980 more bytes reach the end of the 1984-byte item. The
    // zero check below can then pass only if the allocation clears the memory.
    memset(hblock_at(block, 8), 0xEE, 1980);  // the free item's data after its link
    uint32_t index = cblock_alloc_item(block, c.asked, true, 0);
    ASSERT_EQ(index, 7u) << c.asked;
    EXPECT_EQ(cblock_item_size(block, index), c.size) << c.asked;
    for (uint32_t i = 0; i < c.size; ++i) ASSERT_EQ(hblock_at(block, index)[i], 0) << c.asked << " " << i;
    auto list = free_list(block);
    EXPECT_EQ(list.front().index, c.rest_at) << c.asked;
    // A rest at 504 means that the list holds just the marker, so there is no split to measure.
    if (c.rest_at != 504) {
      EXPECT_EQ(4 * index + c.size + 2, 4 * c.rest_at);  // split items end where the rest starts
      EXPECT_EQ(list.front().size, 1984 - c.size - 2) << c.asked;
    }
    expect_sound_list(block);
    hblock_destroy(block);
  }
}

TEST_F(ItemBlockTest, NeighboursMergeInEitherOrder) {
  for (bool lower_first : {true, false}) {
    handle_block block = cblock_create(0, 0, false);
    uint32_t a = cblock_alloc_item(block, 20, true, 0);
    uint32_t b = cblock_alloc_item(block, 30, true, 0);
    // A third item separates b from the free rest of the block, which would otherwise join the
    // merge.
    cblock_alloc_item(block, 40, true, 0);
    uint32_t size_a = cblock_item_size(block, a);
    uint32_t size_b = cblock_item_size(block, b);
    cblock_free_item(block, lower_first ? a : b);
    cblock_free_item(block, lower_first ? b : a);
    auto list = free_list(block);
    ASSERT_EQ(list.size(), 3u);
    // The 2 bytes between the items are gained by merging: 22 + 34 + 2 = 58.
    EXPECT_EQ(list[0], (free_item{a, size_a + size_b + 2})) << lower_first;
    expect_sound_list(block);
    hblock_destroy(block);
  }
}

TEST_F(ItemBlockTest, FreeingTheMiddleItemJoinsBothNeighboursIntoOne) {
  handle_block block = cblock_create(0, 0, false);
  uint32_t a = cblock_alloc_item(block, 20, true, 0);
  uint32_t b = cblock_alloc_item(block, 30, true, 0);
  uint32_t c = cblock_alloc_item(block, 40, true, 0);
  cblock_free_item(block, a);
  cblock_free_item(block, c);  // joins the free rest of the block
  cblock_free_item(block, b);
  // This is the free list of a new block again, so no bytes were lost on the way.
  EXPECT_EQ(free_list(block), (std::vector<free_item>{{7, 1984}, {504, 0}}));
  EXPECT_TRUE(shown_messages().empty());
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, DoubleFreeIsReportedOnceAndChangesNothing) {
  handle_block block = cblock_create(0, 0, false);
  cblock_alloc_item(block, 20, true, 0);
  uint32_t b = cblock_alloc_item(block, 30, true, 0);
  cblock_alloc_item(block, 40, true, 0);
  cblock_free_item(block, b);
  auto before = free_list(block);
  cblock_free_item(block, b);
  cblock_free_item(block, b);
  EXPECT_EQ(free_list(block), before);
  const std::string code = std::string("CBF2023") + message_text(201);
  // Two wrong frees follow the valid one, yet a single message is shown.
  ASSERT_EQ(shown_at(LEVEL_INTERNAL).size(), 1u);
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, code));
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, FreeingAnItemAlreadyMergedIsADoubleFree) {
  handle_block block = cblock_create(0, 0, false);
  uint32_t a = cblock_alloc_item(block, 20, true, 0);
  uint32_t b = cblock_alloc_item(block, 30, true, 0);
  cblock_alloc_item(block, 40, true, 0);
  cblock_free_item(block, a);
  cblock_free_item(block, b);  // merged into a
  auto before = free_list(block);
  // The index b is now inside the free item at a and no longer on the list itself, so finding it
  // takes more than comparing list entries.
  cblock_free_item(block, b);
  EXPECT_EQ(free_list(block), before);
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, "CBF2023"));
  cblock_free_item(block, 0);  // nothing
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, ReplaceString) {
  handle_block block = cblock_create(0, 0, false);
  uint32_t item = cblock_add_string(block, "a rather long text", 0);
  // This item takes the space right behind the first one, so the longer text below can't simply
  // extend in place.
  cblock_add_string(block, "neighbour", 0);

  uint32_t same = cblock_replace_string(block, item, "short", 0);
  EXPECT_EQ(same, item);
  EXPECT_STREQ(hblock_at(block, same), "short");
  // "short" and its zero fill bytes 0 to 5; byte 7 held the r of "rather".
  EXPECT_EQ(hblock_at(block, same)[7], 0);  // the old text's tail is cleared

  uint32_t moved = cblock_replace_string(block, same, "a text longer than the item was", 0);
  EXPECT_NE(moved, item);
  EXPECT_STREQ(hblock_at(block, moved), "a text longer than the item was");
  EXPECT_EQ(free_list(block).front().index, item);  // the old item was freed

  EXPECT_EQ(cblock_replace_string(block, moved, "", 0), 0u);
  EXPECT_EQ(cblock_replace_string(block, 0, nullptr, 0), 0u);
  // With item 0 there is nothing to replace, so the text is added as a new item. The last argument
  // asks for 4 spare bytes beyond the text.
  uint32_t fresh = cblock_replace_string(block, 0, "new", 4);
  EXPECT_NE(fresh, 0u);
  EXPECT_GT(cblock_item_size(block, fresh), 3u + 4u);
  EXPECT_EQ(cblock_add_string(block, "", 0), 0u);
  EXPECT_EQ(cblock_add_string(block, nullptr, 0), 0u);
  expect_sound_list(block);
  EXPECT_TRUE(shown_messages().empty());
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, NoItemCrossesAPageBoundary) {
  for (bool paged : {false, true}) {
    handle_block block = cblock_create(0, 0, paged);
    std::vector<uint32_t> items;
    // Large and small requests alternate so that some don't fit in what is left of a page. 65527
    // is the largest request accepted.
    const uint32_t sizes[] = {2000, 17, 65000, 300, 40000, 5, 65527, 1234};
    for (int round = 0; round < 6; ++round) {
      for (uint32_t size : sizes) {
        uint32_t index = cblock_alloc_item(block, size, true, 0);
        ASSERT_NE(index, 0u);
        ASSERT_GT(cblock_item_size(block, index), size);
        expect_within_page(index, cblock_item_size(block, index));
        items.push_back(index);
      }
    }
    EXPECT_GT(hblock_words(block)[2], 8 * HBLOCK_PAGE_WORDS);
    expect_sound_list(block);
    // Freeing merges within pages only.
    for (size_t k = 0; k < items.size(); k += 2) cblock_free_item(block, items[k]);
    expect_sound_list(block);
    for (size_t k = 1; k < items.size(); k += 2) cblock_free_item(block, items[k]);
    expect_sound_list(block);
    EXPECT_TRUE(shown_messages().empty());
    hblock_destroy(block);
  }
}

TEST_F(ItemBlockTest, LargeBlockIsLaidOutInPages) {
  handle_block block = cblock_create(3 * 4 * HBLOCK_PAGE_WORDS, 0, false);
  expect_sound_list(block);
  // The request alone fills three pages, and the block's own words push it into a fourth. A free
  // item can't cross a page, so each page needs one.
  EXPECT_EQ(free_list(block).size(), 4u + 1);  // one free item per page and the end marker
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, GrowthExtendsTheLastFreeItem) {
  handle_block block = cblock_create(0, 0, false);
  cblock_alloc_item(block, 1900, true, 0);  // leaves a free item of 80 bytes at 483
  // The 1900 bytes become an item of 1902, and 1984 - 1902 - 2 leaves 80 at word 7 + 1904 / 4 =
  // 483.
  EXPECT_EQ(free_list(block).front(), (free_item{483, 80}));
  uint32_t index = cblock_alloc_item(block, 200, true, 0);
  // 200 bytes don't fit in 80, but the new item still starts at 483, so the old free item was
  // extended rather than skipped.
  EXPECT_EQ(index, 483u);
  // The 50 is the request of 200 bytes in words; the block grows from 505 to 1057 words.
  EXPECT_EQ(hblock_words(block)[2], 505u + 500 + 50 + 2);
  expect_sound_list(block);
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, PageModeStopsAtTheEndOfThePage) {
  handle_block block = cblock_create(0, 0, false);
  uint32_t index;
  while ((index = cblock_alloc_item(block, 1000, false, 0)) != 0) expect_within_page(index, 1000);
  // With free growth off, the allocation returns 0 at the end of page 0 without showing a message.
  // Asking for page 1 afterwards lets the block grow past that end.
  EXPECT_LE(hblock_words(block)[2], HBLOCK_PAGE_WORDS - 1);
  EXPECT_TRUE(shown_messages().empty());
  index = cblock_alloc_item(block, 1000, false, 1);
  EXPECT_GE(index, HBLOCK_PAGE_WORDS);
  expect_sound_list(block);
  hblock_destroy(block);
}

TEST_F(ItemBlockTest, ArrayAllocationFillsBlocksThenPages) {
  // The handles start as 0, and the blocks are created as the allocation reaches them.
  handle_block blocks[2] = {0, 0};
  int32_t page = 0;
  int32_t in_block = -1;
  int32_t current = 0;
  std::vector<std::pair<int32_t, uint32_t>> seen;
  while (page == 0) {
    uint32_t index = cblock_array_alloc(blocks, 2, 3000, current, &page, &in_block);
    ASSERT_NE(index, 0u);
    // Passing back the block that served the last request lets the search go on from there. The
    // loop ends with the first item on page 1.
    current = in_block;
    seen.emplace_back(in_block, index);
  }
  ASSERT_NE(blocks[0], 0u);
  ASSERT_NE(blocks[1], 0u);
  EXPECT_EQ(seen.front().first, 0);
  EXPECT_EQ(seen[seen.size() - 2].first, 1);  // the second block filled page 0 after the first
  EXPECT_EQ(seen.back().first, 0);           // page 1 starts again with the first block
  EXPECT_GE(seen.back().second, HBLOCK_PAGE_WORDS);
  for (handle_block b : blocks) expect_sound_list(b);

  // With no blocks to choose from the call is fatal, and its message names the 8 bytes asked for.
  EXPECT_EQ(fatal_level([] {
              int32_t p = 0, out = 0;
              cblock_array_alloc(nullptr, 0, 8, 0, &p, &out);
            }),
            LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, format_text(message_text(210), 8u)));
}

TEST_F(ItemBlockTest, RequestsBeyondTheSizeFieldAreRefused) {
  const struct {
    uint32_t asked;
    // A size cut to 16 bits would turn 70000 into 4464, which looks like an ordinary small
    // request.
    bool refused;
  } cases[] = {{65527, false}, {65528, true}, {65533, true}, {70000, true}, {120001, true}};
  for (const auto& c : cases) {
    handle_block block = cblock_create(0, 0, false);
    // Messages from the case before would otherwise satisfy the check for message 211.
    clear_shown_messages();
    uint32_t index = 0;
    // The level is 0 when the call returns normally, and only then has index been set.
    int level = fatal_level([&] { index = cblock_alloc_item(block, c.asked, true, 0); });
    EXPECT_EQ(level, c.refused ? LEVEL_FATAL : 0) << c.asked;
    EXPECT_EQ(shown_starting(LEVEL_FATAL, message_text(211)), c.refused) << c.asked;
    if (!c.refused) {
      EXPECT_GT(cblock_item_size(block, index), c.asked);
      expect_within_page(index, cblock_item_size(block, index));
    }
    hblock_destroy(block);
  }
}

TEST_F(ItemBlockTest, WrongBlocksAreInternalErrors) {
  // This block is of another kind and has no free list, so both calls must refuse it before they
  // touch its words.
  handle_block append = hblock_create(0, 0, false);
  EXPECT_EQ(cblock_alloc_item(append, 8, true, 0), 0u);
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, format_text("CBLKNM1033%x,", append)));
  cblock_free_item(append, 7);
  EXPECT_TRUE(shown_starting(LEVEL_INTERNAL, std::string("CBF1013") + message_text(201)));
  // The value is the same as in an untouched block, so neither call changed it.
  EXPECT_EQ(hblock_words(append)[3], 5u);
}

TEST_F(ItemBlockTest, GrowthFailureIsFatalOnlyUnderFreeGrowth) {
  handle_block block = cblock_create(0, 0, false);
  mem_failure_hook = fail_every_allocation;
  // 3000 bytes exceed the 1984 that are free, so the block has to grow and meets the failing hook.
  EXPECT_EQ(cblock_alloc_item(block, 3000, false, 0), 0u);
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_EQ(fatal_level([&] { cblock_alloc_item(block, 3000, true, 0); }), LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, format_text(message_text(213), 3000u, block)));
  // The hook is global and would make the allocations of later tests fail too.
  mem_failure_hook = nullptr;
  // Both failed attempts must leave the free list as it was, since the block stays in use.
  expect_sound_list(block);
}

}  // namespace
