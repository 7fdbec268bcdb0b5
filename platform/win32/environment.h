#pragma once
// Win32 environment and system-folder functions over
// platform/files/special_folders.h. Paths are native ("/" separators).
#include "platform/win32/types.h"

// The value of `name` through plat_getenv (so LOCALAPPDATA, APPDATA, TEMP,
// TMP, windir and SystemRoot always have one): its length, or the size
// needed (terminator included) when `size` is too small; 0 with
// ERROR_ENVVAR_NOT_FOUND when the variable has no value.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// The temporary folder, with a trailing "/" (as Windows gives it a trailing "\").
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// The "Windows" folder, without a trailing "/".
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// Replaces each %NAME% whose variable has a value (plat_getenv); others, and
// a lone "%", stay as written. The result's size in units, terminator
// included; the text is copied only when it fits in `size`.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR out, DWORD size);
