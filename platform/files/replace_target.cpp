// Replacing a file without replacing a device.
#include "platform/files/replace_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// Decides by the kind of the target whether a finished file may be renamed over it or its bytes
// must be written into it, then does so. plat_replace_with asks plat_replace_kind, and either
// renames or copies through open_in_place and write_all. lstat looks at a link itself, so a link
// to a device counts as a link and the rename replaces the link, not the device. Failures travel
// in errno, so it is saved across the cleanup calls.
replace_kind plat_replace_kind(const std::string& native) {
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return replace_kind::rename;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return replace_kind::rename;
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return replace_kind::in_place;
  return replace_kind::refused;
}

namespace {

bool write_all(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO keeps the caller from reading a stale value.
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The device or FIFO at `native`, open for writing and blocking again once
// open; -1 when it is not one any more or cannot be opened.
int open_in_place(const std::string& native) {
  int fd = open(native.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // Checked again on the open descriptor, because the path may name something else by now. The
  // open did not truncate, so a regular file met here keeps its bytes.
  if (fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool plat_write_in_place(const std::string& native, const void* data, size_t size) {
  int fd = open_in_place(native);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const char*>(data), size);
  int error = errno;
  if (close(fd) != 0 && ok) return false;
  errno = error;
  return ok;
}

bool plat_write_file_in_place(const std::string& from, const std::string& target) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open_in_place(target);
  bool ok = out >= 0;
  std::vector<char> buffer(1 << 16);
  while (ok) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write_all(out, buffer.data(), size_t(n));
  }
  int error = errno;
  if (out >= 0 && close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  close(in);
  errno = error;
  return ok;
}

bool plat_replace_with(const std::string& temp, const std::string& target) {
  bool ok = false;
  switch (plat_replace_kind(target)) {
    case replace_kind::rename:
      ok = rename(temp.c_str(), target.c_str()) == 0;
      break;
    case replace_kind::in_place:
      ok = plat_write_file_in_place(temp, target);
      break;
    case replace_kind::refused:
      errno = EISDIR;
      break;
  }
  int error = errno;
  // After a successful rename the name is already gone and unlink fails with ENOENT, which must
  // not replace the saved errno.
  unlink(temp.c_str());
  errno = error;
  return ok;
}
