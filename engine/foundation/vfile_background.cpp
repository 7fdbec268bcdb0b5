// Disk files finished on a writer thread: the bytes gather in memory while
// the engine writes the file, and the close hands them over, so the engine
// goes on while the kernel copies them and the file is renamed into place.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/foundation/vfile_internal.h"

void (*vfile_background_writer_starts)() = nullptr;

namespace vfile_detail {

bool background_write_running = false;

namespace {

// One file at a time: the next close (and every path the layer is given)
// waits for the one before.
struct background_job {
  int fd = -1;
  std::string temp_path;
  std::string target_path;
  std::vector<uint8_t> bytes;
  bool written = false;
};

int holders = 0;
background_job job;
// A program that ends while a file is being written waits for it: the file
// is then whole and in place, and a joinable thread is not destroyed (which
// would abort the program). Made after `job`, so it is destroyed first.
struct joining_thread {
  std::thread thread;
  ~joining_thread() {
    if (thread.joinable()) thread.join();
  }
};
joining_thread writer_holder;
std::thread& writer = writer_holder.thread;
// The outcome of the last file, until vfile_wait_background tells it.
bool last_written = true;
// The bytes of the last file, kept for the next one: a run file of a few
// megabytes would otherwise be faulted in page by page at every write.
std::vector<uint8_t> room;

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// On the writer thread: touches nothing but the job.
void finish(background_job& j) {
  if (vfile_background_writer_starts) vfile_background_writer_starts();
  bool ok = write_all(j.fd, j.bytes.data(), j.bytes.size());
  if (close(j.fd) != 0) ok = false;
  j.fd = -1;
  if (ok) ok = rename(j.temp_path.c_str(), j.target_path.c_str()) == 0;
  if (!ok) unlink(j.temp_path.c_str());
  j.written = ok;
}

}  // namespace

void join_background_writer() {
  if (writer.joinable()) writer.join();
  background_write_running = false;
  last_written = last_written && job.written;
  room = std::move(job.bytes);
  room.clear();
  job = background_job{};
}

bool holding_writes() { return holders > 0; }

std::vector<uint8_t> take_held_room() {
  std::vector<uint8_t> taken = std::move(room);
  room = {};
  taken.clear();
  return taken;
}

int32_t held_read(slot& s, void* buffer, int32_t count) {
  const auto size = static_cast<int64_t>(s.held_bytes.size());
  if (s.position >= size) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, size - s.position));
  std::memcpy(buffer, s.held_bytes.data() + s.position, static_cast<size_t>(n));
  s.position += n;
  return n;
}

int32_t held_write(slot& s, const void* buffer, int32_t count) {
  const auto at = static_cast<size_t>(s.position);
  const auto end = at + static_cast<size_t>(count);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  std::vector<uint8_t>& held = s.held_bytes;
  if (at == held.size()) {
    // Appending, the writer's usual step: copied once, not cleared first.
    held.insert(held.end(), bytes, bytes + count);
  } else {
    // Bytes skipped by a seek past the end read as zero, as on disk.
    if (end > held.size()) held.resize(end);
    std::memcpy(held.data() + at, bytes, static_cast<size_t>(count));
  }
  s.position = static_cast<int64_t>(end);
  return count;
}

int64_t held_seek(slot& s, int64_t offset, int origin) {
  const int64_t base = origin == 1 ? s.position : origin == 2 ? static_cast<int64_t>(s.held_bytes.size()) : 0;
  if (base + offset < 0) return -1;
  s.position = base + offset;
  return s.position;
}

int held_set_size(slot& s, int64_t size) {
  s.held_bytes.resize(static_cast<size_t>(size));
  return 0;
}

bool held_close(slot& s) {
  wait_for_background_write();
  background_job next;
  next.fd = s.fd;
  next.temp_path = std::move(s.temp_path);
  next.target_path = std::move(s.target_path);
  next.bytes = std::move(s.held_bytes);
  s.fd = -1;
  s.temp_path.clear();
  s.held = false;
  job = std::move(next);
  try {
    writer = std::thread([] { finish(job); });
    background_write_running = true;
    return true;
  } catch (...) {
    // No thread to be had: the file is finished here.
    finish(job);
    const bool ok = job.written;
    room = std::move(job.bytes);
    room.clear();
    job = background_job{};
    return ok;
  }
}

}  // namespace vfile_detail

using namespace vfile_detail;

vfile_background_writes::vfile_background_writes() { ++holders; }

vfile_background_writes::~vfile_background_writes() { --holders; }

int vfile_wait_background(int keep_room) {
  wait_for_background_write();
  const bool ok = last_written;
  last_written = true;
  if (!keep_room) std::vector<uint8_t>().swap(room);
  return ok ? 1 : 0;
}

int vfile_background_outcome() {
  const bool ok = last_written;
  last_written = true;
  return ok ? 1 : 0;
}
