#pragma once
// Win32 file and folder functions over the platform's path resolution
// (platform/files/paths.h): "\" or "/", drive letters, names matched without
// regard to case, relative paths against the layer's current folder. Paths
// come back in native form ("/home/x/file", "/" separators), which every
// function here accepts again. Failures set GetLastError.
#include "platform/win32/types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// The current folder without a trailing "/" (except "/"): the length, or the
// size needed (terminator included) when `size` is too small.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);
// The full native path (components that do not exist kept as written);
// *file_part, when asked for, points at the last component in `buffer`.
DWORD GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part);
// ERROR_ALREADY_EXISTS when the name exists in any case, ERROR_PATH_NOT_FOUND
// when the parent does not.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// Removes an empty folder.
BOOL RemoveDirectoryW(LPCWSTR path);
BOOL DeleteFileW(LPCWSTR path);
// Without MOVEFILE_REPLACE_EXISTING an existing target fails with
// ERROR_ALREADY_EXISTS. Moves between file systems fail (ERROR_NOT_SAME_DEVICE).
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
// FILE_ATTRIBUTE_DIRECTORY for folders; for files FILE_ATTRIBUTE_READONLY
// when not writable, FILE_ATTRIBUTE_HIDDEN for names starting with ".", else
// FILE_ATTRIBUTE_NORMAL. INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributesW(LPCWSTR path);

// ---- Copies, attributes, names -------------------------------------------
// Copies the bytes, the permission bits and the last write time; the copy is
// written under a temporary name and renamed over the target. An existing
// target with `fail_if_exists` fails with ERROR_FILE_EXISTS; a read-only
// target (no write bit) with ERROR_ACCESS_DENIED; a source or target that an
// open handle does not share (read for the source, write for the target)
// with ERROR_SHARING_VIOLATION.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists);
// FILE_ATTRIBUTE_READONLY takes every write bit away; without it a file
// without write bits gets the owner's back. The other bits have no
// counterpart (hidden is a leading "." in the name) and are ignored.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
// There are no short names: an existing path comes back as given (the
// "length or size needed" rule); a missing one fails.
DWORD GetShortPathNameW(LPCWSTR long_path, LPWSTR short_path, DWORD size);
// "<folder>/<first three units of prefix><hex>.TMP" into `out` (MAX_PATH
// units). With `unique` 0 a free number is found and the empty file
// created; otherwise the name is only formed. The number used, or 0
// (ERROR_DIRECTORY when the folder does not exist).
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out);
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;
// Every drive letter is the one file system here: null, "X:", "X:" and an
// existing folder are DRIVE_FIXED; anything else DRIVE_NO_ROOT_DIR.
UINT GetDriveTypeW(LPCWSTR root);

// ---- Searching a folder ----------------------------------------------------
// A search handle is a kernel object (win32/thread.h) that only FindClose
// closes; INVALID_HANDLE_VALUE when nothing matched.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using HANDLE = void*;  // as in win32/thread.h
constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));
// The entries of the pattern's folder whose names match its last part by
// Windows wildcard rules ("." and ".." included below the root), in the
// order of their names without regard to case. ERROR_FILE_NOT_FOUND when
// none matches, ERROR_PATH_NOT_FOUND when the folder does not exist. Names
// longer than MAX_PATH - 1 units are left out.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);
