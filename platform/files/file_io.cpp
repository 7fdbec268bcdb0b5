// Whole-file reads and replace-by-rename writes.
#include "platform/files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/replace_target.h"

// Reads whole regular files within a size bound, and replaces files by writing a temporary that is
// renamed at the end. A replacement runs begin, write any number of times, then commit or abandon;
// the struct's fd tells whether it is still open, and -1 makes later calls fail or do nothing.
// Temporaries carry the writer's process id, which lets a later begin clear away those of dead
// processes. Failure paths save errno around the cleanup calls that could change it.
bool plat_read_file(const std::string& native_path, std::string& bytes, uint64_t max_bytes, uint64_t* size) {
  bytes.clear();
  // Only a regular file: a FIFO would block the reader, a device never end.
  int fd = open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    close(fd);
    errno = folder ? EISDIR : EINVAL;
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    close(fd);
    if (size) *size = static_cast<uint64_t>(st.st_size);
    errno = EFBIG;
    return false;
  }
  // Non-blocking mode was needed only to open a FIFO without waiting; the reads go back to normal.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char chunk[65536];
  for (;;) {
    // A file that grows while it is read ends the read at the bound too.
    if (bytes.size() > max_bytes) {
      close(fd);
      // This is the amount read so far, not the file's full size: with a bound of 100 and a file
      // that grew to 70000, it is 65536.
      if (size) *size = bytes.size();
      bytes.clear();
      errno = EFBIG;
      return false;
    }
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool plat_read_exactly(int fd, void* buffer, size_t size) {
  auto* at = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, at + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

namespace {

// The process id of a temporary's name past its prefix: "PID-N" with decimal
// digits only; 0 for any other name.
pid_t temporary_owner(const char* rest) {
  const char* dash = strchr(rest, '-');
  // At most nine digits keep the id within an int for atoi. "1234-7" gives 1234, while "-7",
  // "1234-" and "12-3-4" give 0.
  if (!dash || dash == rest || dash - rest > 9 || !dash[1]) return 0;
  for (const char* c = rest; *c; ++c)
    if (c != dash && (*c < '0' || *c > '9')) return 0;
  return static_cast<pid_t>(atoi(rest));
}

// Signal 0 only probes. A process owned by another user fails with EPERM and so counts as alive;
// ids of 0 or below would address process groups.
bool process_gone(pid_t pid) { return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void plat_remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
  // An empty prefix would match any file named like "1234-7".
  if (prefix.empty()) return;
  std::string path = folder.empty() ? std::string("./") : folder;
  if (path.back() != '/') path += '/';
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    if (!process_gone(temporary_owner(entry->d_name + prefix.size()))) continue;
    struct stat st;
    std::string stale = path + entry->d_name;
    if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(stale.c_str());
  }
  closedir(dir);
}

bool plat_begin_replacing(plat_replacing_file& file, const std::string& native_path, int mode) {
  // Shared by all threads, so two writers of the same path in one process get different temporary
  // names.
  static std::atomic<unsigned> counter{0};
  file = plat_replacing_file{};
  size_t cut = native_path.find_last_of('/');
  std::string folder = cut == std::string::npos ? std::string() : native_path.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? native_path : native_path.substr(cut + 1);
  plat_remove_stale_temporaries(folder, "." + base + ".tmp-");
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // For "/a/b.txt" in process 1234 the first name is "/a/.b.txt.tmp-1234-0". Staying in the same
    // folder keeps the rename on one filesystem.
    temp = folder + "." + base + ".tmp-" + std::to_string(getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  struct stat st;
  // The mode given to open is cut by the umask, so a replaced file's own bits are put back with
  // fchmod.
  if (stat(native_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  file.fd = fd;
  file.temp = temp;
  file.path = native_path;
  return true;
}

bool plat_write_replacing(plat_replacing_file& file, std::string_view bytes) {
  size_t done = 0;
  while (file.fd >= 0 && done < bytes.size()) {
    ssize_t n = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      plat_abandon_replacing(file);
      errno = error;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return file.fd >= 0;
}

bool plat_commit_replacing(plat_replacing_file& file) {
  if (file.fd < 0) return false;
  int fd = file.fd;
  // Cleared before closing, so an abandon after a commit does nothing, whether the commit worked
  // or not.
  file.fd = -1;
  if (close(fd) != 0 || !plat_replace_with(file.temp, file.path)) {
    int error = errno;
    unlink(file.temp.c_str());
    errno = error;
    return false;
  }
  return true;
}

void plat_abandon_replacing(plat_replacing_file& file) {
  if (file.fd < 0) return;
  int error = errno;
  close(file.fd);
  file.fd = -1;
  unlink(file.temp.c_str());
  errno = error;
}

// Each step runs only if the one before succeeded, and a failed write or commit has already
// removed the temporary.
bool plat_write_file_replacing(const std::string& native_path, std::string_view bytes, int mode) {
  plat_replacing_file file;
  return plat_begin_replacing(file, native_path, mode) && plat_write_replacing(file, bytes) &&
         plat_commit_replacing(file);
}

bool plat_make_folders(const std::string& native_path, int mode) {
  if (native_path.empty()) return false;
  // A folder that is there already (the usual case) has all its parents:
  // one look instead of one per part.
  struct stat whole;
  if (stat(native_path.c_str(), &whole) == 0 && S_ISDIR(whole.st_mode)) return true;
  std::string partial;
  size_t pos = 0;
  while (pos < native_path.size()) {
    // "/a/b" yields an empty part, which is skipped, then "/a", then "/a/b".
    size_t end = native_path.find('/', pos);
    if (end == std::string::npos) end = native_path.size();
    partial = native_path.substr(0, end);
    if (!partial.empty()) {
      struct stat st;
      if (stat(partial.c_str(), &st) != 0) {
        // EEXIST is accepted because another process may create the folder between stat and mkdir;
        // the last check settles whether it really is a folder.
        if (mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
      }
    }
    pos = end + 1;
  }
  struct stat st;
  return stat(native_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
