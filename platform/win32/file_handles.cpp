// Win32 file handles over file descriptors, with the in-process share table.
#include "platform/win32/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files/paths.h"
#include "platform/files/share_table.h"
#include "platform/text/unicode.h"
#include "platform/thread/kernel_objects.h"
#include "platform/win32/error.h"

namespace {

// Implements Win32 file calls on POSIX descriptors. CreateFileW resolves the path, opens it,
// enters the open in the share table and wraps a file_record in a kernel object whose handle it
// returns. The other calls find the record again through record_of, or with_rights when an access
// right is needed, and hold a shared_ptr to it while they work. The file position lives in the
// descriptor, so reads, writes and seeks on one handle share it. The record's destructor undoes
// the open when the last reference goes.
struct file_record {
  int fd = -1;
  DWORD access = 0;
  bool delete_on_close = false;
  std::string native;
  ~file_record() {
    // The share entry is keyed by this record's address, so it has to go before the memory does.
    plat_share::remove(this);
    if (fd >= 0) close(fd);
    if (delete_on_close) unlink(native.c_str());
  }
};

constexpr int64_t EPOCH_1601 = 11644473600ll;  // seconds from 1601 to 1970

// FILETIME counts 100 ns steps from 1601, split into two 32-bit halves. 1970 becomes
// 116444736000000000, and 199 ns past a second adds 1 step.
FILETIME to_filetime(const timespec& t) {
  uint64_t v = uint64_t((int64_t(t.tv_sec) + EPOCH_1601) * 10000000ll + t.tv_nsec / 100);
  return FILETIME{DWORD(v), DWORD(v >> 32)};
}

// Inverse of to_filetime: 116444736000000015 gives tv_sec 0 and tv_nsec 1500.
timespec from_filetime(const FILETIME& f) {
  int64_t v = int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  timespec t;
  t.tv_sec = time_t(v / 10000000 - EPOCH_1601);
  t.tv_nsec = long(v % 10000000) * 100;
  return t;
}

// Null, all zeros and all ones each mean "leave this time as it is"; SetFileTime turns them into
// UTIME_OMIT.
bool unset(const FILETIME* f) {
  return !f || (f->dwLowDateTime == 0 && f->dwHighDateTime == 0) ||
         (f->dwLowDateTime == 0xFFFFFFFF && f->dwHighDateTime == 0xFFFFFFFF);
}

// The record behind a file handle (kept alive while in use), or null with
// ERROR_INVALID_HANDLE.
std::shared_ptr<file_record> record_of(HANDLE h) {
  // The mutex covers both the lookup and the copy of the shared_ptr, so the record stays alive
  // after the lock is released. The kind check is what makes the static cast below valid.
  std::lock_guard<std::mutex> g(plat_kernel::kernel_mutex());
  plat_kernel::object* obj = plat_kernel::find_locked(h, plat_kernel::object_kind::file);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<file_record>(obj->payload);
}

std::shared_ptr<file_record> with_rights(HANDLE h, DWORD rights) {
  auto r = record_of(h);
  // One matching bit of rights is enough. For a bad handle the error set by record_of is kept.
  if (r && !(r->access & rights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return r;
}

HANDLE fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flags, HANDLE) {
  if (!name || !*name || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
    return fail(ERROR_INVALID_PARAMETER);
  std::string path = plat_utf16_to_utf8(plat_wview(name));
  bool creating = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  std::string native = plat_native_path(path, creating);
  if (native.empty()) {
    // The second lookup, in creating mode, tells a missing file from a missing folder: if the path
    // resolves that way, only the file itself was absent.
    if (errno == ENOENT && !plat_native_path(path, true).empty()) return fail(ERROR_FILE_NOT_FOUND);
    return fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : plat_error_from_errno(errno));
  }
  struct stat before;
  bool existed = stat(native.c_str(), &before) == 0;
  if (!existed && !creating) return fail(ERROR_FILE_NOT_FOUND);
  if (existed && disposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS);
  bool is_dir = existed && S_ISDIR(before.st_mode);
  if (is_dir && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) return fail(ERROR_ACCESS_DENIED);
  bool wants_write = (access & plat_share::write_rights) != 0;
  // CREATE_ALWAYS may empty a file without write access being asked for, whereas TRUNCATE_EXISTING
  // is refused without it.
  bool truncate = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  if (disposition == TRUNCATE_EXISTING && !wants_write) return fail(ERROR_INVALID_PARAMETER);
  // A file with no write bit for anyone counts as read-only. The test is explicit because open
  // would let root through regardless of the mode.
  if (existed && !is_dir && (wants_write || truncate) && !(before.st_mode & 0222)) return fail(ERROR_ACCESS_DENIED);

  int oflags = O_CLOEXEC;
  bool wants_read = (access & plat_share::read_rights) != 0;
  if (is_dir)
    oflags |= O_RDONLY | O_DIRECTORY;
  else if (wants_write)
    oflags |= wants_read ? O_RDWR : O_WRONLY;
  else
    oflags |= O_RDONLY;
  // O_EXCL keeps existed true to what open does: a file that appears after the stat makes open
  // fail with EEXIST instead of being taken for a new one.
  if (creating && !existed) oflags |= O_CREAT | O_EXCL;
  // A file only read is opened without waiting (a FIFO would wait for a
  // writer) and must be a regular file or a folder: a device or FIFO read
  // as a file never ends or never starts.
  const bool read_only = !is_dir && !wants_write;
  if (read_only) oflags |= O_NONBLOCK;
  // The mode governs later opens only, so a file created read-only can still be written through
  // this handle.
  int mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(native.c_str(), oflags, mode);
  if (fd < 0) {
    DWORD e = errno == EEXIST ? ERROR_FILE_EXISTS : plat_error_from_errno(errno);
    return fail(e);
  }
  struct stat st;
  fstat(fd, &st);
  if (read_only) {
    if (!S_ISREG(st.st_mode)) {
      close(fd);
      return fail(ERROR_ACCESS_DENIED);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  // From here the record owns the descriptor, and an early return closes it through the
  // destructor.
  auto rec = std::make_shared<file_record>();
  rec->fd = fd;
  rec->access = access;
  rec->native = native;
  // The file is emptied only once the share modes allow this open.
  if (!plat_share::add(st.st_dev, st.st_ino, access, share, rec.get())) return fail(ERROR_SHARING_VIOLATION);
  // ftruncate fails on a descriptor opened only for reading, as CREATE_ALWAYS without write access
  // gives; truncating by path covers that case.
  if (truncate && ftruncate(fd, 0) != 0 && ::truncate(native.c_str(), 0) != 0)
    return fail(plat_error_from_errno(errno));
  // Set only after the share check and the truncation, so that a refused open does not delete the
  // file.
  rec->delete_on_close = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  auto obj = std::make_shared<plat_kernel::object>();
  obj->kind = plat_kernel::object_kind::file;
  obj->payload = rec;
  HANDLE h = plat_kernel::add_object(obj);
  if (!h) return fail(ERROR_TOO_MANY_OPEN_FILES);
  // The last error is set on success too: ERROR_ALREADY_EXISTS beside a valid handle tells the
  // caller that the file was there before.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : NO_ERROR);
  return h;
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read_count, void* overlapped) {
  if (read_count) *read_count = 0;
  if (overlapped || (!buffer && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto r = with_rights(h, plat_share::read_rights);
  if (!r) return FALSE;
  DWORD done = 0;
  // read may return less than asked, so the loop runs until count is reached or the file ends.
  // Asking 16 bytes of a 10-byte file reads 10, then 0, and returns TRUE with 10; at the end of
  // the file it is TRUE with 0.
  while (done < count) {
    ssize_t n = ::read(r->fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(plat_error_from_errno(errno));
      if (read_count) *read_count = done;
      return FALSE;
    }
    if (n == 0) break;
    done += DWORD(n);
  }
  if (read_count) *read_count = done;
  return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, void* overlapped) {
  if (written) *written = 0;
  if (overlapped || (!buffer && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto r = with_rights(h, plat_share::write_rights);
  if (!r) return FALSE;
  // Append-only rights write at the end whatever the position.
  if (!(r->access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) lseek(r->fd, 0, SEEK_END);
  DWORD done = 0;
  while (done < count) {
    ssize_t n = ::write(r->fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes is treated as a full disk, since retrying it could loop forever. The
    // bytes already written are still reported.
    if (n <= 0) {
      SetLastError(n < 0 ? plat_error_from_errno(errno) : ERROR_DISK_FULL);
      if (written) *written = done;
      return FALSE;
    }
    done += DWORD(n);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG high, DWORD method) {
  auto r = record_of(h);
  if (!r) return INVALID_SET_FILE_POINTER;
  // Without high, distance is signed; with it, distance is just the low half. So -1 moves back one
  // byte when high is null, but means 4294967295 when *high is 0.
  int64_t offset = high ? int64_t((uint64_t(uint32_t(*high)) << 32) | uint32_t(distance)) : int64_t(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The target is worked out before moving, so a negative one gets its own error and leaves the
  // position unchanged.
  off_t base = whence == SEEK_SET ? 0 : lseek(r->fd, 0, whence);
  if (base < 0 || base + offset < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  off_t now = lseek(r->fd, base + offset, SEEK_SET);
  if (now < 0) {
    SetLastError(plat_error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = LONG(uint64_t(now) >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so callers need NO_ERROR
  // here to tell success from failure.
  SetLastError(NO_ERROR);
  return DWORD(uint64_t(now));
}

DWORD GetFileSize(HANDLE h, LPDWORD high) {
  auto r = record_of(h);
  struct stat st;
  if (!r || fstat(r->fd, &st) != 0) {
    if (r) SetLastError(plat_error_from_errno(errno));
    return INVALID_FILE_SIZE;
  }
  if (high) *high = DWORD(uint64_t(st.st_size) >> 32);
  // Cleared for the same reason as in SetFilePointer: a size of 4294967295 has a low half equal to
  // INVALID_FILE_SIZE.
  SetLastError(NO_ERROR);
  return DWORD(uint64_t(st.st_size));
}

BOOL SetEndOfFile(HANDLE h) {
  auto r = with_rights(h, plat_share::write_rights);
  if (!r) return FALSE;
  // The current position becomes the new size: bytes beyond it are cut, or the file grows with
  // zeros up to it.
  off_t at = lseek(r->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(r->fd, at) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto r = with_rights(h, plat_share::write_rights);
  if (!r) return FALSE;
  // fdatasync gives EINVAL for a descriptor that does not support syncing, which counts as
  // flushed.
  if (fdatasync(r->fd) != 0 && errno != EINVAL) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto r = record_of(h);
  if (!r) return FALSE;
  struct statx sx;
  if (statx(r->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  auto ts = [](const struct statx_timestamp& t) { return timespec{time_t(t.tv_sec), long(t.tv_nsec)}; };
  // stx_mask tells whether the file system supplied a birth time; if not, the last write time
  // stands in.
  if (creation) *creation = to_filetime(ts((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime));
  if (access) *access = to_filetime(ts(sx.stx_atime));
  if (write) *write = to_filetime(ts(sx.stx_mtime));
  return TRUE;
}

BOOL SetFileTime(HANDLE h, const FILETIME*, const FILETIME* access, const FILETIME* write) {
  auto r = record_of(h);
  if (!r) return FALSE;
  timespec times[2];
  // futimens takes the access time first and the modification time second. It has no slot for a
  // creation time, so that argument is ignored.
  times[0] = unset(access) ? timespec{0, UTIME_OMIT} : from_filetime(*access);
  times[1] = unset(write) ? timespec{0, UTIME_OMIT} : from_filetime(*write);
  if (futimens(r->fd, times) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}
