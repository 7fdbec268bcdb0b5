// Byte order of blocks read from files written on machines of the other byte
// order: each block is converted by the layout of what it holds. Every walk
// stays inside the block; what cannot be walked is left for the checks that
// follow, which then refuse the block.
#include <cstring>
#include <vector>

#include "engine/foundation/chunk_internal.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/memory_internal.h"

namespace {

// Byte ranges of the model header (block words 5..43) and of a variable
// record that hold 16-bit fields or single bytes; all the rest are 32-bit.
constexpr uint32_t MODEL_SKETCH_COUNT_WORD = 36;  // bytes 144..147: two 16-bit fields
constexpr uint32_t MODEL_BYTE_WORDS_FROM = 40;    // bytes 160..175: state bytes
constexpr uint32_t RECORD_WHOLE_WORDS = 13;       // words 0..12
constexpr uint32_t RECORD_HALVES[] = {52, 56, 58};  // class, flags, and the field after the flags

void swap_word(uint32_t& w) { w = swap32(w); }

void swap_item(uint8_t* bytes, uint32_t size, chunk_layout layout) {
  switch (layout) {
    case LAYOUT_WORDS:
      swap_words_in_place(bytes, size / 4);
      break;
    case LAYOUT_EXPRESSIONS:
      // Pieces too small for a record (page markers) hold nothing to convert.
      if (size >= EXPR_HEADER_BYTES + EXPR_NODE_BYTES)
        expr_swap_record(reinterpret_cast<uint32_t*>(bytes), size);
      break;
    case LAYOUT_TOKENS:
      token_string_swap(bytes, size);
      break;
    case LAYOUT_SKETCH_ITEMS:
      // A 16-bit field, the code byte at 2 and a byte; 32-bit words after.
      if (size >= 2) swap_half_in_place(bytes);
      if (size > 4) swap_words_in_place(bytes + 4, (size - 4) / 4);
      break;
    case LAYOUT_BYTES:
    case LAYOUT_MODEL:
      break;
  }
}

void swap_item_block(uint32_t* w, uint32_t length, chunk_layout layout) {
  if (length <= CB_FIRST_ITEM) return;
  // The free chain first: its links tell the free items from the items in use.
  std::vector<uint32_t> free_items;
  uint32_t link_at = CB_FREE_HEAD_WORD;
  swap_word(w[link_at]);
  for (uint32_t link = w[link_at]; link != 0;) {
    if (link <= link_at || link >= length) {
      w[link_at] = 0;  // cut where the chain leaves the block
      break;
    }
    swap_word(w[link]);
    free_items.push_back(link);
    link_at = link;
    link = w[link];
  }
  // Then every item's 16-bit size prefix (the two bytes before the item),
  // and the contents of the items in use.
  size_t next_free = 0;
  auto* bytes = reinterpret_cast<uint8_t*>(w);
  for (uint32_t i = CB_FIRST_ITEM; i < length;) {
    swap_half_in_place(bytes + 4 * uint64_t{i} - 2);
    uint32_t size = cb_size(w, i);
    while (next_free < free_items.size() && free_items[next_free] < i) ++next_free;
    bool is_free = next_free < free_items.size() && free_items[next_free] == i;
    if (i == length - 1) break;  // the end marker
    uint64_t next = size == 0 ? uint64_t{i} + 1 : uint64_t{i} + (uint64_t{size} + 5) / 4;
    if (next >= length) break;
    if (!is_free && size > 0) swap_item(bytes + 4 * uint64_t{i}, size, layout);
    i = static_cast<uint32_t>(next);
  }
}

void swap_model_block(uint32_t* w, uint32_t used) {
  auto* bytes = reinterpret_cast<uint8_t*>(w);
  uint32_t header_end = std::min<uint32_t>(used, MDB_FIRST_RECORD);
  for (uint32_t i = HBLOCK_HEADER_WORDS; i < header_end; ++i) {
    if (i >= MODEL_BYTE_WORDS_FROM) continue;
    if (i == MODEL_SKETCH_COUNT_WORD) {
      swap_half_in_place(bytes + 4 * i);
      swap_half_in_place(bytes + 4 * i + 2);
      continue;
    }
    swap_word(w[i]);
  }
  for (uint32_t r = MDB_FIRST_RECORD; r + VAR_RECORD_WORDS <= used; r = model_record_after(r)) {
    for (uint32_t k = 0; k < RECORD_WHOLE_WORDS; ++k) swap_word(w[r + k]);
    for (uint32_t at : RECORD_HALVES) swap_half_in_place(bytes + 4 * uint64_t{r} + at);
  }
}

}  // namespace

void swap_words_in_place(uint8_t* bytes, uint64_t count_words) {
  for (uint64_t i = 0; i < count_words; ++i) {
    uint8_t* p = bytes + 4 * i;
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

void swap_half_in_place(uint8_t* bytes) { std::swap(bytes[0], bytes[1]); }

void swap_chunk_head(uint32_t* head) {
  // Word 0: a reserved 16-bit field, then the kind and paging bytes.
  swap_half_in_place(reinterpret_cast<uint8_t*>(head));
  for (uint32_t i = 1; i < HBLOCK_HEADER_WORDS; ++i) swap_word(head[i]);
}

void swap_block_contents(uint32_t* words, uint32_t length, chunk_layout layout) {
  uint8_t kind = hb_kind(words);
  if (kind == HBLOCK_KIND_ITEMS || kind == HBLOCK_KIND_PAGED_ITEMS) {
    swap_item_block(words, length, layout);
    return;
  }
  uint32_t used = std::min(words[HB_USED_WORD], length);
  if (used <= HBLOCK_HEADER_WORDS) return;
  auto* data = reinterpret_cast<uint8_t*>(words + HBLOCK_HEADER_WORDS);
  switch (layout) {
    case LAYOUT_MODEL:
      swap_model_block(words, used);
      break;
    case LAYOUT_WORDS:
    case LAYOUT_SKETCH_ITEMS:
      swap_words_in_place(data, used - HBLOCK_HEADER_WORDS);
      break;
    case LAYOUT_BYTES:
    case LAYOUT_EXPRESSIONS:
    case LAYOUT_TOKENS:
      break;
  }
}

void swap_sketch_view_record(uint8_t* record) {
  // Words 0..15 and 17..30 are 32-bit; bytes 64..67 are the 16-bit index
  // count and capacity; bytes 124..127 are flags (byte 125: item data follow).
  for (uint32_t at = 0; at < 124; at += 4) {
    if (at == 64) {
      swap_half_in_place(record + 64);
      swap_half_in_place(record + 66);
      continue;
    }
    swap_words_in_place(record + at, 1);
  }
}
