// Pools and heaps: allocation, failures, free lists and merging.
#include <cstring>
#include <vector>

#include "engine/foundation/tests/memory_test_util.h"

namespace {

using PoolTest = MemoryTest;

TEST_F(PoolTest, AllocationsAreZeroedAlignedAndSeparate) {
  mem_pool* pool = pool_create(0);
  std::vector<char*> blocks;
  // Enough to need several chunks, plus requests larger than a chunk.
  for (size_t size : {1u, 24u, 500u, 1990u, 5000u, 30u, 1500u, 1500u, 1500u}) {
    auto* p = static_cast<char*>(pool_alloc(pool, size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size;
    memset(p, static_cast<int>(blocks.size()) + 1, size);
    blocks.push_back(p);
  }
  EXPECT_EQ(blocks[1][0], 2);  // not overwritten by the later requests
  EXPECT_STREQ(pool_strdup(pool, "text"), "text");
  EXPECT_STREQ(pool_strdup(pool, nullptr), "");
  pool_destroy(pool);
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(PoolTest, FailureIsFatalUnlessMayFail) {
  mem_pool* pool = pool_create(100);
  mem_failure_hook = fail_every_allocation;
  EXPECT_EQ(pool_alloc(pool, 5000, true), nullptr);
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_EQ(fatal_level([&] { pool_alloc(pool, 5000); }), LEVEL_FATAL);
  EXPECT_TRUE(shown_starting(LEVEL_FATAL, message_text(206)));
  EXPECT_EQ(fatal_level([] { pool_create(0); }), LEVEL_FATAL);
  mem_failure_hook = nullptr;
  pool_destroy(pool);
}

TEST_F(PoolTest, WorkPoolStartsAnewWithAnEmptyListHead) {
  reset_work_pool();
  ASSERT_NE(work_pool_head, nullptr);
  std::memset(work_pool_head, 0x5A, 12);
  mem_pool* before = engine_global_pool();
  pool_alloc(before, 5000);
  reset_work_pool();
  ASSERT_NE(work_pool_head, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<const char*>(work_pool_head)[i], 0) << i;
  free_memory_globals();
  EXPECT_EQ(work_pool_head, nullptr);
  EXPECT_TRUE(shown_messages().empty());
}

// Heap blocks are carved from the end of the first free block that fits, so
// consecutive requests lie in descending address order. Each request of 100
// bytes takes 112 with the block's header.
class HeapTest : public MemoryTest {
 protected:
  static constexpr uint32_t BLOCK = 112;
  // Takes what is left of a fresh 64000-byte area after `taken` bytes, so that
  // only blocks freed later can serve requests from this area.
  static void fill_area(mem_heap* heap, uint32_t taken) { heap_alloc(heap, 64000 - taken - 8); }
};

TEST_F(HeapTest, FreedNeighboursMergeInEitherOrder) {
  for (bool lower_first : {true, false}) {
    mem_heap* heap = heap_create(0);
    heap_alloc(heap, 100);
    void* upper = heap_alloc(heap, 100);
    void* lower = heap_alloc(heap, 100);
    heap_alloc(heap, 100);
    fill_area(heap, 4 * BLOCK);
    heap_free(heap, lower_first ? lower : upper);
    heap_free(heap, lower_first ? upper : lower);
    // Only the merged block can hold this request; it starts where the lower one did.
    EXPECT_EQ(heap_alloc(heap, 2 * BLOCK - 8 - 8), lower) << lower_first;
    heap_destroy(heap);
  }
}

TEST_F(HeapTest, FreedBlockMergesWithBothNeighbours) {
  mem_heap* heap = heap_create(0);
  void* a = heap_alloc(heap, 100);
  void* b = heap_alloc(heap, 100);
  void* c = heap_alloc(heap, 100);
  heap_alloc(heap, 100);
  fill_area(heap, 4 * BLOCK);
  heap_free(heap, a);
  heap_free(heap, c);
  heap_free(heap, b);
  EXPECT_EQ(heap_alloc(heap, 3 * BLOCK - 8 - 8), c);
  heap_destroy(heap);
}

TEST_F(HeapTest, DoubleFreeChangesNothing) {
  mem_heap* heap = heap_create(0);
  void* a = heap_alloc(heap, 40);
  void* b = heap_alloc(heap, 40);
  heap_free(heap, b);
  heap_free(heap, b);
  void* again = heap_alloc(heap, 40);
  void* other = heap_alloc(heap, 40);
  EXPECT_EQ(again, b);
  EXPECT_NE(other, b);
  EXPECT_NE(other, a);
  heap_destroy(heap);
}

TEST_F(HeapTest, ReallocKeepsTheContentsAndNewAreasServeLargeRequests) {
  mem_heap* heap = heap_create(0);
  auto* p = static_cast<char*>(heap_alloc(heap, 10));
  strcpy(p, "123456789");
  auto* q = static_cast<char*>(heap_realloc(heap, p, 100000));
  EXPECT_STREQ(q, "123456789");
  for (int i = 10; i < 100000; ++i) ASSERT_EQ(q[i], 0);
  auto* r = static_cast<char*>(heap_realloc(heap, q, 4));
  EXPECT_EQ(memcmp(r, "1234", 4), 0);
  EXPECT_EQ(heap_realloc(heap, nullptr, 8) != nullptr, true);
  heap_destroy(heap);
}

}  // namespace
