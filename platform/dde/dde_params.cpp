// The lParam of the DDE messages: an allocated pair of values for the
// messages that carry a handle beside an atom, the two words otherwise.
#include <atomic>
#include <cstring>

#include "platform/win32/dde.h"

namespace {

// Packs two pointer-sized values into a global memory block whose handle serves as the lParam, for
// the message kinds is_packed lists. The block belongs to whoever holds the lParam until
// FreeDDElParam or ReuseDDElParam takes it; unpacking doesn't free it. The counter rises with each
// packed block and falls with each one freed.
std::atomic<int> pairs_alive{0};

bool is_packed(UINT message) {
  return message == WM_DDE_ACK || message == WM_DDE_ADVISE || message == WM_DDE_DATA || message == WM_DDE_POKE;
}

struct value_pair {
  UINT_PTR low;
  UINT_PTR high;
};

bool read_pair(LPARAM lparam, value_pair* out) {
  HGLOBAL block = reinterpret_cast<HGLOBAL>(lparam);
  // The exact size is the test that a handle really is a packed pair, made before its memory is
  // read.
  if (GlobalSize(block) != sizeof(value_pair)) return false;
  void* at = GlobalLock(block);
  if (!at) return false;
  std::memcpy(out, at, sizeof *out);
  GlobalUnlock(block);
  return true;
}

bool write_pair(HGLOBAL block, UINT_PTR low, UINT_PTR high) {
  void* at = GlobalLock(block);
  if (!at) return false;
  const value_pair pair{low, high};
  std::memcpy(at, &pair, sizeof pair);
  GlobalUnlock(block);
  return true;
}

}  // namespace

LPARAM PackDDElParam(UINT message, UINT_PTR low, UINT_PTR high) {
  if (!is_packed(message)) return MAKELPARAM(int(low), int(high));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(value_pair));
  if (!block) return 0;
  if (!write_pair(block, low, high)) {
    GlobalFree(block);
    return 0;
  }
  ++pairs_alive;
  return reinterpret_cast<LPARAM>(block);
}

// Both outputs are optional, and both are zeroed when the block can't be read.
BOOL UnpackDDElParam(UINT message, LPARAM lparam, UINT_PTR* low, UINT_PTR* high) {
  if (!is_packed(message)) {
    if (low) *low = LOWORD(uintptr_t(lparam));
    if (high) *high = HIWORD(uintptr_t(lparam));
    return TRUE;
  }
  value_pair pair{};
  if (!read_pair(lparam, &pair)) {
    if (low) *low = 0;
    if (high) *high = 0;
    return FALSE;
  }
  if (low) *low = pair.low;
  if (high) *high = pair.high;
  return TRUE;
}

BOOL FreeDDElParam(UINT message, LPARAM lparam) {
  if (!is_packed(message)) return TRUE;
  HGLOBAL block = reinterpret_cast<HGLOBAL>(lparam);
  // GlobalFree returns null on success, so a non-null result means the block still exists and
  // stays counted.
  if (GlobalSize(block) != sizeof(value_pair) || GlobalFree(block) != nullptr) return FALSE;
  --pairs_alive;
  return TRUE;
}

// Overwrites the block in place when both messages are packed, which leaves the count alone;
// otherwise the old one is freed and a new lParam made. Callers must go on with the returned
// value, as the old one may be gone.
LPARAM ReuseDDElParam(LPARAM lparam, UINT message_in, UINT message_out, UINT_PTR low, UINT_PTR high) {
  if (is_packed(message_in) && is_packed(message_out)) {
    HGLOBAL block = reinterpret_cast<HGLOBAL>(lparam);
    if (GlobalSize(block) == sizeof(value_pair) && write_pair(block, low, high)) return lparam;
  }
  FreeDDElParam(message_in, lparam);
  return PackDDElParam(message_out, low, high);
}

int plat_dde_pairs_alive() { return pairs_alive.load(); }
