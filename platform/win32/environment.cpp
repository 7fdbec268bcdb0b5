// Win32 environment functions as UTF-16 wrappers of the special folders.
#include "platform/win32/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>


#include "platform/files/special_folders.h"
#include "platform/text/unicode.h"
#include "platform/win32/buffers.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"

// Answers Win32 queries for variables, folders, the user name and the host name from plat_*
// helpers and POSIX calls, converting their UTF-8 text to UTF-16 at the end. Single values and
// folders go out through plat_copy_or_size, while the two name functions share give_name, which
// reports the size through a pointer. A failure puts its code in SetLastError before returning 0
// or FALSE.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto value = plat_getenv(plat_utf16_to_utf8(plat_wview(name)));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return plat_copy_or_size<char16_t>(plat_utf8_to_utf16(*value), buffer, size);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  return plat_copy_or_size<char16_t>(plat_utf8_to_utf16(plat_special_folder(special_folder::temp)),
                                     buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  std::string folder = plat_special_folder(special_folder::windows);
  // The last character is dropped unseen, so this relies on the folder ending in "/". The length
  // test keeps a bare "/" whole.
  if (folder.size() > 1) folder.pop_back();
  return plat_copy_or_size<char16_t>(plat_utf8_to_utf16(folder), buffer, size);
}

// Each pass copies the text before a "%" and then settles one %NAME% pair. With A=1 and NO unset,
// "x%NO%A%" first yields "x%NO", restarts at the second "%", finds A and ends as "x%NO1"; the
// return is 6.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR out, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view in = plat_wview(source);
  std::u16string result;
  size_t i = 0;
  while (i < in.size()) {
    size_t open = in.find(u'%', i);
    if (open == std::u16string_view::npos) {
      result.append(in.substr(i));
      break;
    }
    result.append(in.substr(i, open - i));
    size_t close = in.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      result.append(in.substr(open));
      break;
    }
    std::u16string_view name = in.substr(open + 1, close - open - 1);
    auto value = name.empty() ? std::nullopt : plat_getenv(plat_utf16_to_utf8(name));
    if (value) {
      result += plat_utf8_to_utf16(*value);
      i = close + 1;
    } else {
      // Not a variable: the first "%" stays and the second may open one.
      result += u'%';
      result.append(name);
      i = close;
    }
  }
  // When the text does not fit nothing is written and no error is set, so the caller must compare
  // the return value with size.
  if (out && result.size() + 1 <= size) {
    std::copy(result.begin(), result.end(), out);
    out[result.size()] = 0;
  }
  return DWORD(result.size() + 1);
}

namespace {

// Copies `text` when it fits in `*size` units with its terminator; the
// count written back follows each function's own rule.
BOOL give_name(const std::u16string& text, LPWSTR buffer, LPDWORD size, bool count_terminator, DWORD overflow) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // For "bob" needed is 4: a success reports 4 when the terminator counts and 3 when it does not,
  // but a failure reports 4 either way.
  const DWORD needed = DWORD(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(overflow);
    return FALSE;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  *size = count_terminator ? needed : needed - 1;
  return TRUE;
}

}  // namespace

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  std::string name;
  passwd entry{}, *found = nullptr;
  std::vector<char> store(4096);
  // getpwuid_r returns 0 with a null found when the user has no entry, hence both tests. pw_name
  // points into store, so it is copied while store lives.
  if (getpwuid_r(getuid(), &entry, store.data(), store.size(), &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  if (name.empty())
    if (const char* user = std::getenv("USER")) name = user;
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return give_name(plat_utf8_to_utf16(name), buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  char host[256] = {};
  // One byte is held back so that a cut host name still ends in 0.
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return give_name(plat_utf8_to_utf16(host), buffer, size, false, ERROR_BUFFER_OVERFLOW);
}
