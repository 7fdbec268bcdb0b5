// Chunk images: the check that a block read from a file or from memory is
// sound before it becomes a block, and the in-memory copies of the image that
// the saved simulation state keeps.
#include <algorithm>
#include <cstring>

#include "engine/foundation/chunk_internal.h"
#include "engine/foundation/memory_internal.h"

namespace {

// Item blocks larger than this cannot grow any more (the item layer refuses).
constexpr uint32_t ITEM_BLOCK_MAX_WORDS = 1u << 28;

// Items follow each other: item i keeps its 16-bit size in the upper half of
// word i - 1 and its bytes from word i on, so the next item starts at
// i + (size + 5) / 4. A size of 0 before the end marks a single word that
// belongs to no item (left where free space was laid out next to a page
// marker). The free chain runs through some of these items in increasing
// order and ends at the end marker, the item of size 0 in the last word,
// whose link is 0.
int item_block_fault(const uint32_t* w, uint32_t length) {
  if (length <= CB_FIRST_ITEM || length >= ITEM_BLOCK_MAX_WORDS) return MSG_CHUNK_DAMAGED;
  const uint32_t end = length - 1;
  uint32_t next_free = w[CB_FREE_HEAD_WORD];
  uint32_t i = CB_FIRST_ITEM;
  while (i < end) {
    uint32_t size = cb_size(w, i);
    if (next_free < i) return MSG_CHUNK_DAMAGED;  // the chain names a place that starts no item
    if (next_free == i) {
      if (size == 0) return MSG_CHUNK_DAMAGED;  // a second end marker
      uint32_t link = w[i];
      if (link <= i) return MSG_CHUNK_DAMAGED;
      next_free = link;
    }
    uint64_t next = size == 0 ? uint64_t{i} + 1 : uint64_t{i} + (uint64_t{size} + 5) / 4;
    if (next > end) return MSG_CHUNK_DAMAGED;
    i = static_cast<uint32_t>(next);
  }
  if (cb_size(w, end) != 0 || next_free != end || w[end] != 0) return MSG_CHUNK_DAMAGED;
  return 0;
}

// The used length of a block for its image, its header repaired as
// write_chunk repairs it (without a message: the image is no file).
uint32_t image_used(uint32_t* w) {
  if (w[HB_CHECK_WORD] != HBLOCK_CHECK) {
    w[HB_CHECK_WORD] = HBLOCK_CHECK;
    if (w[HB_CAPACITY_WORD] == 0) w[HB_CAPACITY_WORD] = w[HB_USED_WORD];
    if (w[HB_USED_WORD] > w[HB_CAPACITY_WORD]) w[HB_USED_WORD] = w[HB_CAPACITY_WORD];
  }
  uint32_t used = std::min({w[HB_USED_WORD], w[HB_CAPACITY_WORD], mem_block_size(w) / 4});
  return used < HBLOCK_HEADER_WORDS ? 0 : used;
}

}  // namespace

int chunk_image_fault(const uint32_t* words, uint32_t length) {
  if (length < HBLOCK_HEADER_WORDS) return MSG_CHUNK_DAMAGED;
  uint32_t used = words[HB_USED_WORD];
  if (used < HBLOCK_HEADER_WORDS || used > length) return MSG_CHUNK_DAMAGED;
  uint8_t kind = hb_kind(words);
  if (kind == 0) return 0;
  if (kind != HBLOCK_KIND_ITEMS && kind != HBLOCK_KIND_PAGED_ITEMS) return MSG_CHUNK_DAMAGED;
  // The item layer takes a block for an item block only when kind and paging agree.
  if ((kind == HBLOCK_KIND_PAGED_ITEMS) != hb_paged(words)) return MSG_CHUNK_DAMAGED;
  return item_block_fault(words, length);
}

uint32_t hblock_serialize_copy(handle_block block, void* buffer, uint32_t capacity) {
  uint32_t* w = hblock_words(block);
  if (!w) return 0;
  uint32_t used = image_used(w);
  if (used == 0) return 0;
  uint64_t bytes = uint64_t{used} * 4;
  if (bytes > 0xFFFFFFFFu) return 0;
  if (!buffer) return static_cast<uint32_t>(bytes);
  if (capacity < bytes) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  std::memcpy(out, w, bytes);
  put_le32(out + 4 * HB_CAPACITY_WORD, used);
  return static_cast<uint32_t>(bytes);
}

uint32_t hblock_from_serialized(const void* buffer, uint32_t size, handle_block* out) {
  *out = 0;
  if (!buffer || size < CHUNK_HEAD_BYTES) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (get_le32(bytes + 4 * HB_CHECK_WORD) != HBLOCK_CHECK) return 0;
  uint32_t length = get_le32(bytes + 4 * HB_CAPACITY_WORD);
  if (length < HBLOCK_HEADER_WORDS || uint64_t{length} * 4 > size) return 0;
  auto* words = static_cast<uint32_t*>(mem_alloc_try(uint64_t{length} * 4));
  if (!words) return 0;
  std::memcpy(words, bytes, uint64_t{length} * 4);
  if (chunk_image_fault(words, length) != 0) {
    mem_free(words);
    return 0;
  }
  *out = chunk_adopt(words);
  return *out ? length * 4 : 0;
}
