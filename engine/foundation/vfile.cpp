// Disk files behind small integer slots.
#include "engine/foundation/vfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files/paths.h"

namespace {

struct vfile_slot {
  bool in_use = false;
  int fd = -1;
};

constexpr size_t SLOT_GROWTH = 10;

std::vector<vfile_slot>& slots() {
  static std::vector<vfile_slot> table;
  return table;
}

int take_slot(int fd) {
  auto& table = slots();
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i].in_use) {
      table[i] = {true, fd};
      return static_cast<int>(i);
    }
  size_t first = table.size();
  table.resize(first + SLOT_GROWTH);
  table[first] = {true, fd};
  return static_cast<int>(first);
}

vfile_slot* slot_of(int slot) {
  auto& table = slots();
  if (slot < 0 || static_cast<size_t>(slot) >= table.size() || !table[slot].in_use) return nullptr;
  return &table[slot];
}

int posix_flags(int mode) {
  int flags = (mode & 3) ? O_RDWR : O_RDONLY;
  if (mode & VF_APPEND) flags |= O_APPEND;
  return flags | O_CLOEXEC;
}

}  // namespace

int vfile_open_ex(const char* path, int mode, int direct) {
  if (!path || !*path) return -1;
  int fd = plat_open(path, posix_flags(mode));
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return direct ? fd : take_slot(fd);
}

int vfile_open(const char* path, int mode) { return vfile_open_ex(path, mode, 0); }

int vfile_create(const char* path, int) {
  if (!path || !*path) return -1;
  int fd = plat_open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? -1 : take_slot(fd);
}

int32_t vfile_read(int slot, void* buffer, int32_t count) {
  vfile_slot* s = slot_of(slot);
  if (!s || count <= 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(s->fd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t vfile_write(int slot, const void* buffer, int32_t count) {
  vfile_slot* s = slot_of(slot);
  if (!s || count <= 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(s->fd, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t vfile_seek(int slot, int64_t offset, int origin) {
  vfile_slot* s = slot_of(slot);
  if (!s) return -1;
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return lseek(s->fd, offset, whence);
}

int vfile_close(int slot) {
  vfile_slot* s = slot_of(slot);
  if (!s) return 0;
  int rc = close(s->fd);
  *s = {};
  return rc == 0 ? 1 : 0;
}

void vfile_close_all() {
  for (auto& s : slots())
    if (s.in_use) close(s.fd);
  slots().clear();
}

int vfile_exists(const char* path, int) {
  if (!path || !*path) return 0;
  return plat_file_exists(path) && !plat_is_directory(path) ? 1 : 0;
}

std::string canonical_path(const char* path) {
  if (!path || !*path) return {};
  return plat_native_path(path, true);
}
