// Disk files of the virtual file layer, and replacing a file through a
// temporary file in its folder.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <cstdlib>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/vfile_internal.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/files/replace_target.h"

namespace vfile_detail {

namespace {

// Longest part of the replaced file's name kept in a temporary name.
constexpr size_t TEMP_NAME_KEEP = 160;

}  // namespace

int disk_open(const std::string& canonical, int mode, int direct) {
  if (canonical.empty()) return -1;
  int flags = ((mode & 3) ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (mode & VF_APPEND) flags |= O_APPEND;
  // Only a regular file: a FIFO or a device named as a model or a run would
  // block the engine, or never end.
  int fd = plat_open_regular(canonical, flags);
  if (fd < 0) return -1;
  if (direct) return fd;
  int index = slot_take();
  slot* s = slot_get(index);
  s->kind = VF_KIND_DISK;
  s->fd = fd;
  s->writable = (mode & 3) != 0;
  s->append = (mode & VF_APPEND) != 0;
  return index;
}

int disk_create(const std::string& canonical) {
  if (canonical.empty()) return -1;
  std::string native = plat_native_path(canonical, true);
  struct stat st;
  if (native.empty() || (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return -1;
  if (holding_writes()) {
    // The temporary file is made by the writer thread: making it here
    // would wait for the folder while the writer renames the file before
    // into it, which on a busy disk takes longer than a re-run. A folder
    // that takes no new files is still refused at once.
    size_t cut = native.find_last_of('/');
    std::string folder = cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : native.substr(0, cut);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return -1;
    int index = slot_take();
    slot* s = slot_get(index);
    s->kind = VF_KIND_DISK;
    s->writable = true;
    s->held = true;
    s->held_bytes = take_held_room(&s->held_serial);
    s->position = 0;
    s->temp_beside = native;
    s->target_path = replacement_target(native);
    return index;
  }
  std::string temp;
  int fd = temp_file_beside(native, temp);
  if (fd < 0) return -1;
  int index = slot_take();
  slot* s = slot_get(index);
  s->kind = VF_KIND_DISK;
  s->fd = fd;
  s->writable = true;
  s->temp_path = temp;
  s->target_path = replacement_target(native);
  return index;
}

int32_t disk_read(slot& s, void* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(s.fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t disk_write(slot& s, const void* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(s.fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

bool disk_close(slot& s) {
  bool ok = s.fd < 0 || close(s.fd) == 0;
  s.fd = -1;
  if (!s.temp_path.empty()) {
    if (ok) ok = plat_replace_with(s.temp_path, s.target_path);
    if (!ok) unlink(s.temp_path.c_str());
    s.temp_path.clear();
  }
  return ok;
}

void disk_abandon(slot& s) {
  if (s.held) held_forget(s);
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
  if (!s.temp_path.empty()) unlink(s.temp_path.c_str());
  s.temp_path.clear();
}

bool is_read_only(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0 || access(native.c_str(), W_OK) != 0;
}

bool may_replace_disk_file(const std::string& native, int ask) {
  if (native.empty() || !is_read_only(native)) return true;
  if (ask > 0 && !ask_yes_no(message_text(MSG_READ_ONLY))) return false;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  if (chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return false;
  return !is_read_only(native);
}

int temp_file_beside(const std::string& native_target, std::string& temp_path) {
  // The writer thread of the background files makes them too.
  static std::atomic<unsigned> counter{0};
  size_t cut = native_target.find_last_of('/');
  std::string folder = cut == std::string::npos ? std::string() : native_target.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? native_target : native_target.substr(cut + 1);
  if (base.size() > TEMP_NAME_KEEP) base.resize(TEMP_NAME_KEEP);
  // A writer of this name that was killed mid-write left its temporary
  // behind; the next writer clears it.
  plat_remove_stale_temporaries(folder, "." + base + ".~");
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_path = folder + "." + base + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd = open(temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  struct stat st;
  if (stat(native_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
  return fd;
}

std::string replacement_target(const std::string& native_target) {
  struct stat st;
  if (lstat(native_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(native_target.c_str(), resolved)) return resolved;
  }
  return native_target;
}

}  // namespace vfile_detail

using namespace vfile_detail;

namespace {

// A descriptor of its own on the open file behind `fd`: a dup would share
// the other's position.
int reopen_descriptor(int fd) {
  const std::string same = "/proc/self/fd/" + std::to_string(fd);
  return open(same.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

int vfile_keep_descriptor(int index) {
  const slot* s = slot_get(index);
  if (!s || s->kind != VF_KIND_DISK || s->held || s->stream || s->fd < 0) return -1;
  return reopen_descriptor(s->fd);
}

int vfile_open_descriptor(int fd) {
  if (fd < 0) return -1;
  const int own = reopen_descriptor(fd);
  if (own < 0) return -1;
  const int index = slot_take();
  slot* r = slot_get(index);
  r->kind = VF_KIND_DISK;
  r->fd = own;
  return index;
}

void vfile_release_descriptor(int fd) {
  if (fd >= 0) close(fd);
}

uint8_t* vfile_map_bytes(int index, uint64_t count) {
  slot* s = slot_get(index);
  if (!s || s->kind != VF_KIND_DISK || s->writable || s->held || s->stream || s->fd < 0 || count == 0 ||
      count > SIZE_MAX)
    return nullptr;
  struct stat st;
  if (fstat(s->fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < count) return nullptr;
  void* bytes = mmap(nullptr, static_cast<size_t>(count), PROT_READ | PROT_WRITE, MAP_PRIVATE, s->fd, 0);
  return bytes == MAP_FAILED ? nullptr : static_cast<uint8_t*>(bytes);
}

void vfile_unmap_bytes(uint8_t* bytes, uint64_t count) {
  if (bytes && count) munmap(bytes, static_cast<size_t>(count));
}
