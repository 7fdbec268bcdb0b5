// Sized blocks: a hidden 32-bit word with the block's size right before the
// block, and the raw allocation that every other layer uses.
#include <cstdlib>
#include <cstring>

#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"

bool (*mem_failure_hook)(size_t bytes) = nullptr;

namespace {

// The size word is the last of four words before the block, so the block
// keeps the C library's 16-byte alignment. The one before it holds the
// bytes the allocation has room for past the head when a resize gave it
// more than asked (0: just its size).
constexpr size_t SIZED_HEAD = 16;
constexpr uint64_t SIZED_MAX = 0xFFFFFFFCu;  // the largest size whose rounding fits 32 bits
// Handle blocks grow by a step of a few thousand words at a time, so a
// block that grows to n bytes would be copied some n / step times, each
// copy as long as the block: a model of 300,000 equations spent minutes
// copying its blocks. A block resized to grow past this size is given half
// as much again, which the next resizes take without a copy.
constexpr size_t ROOM_FROM = 64 * 1024;

char* head_of(const void* block) { return static_cast<char*>(const_cast<void*>(block)) - SIZED_HEAD; }
uint32_t* size_word(const void* block) {
  return reinterpret_cast<uint32_t*>(static_cast<char*>(const_cast<void*>(block)) - 4);
}
uint32_t* room_word(const void* block) {
  return reinterpret_cast<uint32_t*>(static_cast<char*>(const_cast<void*>(block)) - 8);
}

}  // namespace

void* mem_raw_calloc(size_t bytes) {
  if (mem_failure_hook && mem_failure_hook(bytes)) return nullptr;
  return calloc(1, bytes ? bytes : 1);
}

void* mem_raw_alloc(size_t bytes) {
  if (mem_failure_hook && mem_failure_hook(bytes)) return nullptr;
  return malloc(bytes ? bytes : 1);
}

void* mem_raw_realloc(void* memory, size_t bytes) {
  if (mem_failure_hook && mem_failure_hook(bytes)) return nullptr;
  return realloc(memory, bytes ? bytes : 1);
}

void mem_raw_free(void* memory) { free(memory); }

void* mem_sized_alloc(size_t bytes, uint32_t stored) {
  if (bytes > SIZED_MAX) return nullptr;
  char* head = static_cast<char*>(mem_raw_calloc(SIZED_HEAD + bytes));
  if (!head) return nullptr;
  void* block = head + SIZED_HEAD;
  *size_word(block) = stored;
  return block;
}

void* mem_sized_alloc_unzeroed(size_t bytes, uint32_t stored) {
  if (bytes > SIZED_MAX || (mem_failure_hook && mem_failure_hook(SIZED_HEAD + bytes))) return nullptr;
  char* head = static_cast<char*>(malloc(SIZED_HEAD + bytes));
  if (!head) return nullptr;
  std::memset(head, 0, SIZED_HEAD);
  void* block = head + SIZED_HEAD;
  *size_word(block) = stored;
  return block;
}

void* mem_sized_realloc(void* block, size_t bytes, uint32_t stored) {
  if (!block) return mem_sized_alloc(bytes, stored);
  if (bytes > SIZED_MAX) return nullptr;
  uint32_t old_size = *size_word(block);
  char* moved = nullptr;
  if (bytes <= *room_word(block)) {
    // The room is there; a failure the hook asks for still fails.
    if (mem_failure_hook && mem_failure_hook(SIZED_HEAD + bytes)) return nullptr;
    moved = static_cast<char*>(block);
  } else {
    size_t held = bytes;
    if (bytes > old_size && bytes >= ROOM_FROM) held = bytes + bytes / 2 > SIZED_MAX ? SIZED_MAX : bytes + bytes / 2;
    char* head = static_cast<char*>(mem_raw_realloc(head_of(block), SIZED_HEAD + held));
    if (!head && held > bytes) {
      held = bytes;
      head = static_cast<char*>(mem_raw_realloc(head_of(block), SIZED_HEAD + held));
    }
    if (!head) return nullptr;
    moved = head + SIZED_HEAD;
    *room_word(moved) = held > bytes ? static_cast<uint32_t>(held) : 0;
  }
  if (bytes > old_size) memset(moved + old_size, 0, bytes - old_size);
  *size_word(moved) = stored;
  return moved;
}

void* mem_calloc(size_t size) {
  uint32_t rounded = size > SIZED_MAX ? 0 : mem_round4(static_cast<uint32_t>(size));
  void* block = rounded ? mem_sized_alloc(rounded, rounded) : nullptr;
  if (!block) report_numbered(LEVEL_FATAL, MSG_MEM_CALLOC, rounded ? rounded : 0xFFFFFFFFu);
  return block;
}

void* mem_alloc_try(size_t size) {
  if (size > SIZED_MAX) return nullptr;
  return mem_sized_alloc(size, static_cast<uint32_t>(size));
}

void* mem_realloc(void* block, size_t size) {
  uint32_t rounded = size > SIZED_MAX ? 0 : mem_round4(static_cast<uint32_t>(size));
  void* moved = rounded ? mem_sized_realloc(block, rounded, rounded) : nullptr;
  if (!moved) {
    report_numbered(LEVEL_FATAL, block ? MSG_MEM_REALLOC : MSG_MEM_CALLOC, rounded ? rounded : 0xFFFFFFFFu);
  }
  return moved;
}

void mem_free(void* block) {
  if (block) mem_raw_free(head_of(block));
}

uint32_t mem_block_size(const void* block) { return block ? *size_word(block) : 0; }

void* mem_clone_sized(const void* record) {
  if (!record) return nullptr;
  uint32_t size;
  memcpy(&size, record, sizeof size);
  // A record too short to hold its own size word still copies that word.
  uint32_t copied = size < 4 ? 4 : size;
  void* copy = mem_calloc(copied);
  if (copy) memcpy(copy, record, copied);
  return copy;
}
