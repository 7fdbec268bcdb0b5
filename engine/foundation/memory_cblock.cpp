// Item blocks: handle blocks whose items are allocated and freed one by one.
// Item i keeps its 16-bit size in the upper half of word i - 1 and its data
// from word i on; free items form a list sorted by index, closed by an end
// marker of size 0 in the last word. No item crosses a 16384-word page: a
// marker item that is never freed sits at every page boundary.
#include <cstring>
#include <string>

#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace {

constexpr uint32_t PAGE_WORDS = HBLOCK_PAGE_WORDS;
constexpr uint32_t CB_MAX_REQUEST = 120000;
// A capacity from here on is refused.
constexpr uint32_t CB_MAX_WORDS = 1u << 28;
// A free item less than this much larger than the request is taken whole.
constexpr uint32_t CB_SPLIT_MIN = 13;
// Words added for each page boundary that a growth crosses (marker item and
// the size words around it).
constexpr uint32_t CB_BOUNDARY_WORDS = 4;
constexpr uint32_t CB_MARKER_SIZE = 2;
constexpr uint32_t CB_ARRAY_PAGES = 100;

bool double_free_reported = false;

bool is_item_kind(const uint32_t* w) {
  uint8_t kind = hb_kind(w);
  return kind == (hb_paged(w) ? HBLOCK_KIND_PAGED_ITEMS : HBLOCK_KIND_ITEMS);
}

uint32_t* item_block_words(handle_block block) {
  uint32_t* w = hblock_words(block);
  if (w && w[HB_CHECK_WORD] == HBLOCK_CHECK && is_item_kind(w)) return w;
  return nullptr;
}

// Takes the first free item larger than n; 0 when none is.
uint32_t take_first_fit(uint32_t* w, uint32_t n) {
  uint32_t capacity = w[HB_CAPACITY_WORD];
  uint32_t link_at = CB_FREE_HEAD_WORD;
  // The list runs upwards; anything else is a damaged list and ends the walk.
  for (uint32_t i = w[link_at]; i > link_at && i < capacity; link_at = i, i = w[i]) {
    uint32_t size = cb_size(w, i);
    if (size == 0) break;  // the end marker
    if (size <= n) continue;
    if (size - n < CB_SPLIT_MIN) {
      w[link_at] = w[i];
      memset(w + i, 0, size);
      return i;
    }
    uint32_t rounded = mem_round4(n);
    uint32_t rest_index = i + rounded / 4 + 1;
    uint32_t link = w[i];
    memset(w + i, 0, rounded + 2);
    cb_set_size(w, i, rounded + 2);
    cb_set_size(w, rest_index, size - rounded - 4);
    w[rest_index] = link;
    w[link_at] = rest_index;
    return i;
  }
  return 0;
}

// The last free item before the end marker, and the word that links to it.
struct last_free {
  uint32_t item;     // 0 when the list holds only the end marker
  uint32_t link_at;  // the word linking to `item`
  uint32_t end_link_at;  // the word linking to the end marker
};

last_free find_last_free(const uint32_t* w) {
  uint32_t capacity = w[HB_CAPACITY_WORD];
  last_free last{0, 0, CB_FREE_HEAD_WORD};
  uint32_t link_at = CB_FREE_HEAD_WORD;
  for (uint32_t i = w[link_at]; i > link_at && i < capacity && cb_size(w, i) != 0; link_at = i, i = w[i]) {
    last.item = i;
    last.link_at = link_at;
    last.end_link_at = i;
  }
  return last;
}

// Where new free space starts after the end marker moves to word `end`: the
// last free item when it runs up to the old end marker, else the old end
// marker's place.
void growth_start(const uint32_t* w, uint32_t& first, uint32_t& link_at) {
  uint32_t old_end = w[HB_CAPACITY_WORD] - 1;
  last_free last = find_last_free(w);
  if (last.item && 4ull * last.item + cb_size(w, last.item) >= 4ull * (old_end - 1)) {
    first = last.item;
    link_at = last.link_at;
  } else {
    first = old_end;
    link_at = last.end_link_at;
  }
}

uint32_t boundaries_between(uint64_t from, uint64_t to) {
  return static_cast<uint32_t>((to - 1) / PAGE_WORDS - (from - 1) / PAGE_WORDS);
}

// Grows the block for a request of n bytes. Returns the new array, or null
// when the block may not or cannot grow (page mode).
uint32_t* grow_items(handle_block block, uint32_t* w, uint32_t n, bool free_growth, uint32_t page) {
  uint32_t capacity = w[HB_CAPACITY_WORD];
  if (w[HB_STEP_WORD] > HB_MAX_STEP) w[HB_STEP_WORD] = HB_DEFAULT_WORDS;
  uint64_t grown = uint64_t{capacity} + w[HB_STEP_WORD] + (n + 3) / 4 + 2;
  grown += uint64_t{CB_BOUNDARY_WORDS} * boundaries_between(capacity, grown);

  uint32_t first = 0, link_at = 0;
  growth_start(w, first, link_at);
  if (!free_growth) {
    uint64_t page_end = uint64_t{page} * PAGE_WORDS + PAGE_WORDS - 1;
    if (grown > page_end) grown = page_end;
    if (grown <= capacity) return nullptr;
    // Even a block grown to the end of the page could not hold the request.
    if (page_end >= CB_MAX_WORDS ||
        cb_lay_free_space(w, link_at, first, static_cast<uint32_t>(page_end - 1), true) <= n)
      return nullptr;
  }
  if (grown >= CB_MAX_WORDS) {
    report_numbered(LEVEL_FATAL, MSG_CBLOCK_TOO_LARGE, static_cast<unsigned>(n), block);
    return nullptr;
  }
  auto* moved = static_cast<uint32_t*>(mem_sized_realloc(w, grown * 4, static_cast<uint32_t>(grown * 4)));
  if (!moved) {
    if (free_growth) report_numbered(LEVEL_FATAL, MSG_CBLOCK_GROW, static_cast<unsigned>(n), block);
    return nullptr;
  }
  master_slot_set(block, moved);
  cb_lay_free_space(moved, link_at, first, static_cast<uint32_t>(grown - 1), false);
  moved[HB_CAPACITY_WORD] = moved[HB_USED_WORD] = static_cast<uint32_t>(grown);
  return moved;
}


}  // namespace

uint32_t cb_lay_free_space(uint32_t* w, uint32_t link_at, uint32_t first, uint32_t end, bool dry) {
  uint32_t largest = 0;
  auto free_item = [&](uint32_t item, uint32_t size) {
    if (size > largest) largest = size;
    if (dry) return;
    cb_set_size(w, item, size);
    w[link_at] = item;
    link_at = item;
  };
  auto marker = [&](uint32_t item) {
    if (!dry) cb_set_size(w, item, CB_MARKER_SIZE);
  };
  uint32_t item = first;
  while (item < end) {
    uint32_t boundary = (item / PAGE_WORDS + 1) * PAGE_WORDS;
    if (boundary >= end) {
      // The rest lies within one page; it ends where the end marker's size word starts.
      if (end - 1 > item) free_item(item, 4 * (end - 1 - item));
      break;
    }
    if (boundary - item >= 2) {
      // A free item up to the page's last word, whose upper half holds the
      // size of the marker item at the boundary; the marker's data is the
      // lower half of the boundary word, whose upper half holds the size of
      // the next item.
      free_item(item, 4 * (boundary - 1 - item));
      marker(boundary);
      item = boundary + 1;
    } else {
      // The item starts in the page's last word: it becomes the marker itself.
      marker(item);
      item = boundary;
    }
  }
  if (!dry) {
    w[link_at] = end;
    cb_set_size(w, end, 0);
    w[end] = 0;
  }
  return largest;
}

handle_block cblock_create(uint32_t size_bytes, uint32_t step_bytes, bool paged) {
  uint32_t capacity = hb_initial_words(size_bytes);
  if (capacity != 0 && capacity <= CB_FIRST_ITEM) capacity = CB_FIRST_ITEM + 1;
  uint8_t kind = paged ? HBLOCK_KIND_PAGED_ITEMS : HBLOCK_KIND_ITEMS;
  uint32_t* w = capacity && capacity < CB_MAX_WORDS ? hb_new_array(capacity, kind, paged, hb_step_words(step_bytes))
                                                    : nullptr;
  if (!w) {
    report_numbered(LEVEL_FATAL, MSG_HBLOCK_CREATE, static_cast<unsigned>(size_bytes));
    return 0;
  }
  cb_lay_free_space(w, CB_FREE_HEAD_WORD, CB_FIRST_ITEM, capacity - 1, false);
  return master_slot_take(w);
}

uint32_t cblock_alloc_item(handle_block block, uint32_t size_bytes, bool free_growth, uint32_t page) {
  uint32_t* w = item_block_words(block);
  if (!w) {
    report_message(LEVEL_INTERNAL, "CBLKNM1033%x,%s", block, message_text(MSG_INTERNAL_SUFFIX));
    return 0;
  }
  // Item sizes live in 16 bits and no item crosses a page, so a request must
  // fit the largest item a page can hold.
  if (size_bytes > CB_MAX_REQUEST || size_bytes > CBLOCK_MAX_ITEM_BYTES) {
    report_numbered(LEVEL_FATAL, MSG_CBLOCK_ITEM_SIZE, static_cast<unsigned>(size_bytes), block);
    return 0;
  }
  for (;;) {
    if (uint32_t index = take_first_fit(w, size_bytes)) return index;
    w = grow_items(block, w, size_bytes, free_growth, page);
    if (!w) return 0;
  }
}

void cblock_free_item(handle_block block, uint32_t index) {
  if (index == 0) return;
  uint32_t* w = item_block_words(block);
  if (!w) {
    report_message(LEVEL_INTERNAL, "CBF1013%s", message_text(MSG_INTERNAL_SUFFIX));
    return;
  }
  uint32_t capacity = w[HB_CAPACITY_WORD];
  // The item must lie between the first item and the end marker.
  bool listed = index < CB_FIRST_ITEM || index >= capacity - 1;
  uint32_t prev = 0;
  uint32_t next = w[CB_FREE_HEAD_WORD];
  while (!listed) {
    uint32_t floor = prev ? prev : CB_FREE_HEAD_WORD;
    if (next <= floor || next >= capacity) {
      listed = true;  // a damaged list: leave it as it is
    } else if (next >= index) {
      break;
    } else if (cb_size(w, next) == 0) {
      listed = true;  // the list ended first
    } else {
      prev = next;
      next = w[next];
    }
  }
  if (!listed && next == index) listed = true;
  // An item inside a free item was freed before and merged into it.
  if (!listed && prev && 4ull * prev + cb_size(w, prev) + 2 > 4ull * index) listed = true;
  if (listed) {
    if (!double_free_reported) {
      double_free_reported = true;
      report_message(LEVEL_INTERNAL, "CBF2023%s", message_text(MSG_INTERNAL_SUFFIX));
    }
    return;
  }

  uint32_t item = index;
  uint32_t size = cb_size(w, index);
  if (prev && 4ull * prev + cb_size(w, prev) + 2 >= 4ull * index &&
      cb_size(w, prev) + size + 2 <= 0xFFFFu) {
    item = prev;
    size = cb_size(w, prev) + size + 2;
    cb_set_size(w, item, size);
  } else {
    w[prev ? prev : CB_FREE_HEAD_WORD] = index;
  }
  uint32_t next_size = cb_size(w, next);
  if (next_size != 0 && 4ull * item + size + 2 >= 4ull * next && size + next_size + 2 <= 0xFFFFu) {
    cb_set_size(w, item, size + next_size + 2);
    w[item] = w[next];
  } else {
    w[item] = next;
  }
}

uint32_t cblock_item_size(handle_block block, uint32_t index) {
  const uint32_t* w = hblock_words(block);
  if (!w || index == 0 || index >= w[HB_CAPACITY_WORD]) return 0;
  return cb_size(w, index);
}

uint32_t cblock_add_string(handle_block block, const char* text, uint32_t extra) {
  if (!text || !*text) return 0;
  std::string keep;
  text = stable_text(block, text, keep);
  size_t length = strlen(text);
  uint64_t size = uint64_t{length} + extra;
  // Too long for any item: the item allocation refuses it with its message.
  uint32_t request = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  uint32_t index = cblock_alloc_item(block, request, true, 0);
  if (index) memcpy(hblock_at(block, index), text, length + 1);
  return index;
}

uint32_t cblock_replace_string(handle_block block, uint32_t index, const char* text, uint32_t extra) {
  if (!text || !*text) {
    cblock_free_item(block, index);
    return 0;
  }
  if (index == 0) return cblock_add_string(block, text, extra);
  std::string keep;
  text = stable_text(block, text, keep);
  size_t length = strlen(text);
  uint32_t size = cblock_item_size(block, index);
  if (uint64_t{length} + extra < size) {
    char* data = hblock_at(block, index);
    memcpy(data, text, length + 1);
    memset(data + length + 1, 0, size - length - 1);
    return index;
  }
  cblock_free_item(block, index);
  return cblock_add_string(block, text, extra);
}

uint32_t cblock_array_alloc(handle_block* blocks, int32_t count, uint32_t size, int32_t current,
                            int32_t* page_counter, int32_t* out_block) {
  int32_t local_page = 0;
  if (!page_counter) page_counter = &local_page;
  if (*page_counter < 0) *page_counter = 0;
  if (current < 0 || current >= count) current = 0;
  for (; *page_counter < static_cast<int32_t>(CB_ARRAY_PAGES); ++*page_counter, current = 0) {
    for (int32_t b = current; b < count; ++b) {
      if (!blocks[b]) blocks[b] = cblock_create(0, 0, false);
      uint32_t index = cblock_alloc_item(blocks[b], size, false, static_cast<uint32_t>(*page_counter));
      if (index) {
        if (out_block) *out_block = b;
        return index;
      }
    }
  }
  report_numbered(LEVEL_FATAL, MSG_CBLOCK_ARRAY_FULL, static_cast<unsigned>(size));
  return 0;
}

void cblock_forget_reports() { double_free_reported = false; }
