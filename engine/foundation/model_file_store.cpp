// Views of a model's stores for the checks of a loaded model: which indices
// start items in use, and how much room each has.
#include <cstring>

#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_file_internal.h"

// item() takes a word marked as a start for no header word.
static_assert(CB_FIRST_ITEM >= HBLOCK_HEADER_WORDS);

store_view::store_view(handle_block block) {
  const uint32_t* w = hblock_words(block);
  if (!w) return;
  words_ = w;
  length_ = w[HB_CAPACITY_WORD];
  used_ = w[HB_USED_WORD];
  uint8_t kind = hb_kind(w);
  item_block_ = kind == HBLOCK_KIND_ITEMS || kind == HBLOCK_KIND_PAGED_ITEMS;
  if (!item_block_ || length_ <= CB_FIRST_ITEM) return;
  // The same walk as the chunk check: items follow each other up to the end
  // marker, and the free chain marks the ones not in use.
  starts_.assign(length_, 0);
  start_marks_ = starts_.data();
  start_count_ = length_;
  // An item whose end passes the end marker ends the walk as the marker
  // does: one test a step (the walk's index is wide enough for any step).
  uint32_t next_free = w[CB_FREE_HEAD_WORD];
  uint8_t* starts = starts_.data();
  const uint64_t last = length_ - 1;
  for (uint64_t i = CB_FIRST_ITEM; i < last;) {
    const uint32_t size = cb_size(w, static_cast<uint32_t>(i));
    if (size == 0) {
      ++i;
      continue;
    }
    if (i == next_free)
      next_free = w[i];
    else
      starts[i] = 1;
    i += (size + 5) / 4;
  }
}

