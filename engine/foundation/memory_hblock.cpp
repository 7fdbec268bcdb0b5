// Handle blocks: word arrays reached through a master pointer slot, so that
// holders keep a 32-bit handle while the array moves as it grows. This file
// holds the master slots, the common block routines and append blocks.
#include <cstring>
#include <string>

#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace hblock_masters {
// Creation, cloning and adoption all end by storing an array's address in a master slot; the
// slot's position plus one is the handle, which leaves 0 free to mean failure. Appending reserves
// words at the used count and returns a word index rather than an address, because growth may move
// the array and rewrite its slot. An address taken earlier must therefore be looked up again after
// any append, while handles and indices stay good. The slot search and the release of slots share
// one starting position, so freed handles are reused.
master_page** page_directory = nullptr;
uint32_t page_count = 0;
}  // namespace hblock_masters

namespace {

using hblock_masters::master_page;
using hblock_masters::page_count;
using hblock_masters::page_directory;
using hblock_masters::SLOTS_PER_PAGE;

// ---- master pointer slots: pages of 50, reached by handle through a directory ----
uint32_t page_directory_capacity = 0;
// Where the search for a free slot starts; a freed slot moves it back.
uint32_t free_page = 0;
uint32_t free_index = 0;

// Handles count from 1: with 50 slots a page, handle 50 is the last slot of page 0 and 51 the
// first of page 1. Only the page is checked, so the slot returned may be empty.
uint32_t** slot_of(handle_block block) {
  if (block == 0) return nullptr;
  uint32_t page = (block - 1) / SLOTS_PER_PAGE;
  if (page >= page_count) return nullptr;
  return &page_directory[page]->slots[(block - 1) % SLOTS_PER_PAGE];
}

bool add_page() {
  if (page_count == page_directory_capacity) {
    uint32_t capacity = page_directory_capacity ? 2 * page_directory_capacity : 16;
    auto* directory = static_cast<master_page**>(mem_raw_realloc(page_directory, capacity * sizeof(master_page*)));
    if (!directory) return false;
    // Stored before the page is allocated: if that fails, the enlarged directory is still the
    // valid one and page_count has not changed.
    page_directory = directory;
    page_directory_capacity = capacity;
  }
  auto* page = static_cast<master_page*>(mem_raw_calloc(sizeof(master_page)));
  if (!page) return false;
  if (page_count > 0) page_directory[page_count - 1]->next = page;
  page_directory[page_count++] = page;
  return true;
}

constexpr uint32_t PAGE_WORDS = HBLOCK_PAGE_WORDS;
// The largest array whose size in bytes fits the 32-bit size word.
constexpr uint64_t HB_MAX_WORDS = 0x3FFFFFFFu;

uint32_t* append_block_words(handle_block block, bool paged) {
  uint32_t* w = hblock_words(block);
  if (!w) {
    report_message(LEVEL_INTERNAL, "HBA3033=%x%s", block, message_text(MSG_INTERNAL_SUFFIX));
    return nullptr;
  }
  // A mismatch is only reported; the block stays usable, and hblock_alloc goes on with the block's
  // own flag.
  if (paged != hb_paged(w)) report_message(LEVEL_INTERNAL, "HBA3031%s", message_text(MSG_INTERNAL_SUFFIX));
  if (w[HB_CHECK_WORD] != HBLOCK_CHECK) {
    report_message(LEVEL_PLAIN, "blk = 0x%x, bhead->size = %u,bhead->curind  %u", block, w[HB_CAPACITY_WORD],
                   w[HB_USED_WORD]);
    report_message(LEVEL_INTERNAL, "HBA3033=%x%s", block, message_text(MSG_INTERNAL_SUFFIX));
    return nullptr;
  }
  if (hb_kind(w) != 0) {
    report_message(LEVEL_INTERNAL, "HBA3035%s", message_text(MSG_INTERNAL_SUFFIX));
    return nullptr;
  }
  return w;
}


}  // namespace

// Copies a text that lies inside the block's own array, which may move.
const char* stable_text(handle_block block, const char* text, std::string& keep) {
  const uint32_t* w = hblock_words(block);
  // Tests against the whole capacity, not just the used words. The result may point into `keep`,
  // so the caller must hold `keep` until it has finished with the text.
  if (w && text >= reinterpret_cast<const char*>(w) &&
      text < reinterpret_cast<const char*>(w + w[HB_CAPACITY_WORD])) {
    keep = text;
    return keep.c_str();
  }
  return text;
}

handle_block master_slot_take(uint32_t* words) {
  for (;;) {
    // Taking and releasing keep every slot before this position occupied, so the lowest free
    // handle is found first. When the pages run out, the position rests on the index of the page
    // add_page is about to append, and the outer loop retries there.
    for (; free_page < page_count; ++free_page, free_index = 0) {
      master_page* page = page_directory[free_page];
      for (; free_index < SLOTS_PER_PAGE; ++free_index) {
        if (!page->slots[free_index]) {
          page->slots[free_index] = words;
          handle_block block = free_page * SLOTS_PER_PAGE + free_index + 1;
          ++free_index;
          return block;
        }
      }
    }
    if (!add_page()) {
      report_numbered(LEVEL_FATAL, MSG_HBLOCK_CREATE, static_cast<unsigned>(sizeof(master_page)));
      return 0;
    }
  }
}

void master_slot_set(handle_block block, uint32_t* words) {
  if (uint32_t** slot = slot_of(block)) *slot = words;
}

void master_slot_release(handle_block block) {
  uint32_t** slot = slot_of(block);
  if (!slot) return;
  *slot = nullptr;
  uint32_t page = (block - 1) / SLOTS_PER_PAGE;
  uint32_t index = (block - 1) % SLOTS_PER_PAGE;
  // The position only moves back. With it at page 1, index 3, releasing handle 7 sets page 0,
  // index 6, and the next take returns 7 again.
  if (page < free_page || (page == free_page && index < free_index)) {
    free_page = page;
    free_index = index;
  }
}

void master_slots_free_all() {
  for (uint32_t p = 0; p < page_count; ++p) {
    for (uint32_t* words : page_directory[p]->slots) mem_free(words);
    mem_raw_free(page_directory[p]);
  }
  mem_raw_free(page_directory);
  page_directory = nullptr;
  // The capacity must go to 0 along with the directory, or add_page would write through a null
  // directory instead of allocating one.
  page_count = page_directory_capacity = 0;
  free_page = free_index = 0;
}

// ---- common block routines ----

uint32_t hb_step_words(uint32_t step_bytes) {
  if (step_bytes == 0 || step_bytes > HB_MAX_STEP) return HB_DEFAULT_WORDS;
  return (step_bytes + 3) / 4;
}

uint32_t hb_initial_words(uint32_t size_bytes) {
  // Summed in 64 bits because the rounding could wrap: 0xFFFFFFFF bytes become 0x40000000 words,
  // over the limit, and give 0.
  uint64_t words = size_bytes == 0 ? HB_DEFAULT_WORDS : (uint64_t{size_bytes} + 3) / 4;
  words += HBLOCK_HEADER_WORDS;
  return words > HB_MAX_WORDS ? 0 : static_cast<uint32_t>(words);
}

uint32_t* hb_new_array(uint32_t capacity, uint8_t kind, bool paged, uint32_t step_words) {
  if (capacity < HBLOCK_HEADER_WORDS || capacity > HB_MAX_WORDS) return nullptr;
  auto* w = static_cast<uint32_t*>(mem_sized_alloc(size_t{capacity} * 4, capacity * 4));
  if (!w) return nullptr;
  w[HB_KIND_WORD] = hb_kind_word(kind, paged);
  w[HB_CHECK_WORD] = HBLOCK_CHECK;
  w[HB_CAPACITY_WORD] = capacity;
  // An append block starts with just its header used; an item block counts as full, since its
  // space is managed by a free list instead.
  w[HB_USED_WORD] = kind ? capacity : HBLOCK_HEADER_WORDS;
  w[HB_STEP_WORD] = step_words;
  return w;
}

handle_block hblock_create(uint32_t size_bytes, uint32_t step_bytes, bool paged) {
  uint32_t capacity = hb_initial_words(size_bytes);
  uint32_t* w = capacity ? hb_new_array(capacity, 0, paged, hb_step_words(step_bytes)) : nullptr;
  if (!w) {
    report_numbered(LEVEL_FATAL, MSG_HBLOCK_CREATE, static_cast<unsigned>(size_bytes));
    return 0;
  }
  return master_slot_take(w);
}

handle_block hblock_clone(handle_block block) {
  const uint32_t* w = hblock_words(block);
  if (!w) return 0;
  uint32_t capacity = w[HB_CAPACITY_WORD];
  auto* copy = static_cast<uint32_t*>(mem_sized_alloc(size_t{capacity} * 4, capacity * 4));
  if (!copy) {
    report_numbered(LEVEL_FATAL, MSG_HBLOCK_CREATE, static_cast<unsigned>(capacity * 4));
    return 0;
  }
  // Copies header and unused words too, so indices into the original hold in the copy, whatever
  // the kind.
  memcpy(copy, w, size_t{capacity} * 4);
  return master_slot_take(copy);
}

void hblock_destroy(handle_block block) {
  uint32_t* w = hblock_words(block);
  if (!w) return;
  mem_free(w);
  master_slot_release(block);
}

// Ownership passes only when a handle is returned; on 0 the array is still the caller's. The
// allocated size is checked first, so that the header can be read, and then bounds the capacity
// the header claims.
handle_block hblock_adopt(uint32_t* words) {
  if (!words) return 0;
  uint32_t bytes = mem_block_size(words);
  if (bytes < HBLOCK_HEADER_WORDS * 4 || words[HB_CHECK_WORD] != HBLOCK_CHECK) return 0;
  uint32_t capacity = words[HB_CAPACITY_WORD];
  if (capacity < HBLOCK_HEADER_WORDS || capacity > bytes / 4) return 0;
  uint8_t kind = hb_kind(words);
  if (kind == 0) {
    uint32_t used = words[HB_USED_WORD];
    if (used < HBLOCK_HEADER_WORDS || used > capacity) return 0;
  } else if (kind == HBLOCK_KIND_ITEMS || kind == HBLOCK_KIND_PAGED_ITEMS) {
    if (capacity <= CB_FIRST_ITEM) return 0;
    uint32_t head = words[CB_FREE_HEAD_WORD];
    if (head < CB_FIRST_ITEM || head >= capacity) return 0;
  } else {
    return 0;
  }
  return master_slot_take(words);
}

// ---- append blocks ----

uint32_t hblock_alloc(handle_block block, uint32_t size_bytes, bool paged) {
  uint32_t* w = append_block_words(block, paged);
  if (!w) return 0;
  paged = hb_paged(w);
  // A size of 0 reserves nothing and returns the current end of the block.
  uint32_t words = static_cast<uint32_t>((uint64_t{size_bytes} + 3) / 4);
  if (paged && words > PAGE_WORDS) {
    // No place in a paged block can hold it without crossing a page.
    report_numbered(LEVEL_FATAL, MSG_HBLOCK_GROW, static_cast<unsigned>(size_bytes), block);
    return 0;
  }
  for (;;) {
    uint32_t used = w[HB_USED_WORD];
    if (uint64_t{used} + words > w[HB_CAPACITY_WORD]) {
      if (w[HB_STEP_WORD] > HB_MAX_STEP) w[HB_STEP_WORD] = HB_DEFAULT_WORDS;
      // With 100 words used, 20 wanted and a step of 500, the new capacity is 620, leaving a full
      // step spare after this request.
      uint64_t capacity = uint64_t{w[HB_STEP_WORD]} + words + used;
      if (capacity > HB_MAX_WORDS) {
        report_numbered(LEVEL_FATAL, MSG_HBLOCK_OVERFLOW, static_cast<unsigned>(size_bytes), block);
        return 0;
      }
      auto* grown = static_cast<uint32_t*>(
          mem_sized_realloc(w, capacity * 4, static_cast<uint32_t>(capacity * 4)));
      if (!grown) {
        report_numbered(LEVEL_FATAL, MSG_HBLOCK_GROW, static_cast<unsigned>(size_bytes), block);
        return 0;
      }
      w = grown;
      // The slot must follow at once, since the old address is no longer valid after a move.
      master_slot_set(block, w);
      w[HB_CAPACITY_WORD] = static_cast<uint32_t>(capacity);
    }
    // If pages had 1000 words, 20 words at 990 would end at 1009, so the used count skips to 1000
    // and the loop checks the capacity again. The - 1 lets a run end exactly on a boundary.
    // Without the test for 0 words, an empty request at a page start would seem to cross and skip
    // page after page.
    if (paged && words > 0 && used / PAGE_WORDS != (used + words - 1) / PAGE_WORDS) {
      w[HB_USED_WORD] = (used / PAGE_WORDS + 1) * PAGE_WORDS;
      continue;
    }
    w[HB_USED_WORD] = used + words;
    return used;
  }
}

uint32_t hblock_truncate(handle_block block, uint32_t index) {
  uint32_t* w = hblock_words(block);
  if (!w) return 0;
  uint32_t used = w[HB_USED_WORD];
  // Index 0 changes nothing and just asks for the used count.
  if (index == 0) return used;
  if (hb_kind(w) != 0) {
    // Cutting an item block would cut through its items and end marker.
    report_message(LEVEL_INTERNAL, "HBA3035%s", message_text(MSG_INTERNAL_SUFFIX));
    return used;
  }
  if (index < HBLOCK_HEADER_WORDS) index = HBLOCK_HEADER_WORDS;
  if (index > w[HB_CAPACITY_WORD]) return used;
  // hblock_alloc does not clear what it hands out, so cut words are zeroed here for their next
  // use.
  if (index < used) memset(w + index, 0, size_t{used - index} * 4);
  w[HB_USED_WORD] = index;
  return index;
}

uint32_t hblock_add_string(handle_block block, const char* text) {
  if (!text) text = "";
  std::string keep;
  text = stable_text(block, text, keep);
  size_t length = strlen(text);
  if (length >= 0xFFFFFFFFu) {
    report_numbered(LEVEL_FATAL, MSG_HBLOCK_OVERFLOW, 0xFFFFFFFFu, block);
    return 0;
  }
  const uint32_t* w = hblock_words(block);
  // Passing the block's own flag avoids the mismatch report; the extra byte is the terminator.
  uint32_t index = hblock_alloc(block, static_cast<uint32_t>(length + 1), w && hb_paged(w));
  // The address is looked up only now because the append may have moved the array.
  if (index) memcpy(hblock_at(block, index), text, length + 1);
  return index;
}
