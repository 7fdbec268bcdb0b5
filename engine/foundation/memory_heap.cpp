// Heaps: areas taken from a pool, each with a free list in address order.
// Blocks are carved from the end of a free block; freed blocks merge with
// both neighbours.
#include <cstring>

#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace {

// An area: its header, then `size` bytes of blocks. Free blocks are linked by
// their byte offset from the area's start (0 ends the list).
struct heap_area {
  uint32_t size;
  uint32_t free_head;
  mem_pool* pool;
  heap_area* next;
};
static_assert(sizeof(heap_area) % MEM_GRAIN == 0);

// A free block: the check value where an allocated block keeps its size,
// then its size, then the offset of the next free block.
struct free_block {
  uint32_t check;
  uint32_t size;
  uint32_t next;
};
// An allocated block: its size (header included) and a spare word that keeps
// the data at the grain's alignment.
constexpr uint32_t BLOCK_HEAD = 8;
constexpr uint32_t BLOCK_MIN = 16;
constexpr uint32_t FIRST_AREA_MIN = 64000;
constexpr uint32_t POOL_SLACK = 2020;
// A free block is split only when more than this would remain.
constexpr uint32_t SPLIT_REST = 32;
constexpr uint64_t HEAP_MAX_AREA = 0x7FFFFFFFu;

char* area_base(heap_area* area) { return reinterpret_cast<char*>(area); }
free_block* block_at(heap_area* area, uint32_t offset) {
  return reinterpret_cast<free_block*>(area_base(area) + offset);
}

}  // namespace

struct mem_heap {
  mem_pool* pool;
  heap_area* first;
  uint32_t area_size;
  uint32_t unused;
};

namespace {

heap_area* new_area(mem_heap* heap, uint32_t size) {
  auto* area = static_cast<heap_area*>(pool_alloc(heap->pool, sizeof(heap_area) + size));
  if (!area) return nullptr;
  area->size = size;
  area->pool = heap->pool;
  area->free_head = sizeof(heap_area);
  free_block* block = block_at(area, sizeof(heap_area));
  block->check = HBLOCK_CHECK;
  block->size = size;
  block->next = 0;
  heap_area** tail = &heap->first;
  while (*tail) tail = &(*tail)->next;
  *tail = area;
  return area;
}

// Takes b bytes from the free block at `offset` (linked from `*link`);
// returns the block's offset and sets b to the bytes actually taken.
uint32_t carve(heap_area* area, uint32_t* link, uint32_t offset, uint32_t& b) {
  free_block* block = block_at(area, offset);
  if (block->size - b > SPLIT_REST) {
    block->size -= b;
    return offset + block->size;
  }
  *link = block->next;
  b = block->size;
  return offset;
}

heap_area* area_holding(mem_heap* heap, const char* address) {
  for (heap_area* area = heap->first; area; area = area->next) {
    const char* start = area_base(area) + sizeof(heap_area);
    if (address >= start && address < start + area->size) return area;
  }
  return nullptr;
}

}  // namespace

mem_heap* heap_create(uint32_t size) {
  uint64_t area = mem_round_grain(size);
  if (area < FIRST_AREA_MIN) area = FIRST_AREA_MIN;
  if (area > HEAP_MAX_AREA) {
    report_numbered(LEVEL_FATAL, MSG_POOL_CREATE, static_cast<unsigned>(size));
    return nullptr;
  }
  mem_pool* pool = pool_create(static_cast<uint32_t>(area + POOL_SLACK));
  if (!pool) return nullptr;
  auto* heap = static_cast<mem_heap*>(pool_alloc(pool, sizeof(mem_heap)));
  heap->pool = pool;
  heap->area_size = static_cast<uint32_t>(area);
  if (!new_area(heap, heap->area_size)) return nullptr;
  return heap;
}

void* heap_alloc(mem_heap* heap, size_t size) {
  if (!heap) return nullptr;
  if (size > HEAP_MAX_AREA / 2 - BLOCK_HEAD - MEM_GRAIN) {
    report_numbered(LEVEL_FATAL, MSG_POOL_ALLOC, static_cast<unsigned>(size));
    return nullptr;
  }
  uint32_t b = static_cast<uint32_t>(mem_round_grain(size)) + BLOCK_HEAD;
  if (b < BLOCK_MIN) b = BLOCK_MIN;

  heap_area* found = nullptr;
  uint32_t offset = 0;
  for (heap_area* area = heap->first; area && !found; area = area->next) {
    uint32_t* link = &area->free_head;
    for (uint32_t at = *link; at != 0; at = *link) {
      free_block* block = block_at(area, at);
      if (block->size >= b) {
        found = area;
        offset = carve(area, link, at, b);
        break;
      }
      link = &block->next;
    }
  }
  if (!found) {
    uint32_t area_size = heap->area_size;
    if (b + sizeof(heap_area) >= area_size) area_size = 2 * b;
    found = new_area(heap, area_size);
    if (!found) return nullptr;
    offset = carve(found, &found->free_head, found->free_head, b);
  }

  char* block = area_base(found) + offset;
  memset(block, 0, b);
  memcpy(block, &b, sizeof b);
  return block + BLOCK_HEAD;
}

void heap_free(mem_heap* heap, void* memory) {
  if (!heap || !memory) return;
  char* address = static_cast<char*>(memory) - BLOCK_HEAD;
  heap_area* area = area_holding(heap, address);
  if (!area) return;  // not a block of this heap
  uint32_t offset = static_cast<uint32_t>(address - area_base(area));
  free_block* freed = block_at(area, offset);
  uint32_t size = freed->check;  // an allocated block keeps its size here
  // A block already free carries the check value; a size that does not fit
  // the area is not a block of ours. Either way nothing may change.
  if (size == HBLOCK_CHECK || size < BLOCK_MIN || size > area->size + sizeof(heap_area) - offset) return;

  uint32_t prev = 0;
  uint32_t next = area->free_head;
  while (next != 0 && next < offset) {
    prev = next;
    next = block_at(area, next)->next;
  }
  if (next == offset) return;
  if (prev != 0 && prev + block_at(area, prev)->size > offset) return;  // inside a free block

  freed->check = HBLOCK_CHECK;
  freed->size = size;
  freed->next = next;
  if (prev != 0) {
    block_at(area, prev)->next = offset;
  } else {
    area->free_head = offset;
  }
  if (next != 0 && offset + freed->size >= next) {
    free_block* following = block_at(area, next);
    freed->size += following->size;
    freed->next = following->next;
  }
  if (prev != 0) {
    free_block* preceding = block_at(area, prev);
    if (prev + preceding->size >= offset) {
      preceding->size += freed->size;
      preceding->next = freed->next;
    }
  }
}

void* heap_realloc(mem_heap* heap, void* memory, size_t size) {
  void* moved = heap_alloc(heap, size);
  if (moved && memory) {
    uint32_t old_block;
    memcpy(&old_block, static_cast<char*>(memory) - BLOCK_HEAD, sizeof old_block);
    size_t old_size = old_block - BLOCK_HEAD;
    memcpy(moved, memory, old_size < size ? old_size : size);
    heap_free(heap, memory);
  }
  return moved;
}

void heap_destroy(mem_heap* heap) {
  if (heap) pool_destroy(heap->pool);
}
