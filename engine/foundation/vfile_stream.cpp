// Disk files read in order through a buffer, every byte handed once to a
// sink as it comes from the disk: a reader parses the bytes its digest
// took. Small reads are copied once, from a buffer that stays in the cache,
// into the memory that keeps them (reading a megabyte whole into fresh
// memory first cost a page fault for every 4 KB of it); a read as large as
// the buffer goes straight into the caller's memory, which keeps them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/foundation/vfile_internal.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"

namespace vfile_detail {

namespace {

constexpr int32_t STREAM_BUFFER_BYTES = 64 * 1024;

// The next piece of the file after the bytes taken, into the buffer and to
// the sink. False at the end of what may be read, or when the file ends
// sooner (cut short since it was opened) or cannot be read.
bool refill(read_stream& r) {
  const auto want = static_cast<size_t>(std::min<int64_t>(STREAM_BUFFER_BYTES, r.size - r.taken));
  if (want == 0) return false;
  ssize_t n;
  do n = read(r.fd, r.buffer.get(), want);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  r.buffer_start = r.taken;
  r.buffer_fill = static_cast<int32_t>(n);
  r.taken += n;
  if (r.sink) r.sink(r.buffer.get(), static_cast<size_t>(n), r.sink_context);
  return true;
}

// A read at least as large as the buffer, where the buffer holds nothing
// more to give: straight from the descriptor into the caller's memory, and
// from there to the sink (those bytes are what the caller got), where the
// buffer would copy every byte once more. Smaller reads, and with them every
// small file, stay on the buffer. The buffer then holds nothing; the bytes
// read lie behind it. 0 at the end of what may be read, or when the file
// ends sooner or cannot be read.
int32_t read_past_buffer(read_stream& r, uint8_t* out, int32_t count) {
  const auto want = static_cast<size_t>(std::min<int64_t>(count, r.size - r.taken));
  if (want == 0) return 0;
  ssize_t n;
  do n = read(r.fd, out, want);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return 0;
  r.taken += n;
  r.buffer_start = r.taken;
  r.buffer_fill = 0;
  r.position = r.taken;
  if (r.sink) r.sink(out, static_cast<size_t>(n), r.sink_context);
  return static_cast<int32_t>(n);
}

read_stream* stream_of(int index) {
  slot* s = slot_get(index);
  return s && s->kind == VF_KIND_DISK ? s->stream.get() : nullptr;
}

}  // namespace

read_stream::~read_stream() {
  if (fd >= 0) close(fd);
}

int32_t stream_read(slot& s, void* buffer, int32_t count) {
  read_stream& r = *s.stream;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count && r.position < r.size) {
    const int64_t end = r.buffer_start + r.buffer_fill;
    if (r.position >= r.buffer_start && r.position < end) {
      const auto n = static_cast<int32_t>(std::min<int64_t>(count - done, end - r.position));
      std::memcpy(out + done, r.buffer.get() + (r.position - r.buffer_start), static_cast<size_t>(n));
      r.position += n;
      done += n;
    } else if (r.position < r.buffer_start) {
      // Behind the buffer: read again from the disk, past the sink.
      r.reread = true;
      const auto want = static_cast<size_t>(std::min<int64_t>(count - done, r.buffer_start - r.position));
      ssize_t n = pread(r.fd, out + done, want, r.position);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      r.position += n;
      done += static_cast<int32_t>(n);
    } else if (r.position == r.taken && count - done >= STREAM_BUFFER_BYTES) {
      const int32_t n = read_past_buffer(r, out + done, count - done);
      if (n == 0) break;
      done += n;
    } else if (!refill(r)) {
      break;
    }
  }
  return done;
}

int64_t stream_seek(slot& s, int64_t offset, int origin) {
  read_stream& r = *s.stream;
  const int64_t base = origin == 1 ? r.position : origin == 2 ? r.size : 0;
  if (base + offset < 0) return -1;
  r.position = base + offset;
  return r.position;
}

}  // namespace vfile_detail

using namespace vfile_detail;

int vfile_open_streamed(const char* path) {
  if (!path || !*path) return -1;
  wait_for_background_write();
  std::string canonical = canonical_string(nullptr, path);
  bool found;
  directory_find(canonical.c_str(), &found);
  // A memory file or a member stands for this path: not the disk file.
  if (found || canonical.empty()) return -1;
  auto r = std::make_unique<read_stream>();
  r->fd = plat_open_regular(canonical, O_RDONLY | O_CLOEXEC);
  if (r->fd < 0) return -1;
  struct stat st;
  if (fstat(r->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > INT32_MAX) return -1;
  r->size = st.st_size;
  r->buffer.reset(new uint8_t[STREAM_BUFFER_BYTES]);
  int index = slot_take();
  slot* s = slot_get(index);
  s->kind = VF_KIND_DISK;
  s->writable = false;
  s->stream = std::move(r);
  return index;
}

int64_t vfile_stream_size(int index) {
  const read_stream* r = stream_of(index);
  return r ? r->size : -1;
}

bool vfile_stream_to(int index, vfile_stream_sink sink, void* context) {
  read_stream* r = stream_of(index);
  if (!r || r->reread || r->buffer_start != 0) return false;
  r->sink = sink;
  r->sink_context = context;
  if (sink && r->buffer_fill > 0) sink(r->buffer.get(), static_cast<size_t>(r->buffer_fill), context);
  return true;
}

bool vfile_stream_drain(int index) {
  read_stream* r = stream_of(index);
  if (!r) return false;
  while (r->taken < r->size)
    if (!refill(*r)) return false;
  return !r->reread;
}
