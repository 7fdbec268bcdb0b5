// Win32 library functions over the platform loader.
#include "platform/win32/loader.h"

#include <algorithm>

#include "platform/text/unicode.h"
#include "platform/win32/error.h"

HMODULE LoadLibraryW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The return address must be taken in this function's own body: it lies in the library that
  // called LoadLibraryW, and the folder search depends on it. Forwarding to LoadLibraryExW would
  // yield an address in this library instead.
  HMODULE module =
      plat_load_library(plat_utf16_to_utf8(plat_wview(name)), __builtin_return_address(0));
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  void* proc = plat_get_proc_address(module, name);
  if (!proc) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(proc);
}

BOOL FreeLibrary(HMODULE module) {
  if (plat_free_library(module)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::string path = plat_module_path(module);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::u16string wide = plat_utf8_to_utf16(path);
  // Tested after the path lookup, so a bad module gives ERROR_INVALID_HANDLE even when the buffer
  // is null.
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The + 1 is the terminator. With size 4, the four-unit path "/a/b" needs 5, so "/a/" and a null
  // are stored and 4 is returned; size 5 holds it whole and also returns 4.
  if (wide.size() + 1 > size) {
    std::copy(wide.begin(), wide.begin() + (size - 1), buffer);
    buffer[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = u'\0';
  // Clears any older error, because a result of 4 alone does not tell a whole path from a cut one.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

HMODULE LoadLibraryExW(LPCWSTR name, void* file, DWORD flags) {
  if (!name || !*name || file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const DWORD data = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                     LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
  // One data flag is enough to choose the data load, whatever else is set.
  unsigned load = (flags & data) ? plat_load_data : plat_load_normal;
  std::string utf8 = plat_utf16_to_utf8(plat_wview(name));
  const void* caller = __builtin_return_address(0);
  // Only the program's folder was asked for: a bare name is looked for there
  // and nowhere else.
  if ((flags & LOAD_LIBRARY_SEARCH_APPLICATION_DIR) &&
      !(flags & (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                 LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) &&
      utf8.find_first_of("/\\") == std::string::npos) {
    // No separator is added here, so the folder text must end with its own.
    utf8 = plat_module_folder_of(nullptr) + utf8;
    load |= plat_load_folder_only;
  }
  HMODULE module = plat_load_library(utf8, caller, load);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  HMODULE module = plat_find_module(name ? plat_utf16_to_utf8(plat_wview(name)) : std::string());
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? plat_module_of_address(name) : GetModuleHandleW(name);
  // GetModuleHandleW sets this error itself; the address lookup relies on it being set here. On
  // failure *out has already been overwritten with null.
  if (!*out) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
