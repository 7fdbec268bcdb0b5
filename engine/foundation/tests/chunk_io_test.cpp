// Chunks and sized blocks: written with length = used and read back word for
// word, a damaged signature repaired on writing, damaged chunks refused with
// their message and nothing left behind, and the in-memory chunk images.
#include <cstring>
#include <random>

#include "engine/foundation/tests/chunk_test_support.h"

namespace {

using delvo_test::bytes_u32;
using delvo_test::patch_file_u32;
using delvo_test::read_file_bytes;
using delvo_test::truncate_file;

// Writes blocks to files or memory images, reads them back and compares them word by word. The
// tests rely on the layout of a block: word 0 holds the kind, word 1 the signature, word 2 the
// length and word 3 the used count, both in words, with the data from word 5 on. Writing drops the
// spare room, so a copy has a length equal to the used count of its original. Damage is made by
// patching or cutting a good file, and a refused read must return 0 with one message and leave
// nothing allocated.
class ChunkIoTest : public ChunkTest {
 protected:
  // Writes the blocks as chunks into a new file; its path.
  std::string write_blocks(const std::string& name, std::initializer_list<handle_block> blocks) {
    std::string path = dir.file(name);
    int slot = vfile_create(path.c_str(), 0);
    EXPECT_GE(slot, 0);
    // The chunks lie back to back, so one slot can read them again in the same order.
    for (handle_block block : blocks) EXPECT_EQ(write_chunk(block, slot), 1);
    EXPECT_EQ(vfile_close(slot), 1);
    return path;
  }
  // Reads one chunk from the start of the file.
  static handle_block read_first_chunk(const std::string& path) {
    int slot = vfile_open(path.c_str(), VF_RDONLY);
    EXPECT_GE(slot, 0);
    handle_block block = read_chunk(slot);
    vfile_close(slot);
    return block;
  }
  // The used count includes the five header words, so a block with 15 used words yields ten. Spare
  // room is not compared, as its content has no meaning.
  static std::vector<uint32_t> used_words(handle_block block) {
    const uint32_t* w = hblock_words(block);
    return std::vector<uint32_t>(w + 5, w + w[3]);
  }
};

// An item block worked on by allocations and frees of many sizes, grown over
// page boundaries when paged.
handle_block busy_item_block(bool paged, unsigned seed) {
  handle_block block = cblock_create(0, 0, paged);
  // A fixed seed gives the same sequence of sizes and frees on each run, so a failure can be
  // repeated.
  std::mt19937 random(seed);
  std::vector<uint32_t> live;
  for (int round = 0; round < 3000; ++round) {
    // About one round in three frees an item, so of 3000 rounds some 1000 items stay live and the
    // block keeps growing with gaps in it.
    if (!live.empty() && random() % 3 == 0) {
      size_t at = random() % live.size();
      cblock_free_item(block, live[at]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      // One size in five lies between 1000 and 20999 bytes, the others between 1 and 60.
      uint32_t size = random() % 5 == 0 ? 1000 + random() % 20000 : 1 + random() % 60;
      uint32_t item = cblock_alloc_item(block, size, true, 0);
      // The address is fetched from the handle after the allocation. Filling the item to its last
      // byte gives the later comparison distinct data.
      std::memset(hblock_at(block, item), static_cast<int>(round & 0x7F), size);
      live.push_back(item);
    }
  }
  return block;
}

TEST_F(ChunkIoTest, ChunksAreWrittenWithLengthEqualToUsedAndReadBackWordForWord) {
  // 4000 bytes are 1000 data words, 1005 with the header, so the ten allocations below fit without
  // growth.
  handle_block plain = hblock_create(4000, 0, false);  // much spare room
  for (uint32_t i = 0; i < 10; ++i) hblock_words(plain)[hblock_alloc(plain, 4, false)] = 0xA5000000u + i;
  handle_block items = busy_item_block(false, 1);
  handle_block paged = busy_item_block(true, 2);
  // Guards the test itself: a smaller block would not take the paged code across several pages.
  ASSERT_GT(hblock_words(paged)[2], 3 * HBLOCK_PAGE_WORDS);
  std::string path = write_blocks("blocks.bin", {plain, items, paged});

  std::string bytes = read_file_bytes(path);
  // Bytes 8 and 12 are words 2 and 3 of the first chunk: five header words and ten data words.
  EXPECT_EQ(bytes_u32(bytes, 8), 15u) << "length = used";
  EXPECT_EQ(bytes_u32(bytes, 12), 15u);
  EXPECT_EQ(hblock_words(plain)[2], 1005u) << "the block in memory keeps its spare room";

  int slot = vfile_open(path.c_str(), VF_RDONLY);
  // Each read must stop exactly at the end of its chunk, or the next one would start at the wrong
  // word.
  for (handle_block original : {plain, items, paged}) {
    handle_block copy = read_chunk(slot);
    ASSERT_NE(copy, 0u);
    const uint32_t* w = hblock_words(copy);
    const uint32_t* o = hblock_words(original);
    EXPECT_EQ(w[0], o[0]);
    EXPECT_EQ(w[1], HBLOCK_CHECK);
    EXPECT_EQ(w[2], o[3]);
    EXPECT_EQ(used_words(copy), used_words(original));
    hblock_destroy(copy);
  }
  vfile_close(slot);

  // A block read back is a working block of its kind.
  slot = vfile_open(path.c_str(), VF_RDONLY);
  // Read only to step over the first chunk; the item block comes second.
  hblock_destroy(read_chunk(slot));
  handle_block copy = read_chunk(slot);
  vfile_close(slot);
  // Allocating and freeing work on the free chain and the item sizes, so they show that the copy
  // is usable and not merely equal.
  uint32_t item = cblock_alloc_item(copy, 100, true, 0);
  ASSERT_NE(item, 0u);
  cblock_free_item(copy, item);
  EXPECT_TRUE(shown_messages().empty());
  for (handle_block b : {plain, items, paged, copy}) hblock_destroy(b);
}

TEST_F(ChunkIoTest, DamagedSignatureIsRepairedBeforeWriting) {
  handle_block block = hblock_create(100, 0, false);
  hblock_words(block)[hblock_alloc(block, 4, false)] = 77;
  uint32_t* w = hblock_words(block);
  w[1] = 0x12345678u;
  w[2] = 0;  // a lost length becomes the used length
  std::string path = write_blocks("repaired.bin", {block});
  // Both damaged words together give a single message, and the write still succeeds.
  EXPECT_EQ(shown_numbers(LEVEL_INTERNAL), std::vector<int>{2547});
  // The repair changes the block in memory, not just the bytes written.
  EXPECT_EQ(hblock_words(block)[1], HBLOCK_CHECK);
  handle_block copy = read_first_chunk(path);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(used_words(copy), std::vector<uint32_t>{77});
  hblock_destroy(copy);
  hblock_destroy(block);
}

TEST_F(ChunkIoTest, DamagedChunksAreRefusedWithTheirMessage) {
  // A small item block: items at 7, 11 and 15 (15 freed), end marker last.
  handle_block block = cblock_create(60, 0, false);
  // Twelve bytes are three words, and a size word stands before each item, hence the step of four
  // from 7 to 11 to 15.
  uint32_t a = cblock_alloc_item(block, 12, true, 0);
  uint32_t b = cblock_alloc_item(block, 12, true, 0);
  uint32_t c = cblock_alloc_item(block, 12, true, 0);
  cblock_free_item(block, c);
  const uint32_t length = hblock_words(block)[2];
  // Word 5 holds the head of the free chain. With c as the only freed item it must name c, and the
  // patches below depend on that.
  const uint32_t head = hblock_words(block)[5];
  ASSERT_EQ(head, c);
  std::string good = read_file_bytes(write_blocks("good.bin", {block}));
  // Only the file bytes are needed from here on; the cases work on copies of them.
  hblock_destroy(block);

  struct damage {
    const char* what;
    uint64_t offset;  // a 32-bit word to patch, or the size to cut the file to
    uint32_t value;
    bool cut;
    int message;
  };
  // Offsets are word numbers times four: 20 is the chain head, 4 * head the link inside the free
  // item, 4 * b - 4 the size word before b, and the last two words form the end marker. Those
  // counted from the end hold only while used equals length. The length 0x3FFFFFFF comes to 4 GiB
  // less four bytes, so it passes the header check and fails against the file size with 1697. A
  // link that names its own item already counts as going backwards, so links must strictly rise.
  const damage cases[] = {
      {"cut inside the block header", 10, 0, true, 1696},
      {"signature", 4, 0xBF4C37A0u, false, 1699},
      {"length below the header", 8, 4, false, 1695},
      {"used beyond length", 12, length + 1, false, 1695},
      {"length beyond the file (no allocation)", 8, 0x3FFFFFFFu, false, 1697},
      {"cut inside the data", 4ull * length - 3, 0, true, 1697},
      {"unknown kind", 0, 0x00580000u, false, 1695},
      {"item kind with paging of the other kind", 0, 0x01430000u, false, 1695},
      {"free chain starting before the first item", 20, 3, false, 1695},
      {"free chain pointing beyond the block", 4ull * head, length + 7, false, 1695},
      {"free chain going backwards", 4ull * head, head, false, 1695},
      {"free chain naming the inside of an item", 20, a + 1, false, 1695},
      {"item size running past the block", 4ull * b - 4, 0xFFF00000u, false, 1695},
      {"end marker with a size", 4ull * (length - 2), 0x00040000u, false, 1695},
      {"end marker with a link", 4ull * (length - 1), 9, false, 1695},
  };
  for (const damage& d : cases) {
    SCOPED_TRACE(d.what);
    clear_shown_messages();
    std::string path = dir.file("damaged.bin");
    // Written afresh for each case, so damages do not add up.
    delvo_test::write_file_bytes(path, good);
    if (d.cut)
      truncate_file(path, d.offset);
    else
      patch_file_u32(path, d.offset, d.value);
    // Has to come directly before the read, as the check for leftovers is made against this state.
    note_free_handles();
    EXPECT_EQ(read_first_chunk(path), 0u);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), std::vector<int>{d.message});
    expect_nothing_left();
  }
}

TEST_F(ChunkIoTest, SizedBlocks) {
  std::vector<uint8_t> block(11, 0xEE);
  // The leading length counts its own four bytes: 11 is four plus seven bytes of data.
  std::memcpy(block.data(), "\x0B\0\0\0", 4);
  std::string path = dir.file("sized.bin");
  int slot = vfile_create(path.c_str(), 0);
  EXPECT_EQ(write_sized_block(block.data(), slot), 1);
  std::vector<uint8_t> too_short(4, 0);
  // A length of 4 would leave no data, and the writer refuses it with 0.
  too_short[0] = 4;
  EXPECT_EQ(write_sized_block(too_short.data(), slot), 0);
  vfile_close(slot);
  slot = vfile_open(path.c_str(), VF_RDONLY);
  void* copy = read_sized_block(slot);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, block.data(), block.size()), 0);
  // The caller owns the block returned and releases it with mem_free.
  mem_free(copy);
  vfile_close(slot);

  // The first three lengths are refused for their value alone (1701); 16777217 is 2^24 + 1, so the
  // upper limit lies below that. A length of 50 is acceptable, but the file ends after 20 bytes,
  // which gives 1697.
  const struct {
    uint32_t length;
    size_t file_bytes;
    int message;
  } cases[] = {{4, 100, 1701}, {16777217, 100, 1701}, {0xFFFFFFFFu, 100, 1701}, {50, 20, 1697}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    clear_shown_messages();
    std::string bytes(c.file_bytes, '\0');
    delvo_test::put_bytes_u32(bytes, 0, c.length);
    delvo_test::write_file_bytes(path, bytes);
    slot = vfile_open(path.c_str(), VF_RDONLY);
    EXPECT_EQ(read_sized_block(slot), nullptr);
    vfile_close(slot);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), std::vector<int>{c.message});
  }
}

TEST_F(ChunkIoTest, ChunkImagesInMemory) {
  handle_block block = busy_item_block(false, 3);
  // Without a buffer the call only returns the size needed, so a caller can ask first and then
  // allocate.
  uint32_t bytes = hblock_serialize_copy(block, nullptr, 0);
  ASSERT_EQ(bytes, 4 * hblock_words(block)[3]);
  std::vector<uint8_t> image(bytes);
  EXPECT_EQ(hblock_serialize_copy(block, image.data(), bytes - 1), 0u) << "buffer too small";
  EXPECT_EQ(hblock_serialize_copy(block, image.data(), bytes), bytes);
  EXPECT_EQ(hblock_serialize_copy(0, image.data(), bytes), 0u);

  handle_block copy = 0;
  // Success returns the number of bytes taken from the image; the new block belongs to the caller.
  EXPECT_EQ(hblock_from_serialized(image.data(), bytes, &copy), bytes);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(used_words(copy), used_words(block));
  hblock_destroy(copy);

  // Cut short, or with a damaged free chain: nothing is made.
  note_free_handles();
  EXPECT_EQ(hblock_from_serialized(image.data(), bytes - 4, &copy), 0u);
  // Byte 20 begins word 5, the head of the free chain, while the length words stay intact.
  image[20] = 3;
  EXPECT_EQ(hblock_from_serialized(image.data(), bytes, &copy), 0u);
  // The variable still held the handle of the destroyed copy, so a failing call must set it to 0.
  EXPECT_EQ(copy, 0u);
  // The source block is still alive here, so the check is relative to the state noted above.
  EXPECT_TRUE(no_block_left());
  hblock_destroy(block);
}

}  // namespace
