#pragma once
// Module resources with Win32 names, over the per-module tables of
// platform/resources/ (filled by the resource compiler). A null module is the
// program. Strings are kept in blocks of 16 as Windows keeps them; icons and
// cursors (RT_GROUP_ICON, RT_GROUP_CURSOR) are whole .ico and .cur files, and
// a bitmap (RT_BITMAP) is a DIB without its file header.
#include "platform/resources/resource_table.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

struct HRSRC__ {};
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

#ifndef RT_STRING
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_DLGINIT MAKEINTRESOURCEW(240)
#endif

// The resource, or null with ERROR_RESOURCE_TYPE_NOT_FOUND /
// ERROR_RESOURCE_NAME_NOT_FOUND. Note Windows' order: name, then type.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The resource's bytes as a handle, its pointer (read-only), its size. The
// bytes stay valid while the module is loaded; FreeResource does nothing.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

// String `id` of the module into `buffer` (cut to size - 1 units and
// terminated); its length, 0 when there is none. With size 0 the buffer
// receives a read-only pointer to the text itself (not terminated) and the
// result is its full length, as on Windows.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
// The module's string `id` (empty when none), for the layer's own callers.
std::u16string plat_load_string(HINSTANCE module, UINT id, bool* found = nullptr);

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
