#pragma once
// The Win32 registry functions over the platform's file-backed store
// (platform/registry/registry.h describes the store). HKEY is a pointer-sized
// opaque handle; the predefined roots have their Windows values. Strings are
// UTF-16 and REG_SZ data is stored as given (UTF-16LE bytes, with whatever
// terminator the caller included). Access rights are accepted and not checked.
#include "platform/win32/types.h"

struct plat_hkey;
using HKEY = plat_hkey*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;  // kept in memory, never saved
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// *disposition: REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR class_name, DWORD options,
                        REGSAM access, const SECURITY_ATTRIBUTES* security, PHKEY result,
                        LPDWORD disposition);
LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subkey, PHKEY result);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
// With `data` null and `size` given: the size in bytes. With a short
// *size: ERROR_MORE_DATA, *size set to the size needed (*type set too).
// `name` null or empty: the default value.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
// A key that has subkeys is refused (ERROR_ACCESS_DENIED), as on Windows.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subkey);
// Deletes `subkey` and everything below it; with `subkey` null, every
// subkey and value of `key` (the key itself stays).
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subkey);
// Subkeys in order without regard to case. *name_size: the buffer size in
// characters on entry, the name's length (no terminator) on return;
// ERROR_MORE_DATA when the buffer is short; ERROR_NO_MORE_ITEMS past the end.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPWSTR class_name, LPDWORD class_size, FILETIME* last_write);
// Values in the order first set; name as RegEnumKeyExW, data as RegQueryValueExW.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD data_size);
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR class_name, LPDWORD class_size, LPDWORD reserved,
                         LPDWORD subkeys, LPDWORD max_subkey_length, LPDWORD max_class_length,
                         LPDWORD values, LPDWORD max_value_name_length, LPDWORD max_value_size,
                         LPDWORD security_descriptor_size, FILETIME* last_write);
// Changes are saved as they are made, so this only checks the key.
LSTATUS RegFlushKey(HKEY key);
// The default value of `subkey` (null or empty: of `key`) as a REG_SZ text;
// *size in bytes, terminator included. A key without a default value gives
// the empty text; a value of another type ERROR_INVALID_DATA; a short
// buffer ERROR_MORE_DATA with *size the size needed.
LSTATUS RegQueryValueW(HKEY key, LPCWSTR subkey, LPWSTR value, PLONG size);
