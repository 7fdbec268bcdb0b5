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
