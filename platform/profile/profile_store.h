#pragma once
// The profile functions' common part, in UTF-8, for the UTF-8 and UTF-16
// entry points: lookups return whole texts, and two templates copy them into
// caller buffers with Windows' truncation rules.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace plat_profile {

// Read results. Missing file: nullopt / empty, with *file_missing set.
std::optional<std::string> value(std::string_view file, std::string_view section, std::string_view key,
                                 bool* file_missing = nullptr);
std::vector<std::string> section_names(std::string_view file, bool* file_missing = nullptr);
std::vector<std::string> key_names(std::string_view file, std::string_view section,
                                   bool* file_missing = nullptr);
std::vector<std::string> section_lines(std::string_view file, std::string_view section,
                                       bool* file_missing = nullptr);
// Writes; nullopt means "delete". False with errno set on failure.
bool write_value(std::string_view file, std::string_view section, std::optional<std::string_view> key,
                 std::optional<std::string_view> value);
bool write_section(std::string_view file, std::string_view section,
                   std::optional<std::vector<std::string>> lines);

// One pair of surrounding quotes removed.
std::string unquote(std::string_view value);
// Trailing blanks removed (the default value).
std::string trim_right(std::string_view text);
// The leading number, GetPrivateProfileInt's way; nullopt for an empty text.
std::optional<UINT> leading_number(std::string_view text);

// Copies one value: cut to size - 1 when it does not fit.
template <typename Char>
DWORD copy_value(std::basic_string_view<Char> text, Char* out, DWORD size) {
  if (!out || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = Char(0);
  return static_cast<DWORD>(n);
}

// Copies a list of NUL-terminated items ending with a second NUL; when it
// does not fit, the last item is cut, the list still ends with two NULs and
// the result is size - 2 (Windows' rule).
template <typename Char>
DWORD copy_list(const std::vector<std::basic_string<Char>>& items, Char* out, DWORD size) {
  if (!out || size == 0) return 0;
  if (size == 1) {
    out[0] = Char(0);
    return 0;
  }
  size_t free = size - 1;  // room before the final terminator
  Char* at = out;
  for (const auto& item : items) {
    size_t need = item.size() + 1;
    if (need >= free) {
      if (free > 0) {
        std::copy(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(free - 1), at);
        at += free - 1;
        *at++ = Char(0);
      }
      *at = Char(0);
      return size - 2;
    }
    std::copy(item.begin(), item.end(), at);
    at += item.size();
    *at++ = Char(0);
    free -= need;
  }
  *at = Char(0);
  if (at == out) out[1] = Char(0);  // an empty list is two NULs
  return static_cast<DWORD>(at - out);
}

}  // namespace plat_profile
