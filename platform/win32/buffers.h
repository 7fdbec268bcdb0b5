#pragma once
// Copying results into caller buffers the way Win32 functions do.
#include <algorithm>
#include <string_view>

#include "platform/win32/types.h"

// The "length or size needed" rule (GetCurrentDirectory, GetTempPath,
// GetEnvironmentVariable...): when `text` and its terminator fit in `size`
// units, copies them and returns the length without the terminator; else
// copies nothing and returns the size needed, terminator included.
template <typename Char>
DWORD plat_copy_or_size(std::basic_string_view<Char> text, Char* buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char(0);
  return static_cast<DWORD>(text.size());
}
