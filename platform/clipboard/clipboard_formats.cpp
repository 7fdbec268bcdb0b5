// Registered clipboard formats: names kept for the process, ids from 0xC000.
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/error.h"

namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}
// A name's index plus 0xC000 is its id, so entries are only appended; removing or reordering them
// would change ids already handed out.
std::vector<std::u16string>& names() {
  static std::vector<std::u16string> n;
  return n;
}
constexpr UINT first_registered = 0xC000;

}  // namespace

UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view wanted = plat_wview(name);
  // Held from search to append, so two threads registering one name get the same id.
  std::lock_guard<std::mutex> g(lock());
  auto& list = names();
  for (size_t i = 0; i < list.size(); ++i)
    if (plat_equal_nocase(list[i], wanted)) return first_registered + UINT(i);
  // The last id is 0xC000 + 0x3FFF = 0xFFFF; names already registered are still found when the
  // table is full.
  if (list.size() >= 0x4000) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  list.emplace_back(wanted);
  return first_registered + UINT(list.size() - 1);
}

int GetClipboardFormatNameW(UINT format, LPWSTR out, int size) {
  std::u16string name;
  {
    std::lock_guard<std::mutex> g(lock());
    auto& list = names();
    // Testing the lower bound first keeps the unsigned subtraction from wrapping.
    if (format < first_registered || format - first_registered >= list.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    name = list[format - first_registered];
  }
  if (!out || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Long names are cut without an error: size 4 gives three characters, a zero and the result 3.
  size_t n = std::min<size_t>(name.size(), size_t(size) - 1);
  std::copy(name.begin(), name.begin() + n, out);
  out[n] = 0;
  return int(n);
}
