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

// The name of the user running the process (from the password database, else
// USER): TRUE with *size the units copied, terminator included; FALSE with
// ERROR_INSUFFICIENT_BUFFER and *size the units needed when it does not fit.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// The machine's host name: TRUE with *size the units copied, terminator not
// included; FALSE with ERROR_BUFFER_OVERFLOW (file_handles.h) and *size the
// units needed.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
