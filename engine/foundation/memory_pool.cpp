// Pools: bump allocation in a chain of chunks of one size, freed as a whole.
// The pool's descriptor lives at the front of its first chunk.
#include <cstring>

#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

namespace {

struct pool_chunk {
  uint32_t remaining;
  uint32_t capacity;  // data bytes of this chunk
  pool_chunk* next;
};
static_assert(sizeof(pool_chunk) % MEM_GRAIN == 0);

constexpr uint32_t POOL_DEFAULT_DATA = 1996;
// Requests below this size move the search start to the chunk that served
// them, so the nearly full chunks before it are no longer searched.
constexpr uint32_t POOL_SMALL_REQUEST = 33;
constexpr uint64_t POOL_MAX_REQUEST = 0xFFFFFFFFu - sizeof(pool_chunk) - MEM_GRAIN;

char* chunk_data(pool_chunk* chunk) { return reinterpret_cast<char*>(chunk + 1); }

// A chunk's data is cleared as it is handed out, not when the chunk is
// made: a pool sized for a long run that a short one barely uses (the run
// store's chunk is 100 bytes a slot) leaves the rest of its pages untouched
// (clearing all of it cost a page fault for each 4 KB never used).
pool_chunk* new_chunk(uint32_t capacity, uint32_t taken, bool clear = true) {
  auto* chunk = static_cast<pool_chunk*>(mem_raw_alloc(sizeof(pool_chunk) + capacity));
  if (!chunk) return nullptr;
  chunk->capacity = capacity;
  chunk->remaining = capacity - taken;
  chunk->next = nullptr;
  if (clear) std::memset(chunk_data(chunk), 0, taken);
  return chunk;
}

}  // namespace

struct mem_pool {
  pool_chunk* first;
  pool_chunk* search;
  uint32_t chunk_size;
  uint32_t unused;
};
static_assert(sizeof(mem_pool) % MEM_GRAIN == 0);

namespace {

mem_pool* global_pool = nullptr;

pool_chunk* descriptor_chunk(mem_pool* pool) { return reinterpret_cast<pool_chunk*>(pool) - 1; }

}  // namespace

void* engine_global_buffer = nullptr;

mem_pool* pool_create(uint32_t chunk_size) {
  uint32_t data = chunk_size == 0 ? POOL_DEFAULT_DATA : (chunk_size - 1) & ~3u;
  if (data > POOL_MAX_REQUEST) data = static_cast<uint32_t>(POOL_MAX_REQUEST) & ~3u;
  // The first chunk also holds the descriptor.
  uint32_t first_capacity = data < sizeof(mem_pool) ? sizeof(mem_pool) : data;
  pool_chunk* chunk = new_chunk(first_capacity, sizeof(mem_pool));
  if (!chunk) {
    report_numbered(LEVEL_FATAL, MSG_POOL_CREATE, static_cast<unsigned>(chunk_size));
    return nullptr;
  }
  auto* pool = reinterpret_cast<mem_pool*>(chunk_data(chunk));
  pool->first = pool->search = chunk;
  pool->chunk_size = data;
  return pool;
}

namespace {

void* pool_take(mem_pool* pool, size_t size, bool may_fail, bool clear) {
  if (!pool) return nullptr;
  if (size > POOL_MAX_REQUEST) {
    if (!may_fail) report_numbered(LEVEL_FATAL, MSG_POOL_ALLOC, static_cast<unsigned>(0xFFFFFFFFu));
    return nullptr;
  }
  uint32_t rounded = static_cast<uint32_t>(mem_round_grain(size));

  pool_chunk* last = nullptr;
  for (pool_chunk* chunk = pool->search ? pool->search : pool->first; chunk; chunk = chunk->next) {
    if (chunk->remaining >= rounded) {
      char* memory = chunk_data(chunk) + chunk->capacity - chunk->remaining;
      chunk->remaining -= rounded;
      if (size < POOL_SMALL_REQUEST) pool->search = chunk;
      if (clear) std::memset(memory, 0, rounded);
      return memory;
    }
    last = chunk;
  }

  bool own = rounded > pool->chunk_size;
  pool_chunk* chunk = new_chunk(own ? rounded : pool->chunk_size, rounded, clear);
  if (!chunk) {
    if (!may_fail) report_numbered(LEVEL_FATAL, MSG_POOL_ALLOC, static_cast<unsigned>(rounded));
    return nullptr;
  }
  if (last) {
    last->next = chunk;
  } else if (pool->first) {
    pool_chunk* tail = pool->first;
    while (tail->next) tail = tail->next;
    tail->next = chunk;
  } else {
    report_message(LEVEL_INTERNAL, "BLKN1013%s", message_text(MSG_INTERNAL_SUFFIX));
    pool->first = chunk;
  }
  if (!pool->search) pool->search = chunk;
  return chunk_data(chunk);
}

}  // namespace

void* pool_alloc(mem_pool* pool, size_t size, bool may_fail) { return pool_take(pool, size, may_fail, true); }

void* pool_alloc_unzeroed(mem_pool* pool, size_t size, bool may_fail) { return pool_take(pool, size, may_fail, false); }

void pool_destroy(mem_pool* pool) {
  if (!pool) return;
  pool_chunk* home = descriptor_chunk(pool);
  pool_chunk* chunk = pool->first;
  bool home_seen = false;
  while (chunk) {
    pool_chunk* next = chunk->next;
    if (chunk == home) {
      home_seen = true;  // freed last: the walk still reads the descriptor
    } else {
      mem_raw_free(chunk);
    }
    chunk = next;
  }
  if (!home_seen) report_message(LEVEL_INTERNAL, "BLK1032%s", message_text(MSG_INTERNAL_SUFFIX));
  mem_raw_free(home);
}

char* pool_strdup(mem_pool* pool, const char* text) {
  if (!text) text = "";
  size_t length = strlen(text);
  auto* copy = static_cast<char*>(pool_alloc(pool, length + 1));
  if (copy) memcpy(copy, text, length + 1);
  return copy;
}

mem_pool* engine_global_pool() {
  if (!global_pool) global_pool = pool_create(0);
  return global_pool;
}

void* work_pool_head = nullptr;

void reset_work_pool() {
  constexpr size_t LIST_HEAD_BYTES = 12;
  work_pool_head = nullptr;
  if (global_pool) pool_destroy(global_pool);
  global_pool = nullptr;
  work_pool_head = pool_alloc(engine_global_pool(), LIST_HEAD_BYTES);
}

void free_memory_globals() {
  master_slots_free_all();
  if (global_pool) {
    pool_destroy(global_pool);
    global_pool = nullptr;
  }
  work_pool_head = nullptr;
  mem_free(engine_global_buffer);
  engine_global_buffer = nullptr;
  scratch_release_forced();
  cblock_forget_reports();
}
