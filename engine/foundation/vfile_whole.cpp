// Disk files read whole when they are opened: the reader then parses bytes
// held in memory, the same bytes it may digest, even when someone writes the
// file meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/foundation/vfile_internal.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"

namespace vfile_detail {

int disk_open_whole(const std::string& canonical) {
  if (canonical.empty()) return -1;
  int fd = plat_open_regular(canonical, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  std::unique_ptr<uint8_t[]> bytes;
  int64_t size = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= INT32_MAX) {
    const auto want = static_cast<size_t>(st.st_size);
    // Not cleared first: every byte is read into.
    bytes.reset(new uint8_t[want ? want : 1]);
    // A file cut short while it was read is not taken; one that grew is
    // taken as it was when its size was asked (what was read is what counts).
    if (plat_read_exactly(fd, bytes.get(), want)) size = static_cast<int64_t>(want);
  }
  close(fd);
  if (size < 0) return -1;
  int index = slot_take();
  slot* s = slot_get(index);
  s->kind = VF_KIND_DISK;
  s->writable = false;
  s->whole = std::move(bytes);
  s->whole_size = size;
  s->position = 0;
  return index;
}

int32_t whole_read(slot& s, void* buffer, int32_t count) {
  if (s.position >= s.whole_size) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, s.whole_size - s.position));
  std::memcpy(buffer, s.whole.get() + s.position, static_cast<size_t>(n));
  s.position += n;
  return n;
}

int64_t whole_seek(slot& s, int64_t offset, int origin) {
  const int64_t base = origin == 1 ? s.position : origin == 2 ? s.whole_size : 0;
  if (base + offset < 0) return -1;
  s.position = base + offset;
  return s.position;
}

}  // namespace vfile_detail

using namespace vfile_detail;

int vfile_open_whole(const char* path) {
  if (!path || !*path) return -1;
  wait_for_background_write();
  std::string canonical = canonical_string(nullptr, path);
  bool found;
  directory_find(canonical.c_str(), &found);
  // A memory file or a member stands for this path: not the disk file.
  if (found) return -1;
  return disk_open_whole(canonical);
}

bool vfile_whole_bytes(int index, const uint8_t** bytes, size_t* size) {
  slot* s = slot_get(index);
  if (!s || s->kind != VF_KIND_DISK || !s->whole) return false;
  *bytes = s->whole.get();
  *size = static_cast<size_t>(s->whole_size);
  return true;
}
