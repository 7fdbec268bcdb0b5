#include "host/huge_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

void reserve_heap_on_huge_pages(size_t bytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' allocators keep no heap top of their own.
  (void)bytes;
#else
  constexpr uintptr_t HUGE = uintptr_t{2} << 20;
  // The top grown by one block and given back: the top is then free from
  // `top` to the break.
  void* grown = malloc(bytes);
  if (!grown) return;
  free(grown);
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  const size_t free_top = mallinfo2().keepcost;
  if (free_top < bytes || free_top > end) return;
  const uintptr_t top = end - free_top;
  uintptr_t from = (top + HUGE - 1) & ~(HUGE - 1);
  if (from - top < 64) from += HUGE;
  const uintptr_t to = end & ~(HUGE - 1);
  if (to <= from) return;
  // Advised before anything is written there: a page touched first leaves
  // its 2 MB on small pages.
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
  // A block whose chunk spans [top, from), kept for good, so that the next
  // block carved from the top begins on a huge page. A chunk takes 16 bytes
  // more than asked (its size words), which keeps `from` a multiple of 16
  // away: where the block lands elsewhere it is given back, and the blocks
  // that follow begin below the huge pages instead.
  void* pad = malloc(from - top - 16);
  if (reinterpret_cast<uintptr_t>(pad) != top + 16) free(pad);
#endif
}
