// CopyFileW, SetFileAttributesW, short and temporary names, drive types.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/file_copy.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"
#include "platform/win32/buffers.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"

namespace {

// A null path must not get this far unless plat_wview accepts it, so the functions that require a
// path check the pointer before converting.
std::string utf8(LPCWSTR text) { return plat_utf16_to_utf8(plat_wview(text)); }

// The native path of an existing entry, or empty with the last error set.
std::string existing(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  std::string name = utf8(path);
  std::string native = plat_native_path(name);
  // errno is compared before the second call can overwrite it. Passing true accepts a missing last
  // component, so ENOENT with a folder that still resolves becomes ERROR_FILE_NOT_FOUND, and
  // everything else ERROR_PATH_NOT_FOUND.
  if (native.empty())
    SetLastError(errno == ENOENT && !plat_native_path(name, true).empty() ? ERROR_FILE_NOT_FOUND
                                                                          : ERROR_PATH_NOT_FOUND);
  return native;
}

}  // namespace

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) {
  std::string source = existing(from);
  if (source.empty()) return FALSE;
  if (!to || !*to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The target need not exist yet, so only its folder has to resolve here.
  std::string target = plat_native_path(utf8(to), true);
  if (target.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  DWORD error = plat_copy_file(source, target, fail_if_exists);
  if (error) SetLastError(error);
  return error == 0;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  std::string native = existing(path);
  if (native.empty()) return FALSE;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) return TRUE;  // folders keep their bits, as Windows ignores read-only on them
  mode_t mode = st.st_mode & 07777;
  // With the flag 0644 becomes 0444; without it 0444 becomes 0644, while 0464 stays as it is
  // because one write bit is enough.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~mode_t(0222);
  else if (!(mode & 0222))
    mode |= 0200;
  // chmod needs ownership of the file, so a request that changes nothing succeeds for other users
  // too.
  if (mode != (st.st_mode & 07777) && chmod(native.c_str(), mode) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetShortPathNameW(LPCWSTR long_path, LPWSTR short_path, DWORD size) {
  if (existing(long_path).empty()) return 0;
  std::u16string name(plat_wview(long_path));
  return plat_copy_or_size<char16_t>(name, short_path, size);
}

UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
  if (!folder || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = plat_native_path(utf8(folder));
  if (dir.empty() || !plat_is_directory(dir)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // The root already ends in a slash and must not get a second one.
  if (dir.back() != '/') dir += '/';
  std::u16string pre = prefix ? std::u16string(plat_wview(prefix).substr(0, 3)) : std::u16string();
  std::string head = dir + plat_utf16_to_utf8(pre);
  auto name_for = [&](UINT n) {
    char hex[16];
    // Only the low 16 bits count, so 0x1234A gives "234A.TMP"; the longest result, "FFFF.TMP",
    // fits the buffer with its terminator.
    snprintf(hex, sizeof hex, "%X.TMP", n & 0xFFFF);
    return head + hex;
  };
  auto put = [&](const std::string& name) {
    std::u16string wide = plat_utf8_to_utf16(name);
    // A name of exactly MAX_PATH units is refused as well, since the terminator needs the last
    // unit.
    if (wide.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return false;
    }
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = 0;
    return true;
  };
  if (unique) return put(name_for(unique)) ? (unique & 0xFFFF) : 0;
  // Start somewhere different each time, then look for a free number.
  UINT start = (GetTickCount() ^ UINT(getpid())) & 0xFFFF;
  for (UINT i = 0; i < 0xFFFF; ++i) {
    // n stays within 1 to 0xFFFF, because 0 would mean failure, and the loop meets each number
    // once. From start 0xFFFE it tries 0xFFFF, then wraps to 1.
    UINT n = (start + i) % 0xFFFF + 1;
    std::string name = name_for(n);
    // O_EXCL tests and creates in one step, so two processes cannot both take the same free name.
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      if (!put(name)) {
        unlink(name.c_str());
        return 0;
      }
      return n;
    }
    // Only a taken name is worth another number; an error such as a missing permission would come
    // back for each one.
    if (errno != EEXIST) {
      SetLastError(plat_error_from_errno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetDriveTypeW(LPCWSTR root) {
  if (!root) return DRIVE_FIXED;
  std::u16string_view r = plat_wview(root);
  auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  // A letter and colon with at most one slash is judged by its form alone, without asking the file
  // system. "C:\temp" is longer and goes on to the folder test.
  if ((r.size() == 2 || (r.size() == 3 && (r[2] == u'\\' || r[2] == u'/'))) && letter(r[0]) && r[1] == u':')
    return DRIVE_FIXED;
  if (r.empty()) return DRIVE_NO_ROOT_DIR;
  return plat_is_directory(plat_utf16_to_utf8(r)) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}
