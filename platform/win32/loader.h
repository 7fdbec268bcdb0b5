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
// By name; an ordinal (a "name" below 0x10000) is looked up in the library's
// DelvoOrdinalNames table (platform/loader/loader.h).
// ERROR_PROC_NOT_FOUND on failure.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// Flags of LoadLibraryExW. The data-file loads skip the library's init call;
// the search flags are accepted (the search order is always the loader's).
constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x1;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x20;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x40;
constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x100;
constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x200;
constexpr DWORD LOAD_LIBRARY_SEARCH_USER_DIRS = 0x400;
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800;
constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x1000;
// `file` must be null (ERROR_INVALID_PARAMETER otherwise). With
// LOAD_LIBRARY_SEARCH_APPLICATION_DIR as the only search flag, a name without
// a folder is loaded from the program's folder only.
HMODULE LoadLibraryExW(LPCWSTR name, void* file, DWORD flags);

// The loaded module by name (null: the program), no reference counted.
// ERROR_MOD_NOT_FOUND when none is loaded.
HMODULE GetModuleHandleW(LPCWSTR name);
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
// With FROM_ADDRESS, `name` is an address inside the module. References are
// never counted here (as if UNCHANGED_REFCOUNT were always given), so no
// FreeLibrary is owed.
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* out);

// A name in place of an ordinal (LPCSTR); true for an ordinal.
#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(uintptr_t(WORD(i))))
#endif
// The module's full native path (module null: the program). When it does not
// fit, it is cut to size - 1 characters and terminated, the result is `size`
// and the last error ERROR_INSUFFICIENT_BUFFER (as on Windows since XP).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
