// One file copied through a temporary name.
#include "platform/files/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/share_table.h"
#include "platform/files/replace_target.h"
#include "platform/win32/error.h"

// Checks source and target, copies the bytes into a temporary file beside the target, and moves
// that over the target once everything has been written. The first error is kept in one variable;
// later steps are skipped once it is set, and the temporary is then removed.
DWORD plat_copy_file(const std::string& from, const std::string& to, bool fail_if_exists) {
  struct stat src;
  if (stat(from.c_str(), &src) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : plat_error_from_errno(errno);
  if (S_ISDIR(src.st_mode)) return ERROR_ACCESS_DENIED;
  struct stat dst;
  bool exists = stat(to.c_str(), &dst) == 0;
  if (exists && fail_if_exists) return ERROR_FILE_EXISTS;
  // Renaming over a file needs no write permission on the file itself, so a read-only target has
  // to be refused here: 0444 & 0222 is 0, while 0644 leaves 0200 and passes.
  if (exists && (S_ISDIR(dst.st_mode) || !(dst.st_mode & 0222))) return ERROR_ACCESS_DENIED;
  // Equal device and inode mean one file under two names, such as a hard link.
  if (exists && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return ERROR_SHARING_VIOLATION;
  if (!plat_share::allows(src.st_dev, src.st_ino, 0x1 /* FILE_SHARE_READ */) ||
      (exists && !plat_share::allows(dst.st_dev, dst.st_ino, 0x2 /* FILE_SHARE_WRITE */)))
    return ERROR_SHARING_VIOLATION;

  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return plat_error_from_errno(errno);
  std::string temp = to + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int out = mkstemp(name.data());
  if (out < 0) {
    DWORD e = plat_error_from_errno(errno);
    close(in);
    return e;
  }
  std::vector<char> buffer(65536);
  DWORD error = 0;
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = plat_error_from_errno(errno);
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = w < 0 ? plat_error_from_errno(errno) : ERROR_DISK_FULL;
        break;
      }
      done += w;
    }
    if (error) break;
  }
  close(in);
  // mkstemp creates the file with mode 0600, so the source's permission bits must be set
  // explicitly.
  if (!error && fchmod(out, src.st_mode & 07777) != 0) error = plat_error_from_errno(errno);
  timespec times[2] = {src.st_atim, src.st_mtim};
  // Set after the last write, which would otherwise move the modification time on.
  if (!error) futimens(out, times);
  // close can still report a failed write, so it comes before the target is replaced.
  if (close(out) != 0 && !error) error = plat_error_from_errno(errno);
  if (!error && !plat_replace_with(name.data(), to)) error = plat_error_from_errno(errno);
  if (error) unlink(name.data());
  return error;
}
