#pragma once
// Copying one file between native paths, shared by CopyFileW and the shell's
// file operations: bytes, permission bits and last write time, written under
// a temporary name in the target's folder and renamed over the target.
#include <string>

#include "platform/win32/types.h"

// 0 on success, else a Win32 error code (ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION, or the errno's code).
DWORD plat_copy_file(const std::string& from_native, const std::string& to_native, bool fail_if_exists);
