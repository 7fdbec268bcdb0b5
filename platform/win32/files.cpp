// Win32 file functions as thin UTF-16 wrappers of platform/files/paths.h.
#include "platform/win32/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/paths.h"
#include "platform/files/share_table.h"
#include "platform/text/unicode.h"
#include "platform/win32/buffers.h"
#include "platform/win32/error.h"

namespace {

std::string utf8(LPCWSTR text) { return plat_utf16_to_utf8(plat_wview(text)); }

// Sets the last error for a path that did not resolve: a missing last
// component is ERROR_FILE_NOT_FOUND, a missing folder ERROR_PATH_NOT_FOUND.
void set_resolve_error(const std::string& path, int error) {
  // The error arrives as a copy because this second lookup may change errno. It accepts a missing
  // last component, so an empty result means that the folder itself does not resolve.
  if (error == ENOENT && plat_native_path(path, true).empty())
    SetLastError(ERROR_PATH_NOT_FOUND);
  else
    SetLastError(plat_error_from_errno(error));
}

std::string without_slash(std::string path) {
  // "/home/x/" becomes "/home/x"; the length test keeps the root from turning into an empty
  // string.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::u16string folder = plat_utf8_to_utf16(without_slash(plat_current_directory()));
  return plat_copy_or_size<char16_t>(folder, buffer, size);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = utf8(path);
  if (plat_set_current_directory(name)) return TRUE;
  // errno is saved at once, since the later lookup in set_resolve_error can overwrite it.
  int error = errno;
  if (error == ENOTDIR)
    SetLastError(ERROR_DIRECTORY);
  else
    set_resolve_error(name, error);
  return FALSE;
}

DWORD GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string full = plat_full_path(utf8(name));
  if (full.empty()) {
    SetLastError(plat_error_from_errno(errno));
    return 0;
  }
  std::u16string wide = plat_utf8_to_utf16(full);
  DWORD result = plat_copy_or_size<char16_t>(wide, buffer, size);
  if (file_part) {
    *file_part = nullptr;
    // The result equals the length only when the text was copied; a short buffer gives the size
    // with terminator instead, and *file_part stays null. For "/home/x/file" the last slash is at
    // 7, so the pointer is buffer + 8. The root has no last component.
    if (result == wide.size() && wide != u"/") *file_part = buffer + wide.find_last_of(u'/') + 1;
  }
  return result;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string name = utf8(path);
  if (plat_create_directory(name)) return TRUE;
  int error = errno;
  // Both a missing parent and a parent that is a file count as a bad path; other errors, such as
  // an existing name, keep their own translation.
  SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                   : plat_error_from_errno(error));
  return FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string name = utf8(path);
  std::string native = plat_native_path(name);
  if (native.empty()) {
    set_resolve_error(name, errno);
    return FALSE;
  }
  // rmdir itself refuses a folder with entries and a path that is not a folder, so no check comes
  // before it.
  if (rmdir(native.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string name = utf8(path);
  std::string native = plat_native_path(name);
  if (native.empty()) {
    set_resolve_error(name, errno);
    return FALSE;
  }
  // POSIX would unlink a file that is still open, so the refusal has to come from the share table
  // before the call. The flag is a literal because its constant is declared in file_handles.h,
  // which is not included here.
  if (!plat_share::path_allows(native.c_str(), 0x4 /* FILE_SHARE_DELETE */)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(native.c_str()) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string source = utf8(from), target = utf8(to);
  std::string source_native = plat_native_path(source);
  if (source_native.empty()) {
    set_resolve_error(source, errno);
    return FALSE;
  }
  // A rename takes the old name away, so open handles on the source must share deletion, as for
  // DeleteFileW.
  if (!plat_share::path_allows(source_native.c_str(), 0x4 /* FILE_SHARE_DELETE */)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
    std::string existing = plat_native_path(target);
    // Names match without regard to case, so renaming "File" to "file" finds the source itself as
    // the target. That is allowed even without the replace flag.
    if (!existing.empty() && existing != source_native) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  }
  // Only the target's folder has to exist. Testing it here lets a missing one be reported as
  // ERROR_PATH_NOT_FOUND before the rename is tried.
  if (plat_native_path(target, true).empty()) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat_error_from_errno(errno));
    return FALSE;
  }
  if (!plat_rename_file(source, target)) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, 0); }

DWORD GetFileAttributesW(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string name = utf8(path);
  std::string native = plat_native_path(name);
  struct stat st;
  if (native.empty()) {
    set_resolve_error(name, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  // stat follows symbolic links, so a link to a folder is reported as a folder.
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  // Folders return here, so they never carry the read-only or hidden flag from this function.
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = 0;
  // No write bit means read-only even for a user (root) whom access() lets
  // write anyway: that is what the file says of itself.
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || access(native.c_str(), W_OK) != 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  size_t cut = native.find_last_of('/');
  if (native[cut + 1] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it stands in when no other flag was set.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
