#pragma once
// Win32-named wrappers of the platform loader (platform/loader/loader.h).
#include "platform/loader/loader.h"
#include "platform/win32/types.h"

// Windows declares INT_PTR (*)(); `void (*)()` is the type g++ lets any
// function pointer be cast from and to without -Wcast-function-type.
using FARPROC = void (*)();
using HINSTANCE = HMODULE;

// Loads by Windows name; the folder searched first (after a folder given in
// the name) is the one of the library that calls LoadLibraryW.
// ERROR_MOD_NOT_FOUND on failure.
HMODULE LoadLibraryW(LPCWSTR name);
// By name only: an ordinal (a "name" below 0x10000) finds nothing.
// ERROR_PROC_NOT_FOUND on failure.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The module's full native path (module null: the program). When it does not
// fit, it is cut to size - 1 characters and terminated, the result is `size`
// and the last error ERROR_INSUFFICIENT_BUFFER (as on Windows since XP).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
