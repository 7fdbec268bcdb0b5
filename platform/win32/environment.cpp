// Win32 environment functions as UTF-16 wrappers of the special folders.
#include "platform/win32/environment.h"

#include "platform/files/special_folders.h"
#include "platform/text/unicode.h"
#include "platform/win32/buffers.h"
#include "platform/win32/error.h"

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
  if (folder.size() > 1) folder.pop_back();
  return plat_copy_or_size<char16_t>(plat_utf8_to_utf16(folder), buffer, size);
}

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
  if (out && result.size() + 1 <= size) {
    std::copy(result.begin(), result.end(), out);
    out[result.size()] = 0;
  }
  return DWORD(result.size() + 1);
}
