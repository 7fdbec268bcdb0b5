// The last error is kept per thread, as Win32 does.
#include "platform/win32/error.h"

#include <cerrno>

namespace {
// Keeps one last-error code for each thread, starting at 0, and translates errno values to Win32
// codes. A failure on one thread leaves the code of the others alone.
thread_local DWORD last_error = 0;
}

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD code) { last_error = code; }

// Only returns the code; the caller passes it to SetLastError. Several errno values share a code,
// and one without a case becomes ERROR_GEN_FAILURE.
DWORD plat_error_from_errno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}
