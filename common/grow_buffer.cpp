// Growable buffers and string copies.
#include "common/grow_buffer.h"

#include <cstdlib>
#include <cstring>

namespace {

struct header {
  uint32_t marker, capacity, length;
};
static_assert(sizeof(header) == 12);

// The header lies directly before the data, so a caller's pointer is stepped back by its 12 bytes.
header* head_of(const void* buffer) {
  return reinterpret_cast<header*>(static_cast<char*>(const_cast<void*>(buffer)) - sizeof(header));
}

}  // namespace

void* GrowBuffer(void* buffer, int length) {
  if (length < 0) length = 0;
  // Rounds up to a multiple of 1024: 1 gives 1024, 1024 stays, 1025 gives 2048. In 64 bits the sum
  // cannot overflow for lengths near the int limit.
  uint64_t needed = (uint64_t(length) + 1023) / 1024 * 1024;
  if (needed > 0x7FFFFC00) return nullptr;
  if (buffer && head_of(buffer)->capacity >= needed) {
    head_of(buffer)->length = uint32_t(length);
    return buffer;
  }
  // realloc may move the block, so the caller must go on with the returned pointer. For a null
  // buffer it allocates a new block.
  void* block = realloc(buffer ? head_of(buffer) : nullptr, needed + sizeof(header));
  if (!block) return nullptr;
  header* h = static_cast<header*>(block);
  *h = header{GROW_BUFFER_MARKER, uint32_t(needed), uint32_t(length)};
  return h + 1;
}

void FreeGrowBuffer(void* buffer) {
  if (buffer) free(head_of(buffer));
}

uint32_t GrowBufferCapacity(const void* buffer) { return buffer ? head_of(buffer)->capacity : 0; }
uint32_t GrowBufferLength(const void* buffer) { return buffer ? head_of(buffer)->length : 0; }

char16_t* DupWideString(const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  auto* out = static_cast<char16_t*>(malloc((n + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  if (n) memcpy(out, text, n * sizeof(char16_t));
  out[n] = 0;
  return out;
}

char* DupNarrowString(const char* text) { return strdup(text ? text : ""); }
