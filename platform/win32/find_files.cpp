// FindFirstFileW, FindNextFileW and FindClose: a folder is read once when the
// search starts; the search handle holds the matching entries.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/files/wildcard.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/thread/kernel_objects.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"

namespace {

// The state of one search: a sorted list that FindFirstFileW fills before the handle exists, and
// the index of the entry FindNextFileW hands out next. Later changes in the folder do not show up
// in it.
struct search {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// Seconds since 1970 as a FILETIME.
FILETIME file_time(const timespec& t) {
  constexpr uint64_t EPOCH_1601 = 11644473600ull;  // seconds from 1601 to 1970
  // Whole seconds become 100 ns units and the nanoseconds are cut to the same unit, so 250 ns adds
  // 2. The start of 1970 gives 116444736000000000. A time before 1970 wraps as unsigned and the
  // addition brings it back into range, down to 1601.
  uint64_t v = (uint64_t(t.tv_sec) + EPOCH_1601) * 10000000ull + uint64_t(t.tv_nsec) / 100;
  return FILETIME{DWORD(v), DWORD(v >> 32)};
}

bool describe(const std::string& native, const std::u16string& name, WIN32_FIND_DATAW* out) {
  struct stat st;
  // An entry that vanished after readdir, or a link without a target, fails stat and is left out
  // by the caller. *out is written only on success.
  if (stat(native.c_str(), &st) != 0 || name.size() >= MAX_PATH) return false;
  // Zeroing supplies the terminator of cFileName, an empty short name and a size of 0 for folders.
  WIN32_FIND_DATAW d{};
  if (S_ISDIR(st.st_mode)) {
    d.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || access(native.c_str(), W_OK) != 0)
      d.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (!S_ISREG(st.st_mode)) d.dwFileAttributes |= FILE_ATTRIBUTE_SYSTEM;
    uint64_t size = uint64_t(st.st_size);
    // A size of 5 GiB, 0x140000000, splits into high 1 and low 0x40000000.
    d.nFileSizeHigh = DWORD(size >> 32);
    d.nFileSizeLow = DWORD(size);
  }
  // ".git" is hidden, but "." fails the length test and ".." is excluded by name.
  if (name.size() > 1 && name[0] == u'.' && name != u"..") d.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!d.dwFileAttributes) d.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  d.ftCreationTime = file_time(st.st_ctim);
  d.ftLastAccessTime = file_time(st.st_atim);
  d.ftLastWriteTime = file_time(st.st_mtim);
  std::copy(name.begin(), name.end(), d.cFileName);
  *out = d;
  return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view asked = plat_wview(pattern);
  size_t slash = asked.find_last_of(u"\\/");
  // The cut falls after the last slash or, without one, after a drive's colon: "dir\*.txt" is cut
  // at 4, "C:*.txt" at 2. A bare "*.txt" has cut 0 and searches the current folder.
  size_t cut = slash != std::u16string_view::npos ? slash + 1 : (asked.size() >= 2 && asked[1] == u':' ? 2 : 0);
  std::u16string file(asked.substr(cut));
  std::string folder = cut ? plat_native_path(plat_utf16_to_utf8(asked.substr(0, cut))) : plat_current_directory();
  if (folder.empty() || !plat_is_directory(folder)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A pattern that ends in a slash names no entry to match; the folder is tested first so that a
  // missing one is still reported as such.
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  auto found = std::make_shared<search>();
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      // The root has no "." or "..", as a drive's root has none.
      if (folder == "/" && (name == "." || name == "..")) continue;
      std::u16string wide = plat_utf8_to_utf16(name);
      if (!plat_wildcard_match(file, wide)) continue;
      WIN32_FIND_DATAW d;
      if (describe(folder == "/" ? "/" + name : folder + "/" + name, wide, &d)) found->entries.push_back(d);
    }
    closedir(dir);
  }
  if (found->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Names that differ only in case fold to the same text, so their raw units decide and the order
  // does not depend on readdir.
  std::sort(found->entries.begin(), found->entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    std::u16string fa = plat_fold_utf16(a.cFileName), fb = plat_fold_utf16(b.cFileName);
    return fa != fb ? fa < fb : std::u16string_view(a.cFileName) < std::u16string_view(b.cFileName);
  });
  *data = found->entries[0];
  // Entry 0 is returned by this call, so the first FindNextFileW starts at 1.
  found->next = 1;
  auto obj = std::make_shared<plat_kernel::object>();
  obj->kind = plat_kernel::object_kind::file_search;
  obj->payload = found;
  HANDLE h = plat_kernel::add_object(obj);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

BOOL FindNextFileW(HANDLE h, WIN32_FIND_DATAW* data) {
  std::shared_ptr<search> s;
  {
    std::lock_guard<std::mutex> g(plat_kernel::kernel_mutex());
    plat_kernel::object* obj = plat_kernel::find_locked(h, plat_kernel::object_kind::file_search);
    // Copying the shared pointer under the lock keeps the list alive even if another thread closes
    // the handle before this call is done.
    if (obj) s = std::static_pointer_cast<search>(obj->payload);
  }
  if (!s || !data) {
    // A bad handle is reported ahead of a null `data` when both are wrong.
    SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (s->next >= s->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = s->entries[s->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) { return plat_kernel::close_object(h, plat_kernel::object_kind::file_search); }
