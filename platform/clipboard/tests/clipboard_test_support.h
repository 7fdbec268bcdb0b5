#pragma once
// Global memory blocks made from bytes and read back, for the clipboard tests.
#include <cstring>
#include <string>

#include "platform/win32/memory.h"

namespace clipboard_test {

inline HGLOBAL global_of(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

inline std::string bytes_of(void* h) {
  size_t n = GlobalSize(h);
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string out(p, n);
  GlobalUnlock(h);
  return out;
}

}  // namespace clipboard_test
