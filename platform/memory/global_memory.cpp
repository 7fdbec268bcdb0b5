// Global memory blocks in a table of ids behind one lock.
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/memory.h"

namespace {

// Hands out 32-bit ids for heap blocks and finds the block again from its id. The low 16 bits of
// an id are a slot index, the high 16 bits the generation that slot had when the block was placed
// in it. Freed slots are reused with a new generation, so an old id stops matching. Lookups and
// changes to the table happen under its one mutex, and failures are reported through SetLastError.
struct block {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  UINT flags = 0;
  UINT locks = 0;
};

struct slot {
  // Stays behind when the block is freed, so the next use of the slot can step it on; 0 means
  // never used.
  uint16_t generation = 0;
  std::unique_ptr<block> b;
};

struct table {
  std::mutex mu;
  std::vector<slot> slots;
  std::vector<uint16_t> free;
};

table& the_table() {
  static table* t = new table();  // never destroyed: blocks may be freed during exit
  return *t;
}

// Blocks stop below 2 GiB, as they did where a size was a signed 32-bit
// number.
constexpr size_t largest_block = 0x7FFFFFFF;

// Never null, so a locked block of 0 bytes still has an address.
std::unique_ptr<uint8_t[]> allocate(size_t bytes, bool zero) {
  if (bytes > largest_block) return nullptr;
  auto p = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
  if (p && zero) std::memset(p.get(), 0, bytes ? bytes : 1);
  return p;
}

// The caller must hold the table's mutex, and the pointer is good only while it does. Returns null
// for a zero, stale or freed id; the index is checked before the slot is read.
block* find_locked(HGLOBAL h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  table& t = the_table();
  uint32_t index = uint32_t(v & 0xFFFF);
  uint16_t generation = uint16_t(v >> 16);
  if (v == 0 || v > 0xFFFFFFFFu || generation == 0 || index >= t.slots.size() ||
      t.slots[index].generation != generation || !t.slots[index].b)
    return nullptr;
  return t.slots[index].b.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto b = std::make_unique<block>();
  b->bytes = allocate(bytes, flags & GMEM_ZEROINIT);
  if (!b->bytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->size = bytes;
  b->flags = flags & ~GMEM_ZEROINIT;
  table& t = the_table();
  std::lock_guard<std::mutex> g(t.mu);
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    // An index has to fit in 16 bits, so at most 65536 slots exist.
    if (t.slots.size() >= 0x10000) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    index = uint32_t(t.slots.size());
    t.slots.emplace_back();
  }
  slot& s = t.slots[index];
  // Runs 1 to 0x7FFF and then back to 1, never 0, so no id is null. Slot 3 first gives 0x00010003,
  // and after a free and reuse 0x00020003.
  s.generation = uint16_t(s.generation % 0x7FFF + 1);
  s.b = std::move(b);
  return reinterpret_cast<HGLOBAL>(uintptr_t((uint32_t(s.generation) << 16) | index));
}

LPVOID GlobalLock(HGLOBAL h) {
  std::lock_guard<std::mutex> g(the_table().mu);
  block* b = find_locked(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The count stops at GMEM_LOCKCOUNT, the mask GlobalFlags reports it through.
  if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard<std::mutex> g(the_table().mu);
  block* b = find_locked(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // FALSE here means the last lock went; NO_ERROR tells it from the failures above.
  if (--b->locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

size_t GlobalSize(HGLOBAL h) {
  std::lock_guard<std::mutex> g(the_table().mu);
  block* b = find_locked(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}

UINT GlobalFlags(HGLOBAL h) {
  std::lock_guard<std::mutex> g(the_table().mu);
  block* b = find_locked(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return b->locks & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  table& t = the_table();
  std::lock_guard<std::mutex> g(t.mu);
  if (address) {
    for (size_t i = 0; i < t.slots.size(); ++i) {
      const slot& s = t.slots[i];
      // Only a block's start address matches, not one inside it.
      if (s.b && s.b->bytes.get() == address)
        return reinterpret_cast<HGLOBAL>(uintptr_t((uint32_t(s.generation) << 16) | i));
    }
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  table& t = the_table();
  // Declared outside the locked scope, so the bytes are released after the mutex is.
  std::unique_ptr<block> gone;
  {
    std::lock_guard<std::mutex> g(t.mu);
    if (!find_locked(h)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return h;
    }
    uint32_t index = uint32_t(reinterpret_cast<uintptr_t>(h) & 0xFFFF);
    gone = std::move(t.slots[index].b);
    t.free.push_back(uint16_t(index));
  }
  return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, size_t bytes, UINT flags) {
  std::lock_guard<std::mutex> g(the_table().mu);
  block* b = find_locked(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Changes flags only; `bytes` is ignored.
  if (flags & GMEM_MODIFY) {
    b->flags = (b->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) | (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
    return h;
  }
  if (b->locks && bytes > b->size && !(flags & GMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bytes <= b->size && b->locks) {
    // Shrinking in place keeps a locked block's address.
    b->size = bytes;
    return h;
  }
  // The old block stays untouched if this fails. On success only the bytes are replaced, so the id
  // stays the same while the address changes.
  auto fresh = allocate(bytes, false);
  if (!fresh) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  size_t kept = bytes < b->size ? bytes : b->size;
  std::memcpy(fresh.get(), b->bytes.get(), kept ? kept : 0);
  // Growing from 8 to 4096 keeps 8 bytes and clears 4088, with or without GMEM_ZEROINIT.
  if (bytes > kept) std::memset(fresh.get() + kept, 0, bytes - kept);
  b->bytes = std::move(fresh);
  b->size = bytes;
  return h;
}
