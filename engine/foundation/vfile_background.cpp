// Disk files finished on a writer thread: the bytes gather in memory while
// the engine writes the file, and the close hands them over, so the engine
// goes on while the writer makes the temporary file, the kernel copies the
// bytes and the file is renamed into place. The engine's thread does nothing
// in the file's folder meanwhile: on a busy disk a rename holds the folder
// for longer than a re-run takes.
//
// The writer takes the files in the order they were closed. A file closed
// while an earlier file of the same name still waits its turn is written
// instead of it: only the newest version is worth the disk's time, and what
// lies under the name is whole either way (each version is written under a
// temporary name and renamed over it). So a re-run that follows another
// never waits for the disk to take the one before.
//
// The bytes gather in rooms the layer keeps: a run file of a few megabytes
// gathered in fresh memory is faulted in page by page, which costs a re-run
// more than the whole file's writing. One file is gathered while the one
// before is written and another waits, so three rooms go round; the writer
// makes them, between files, once it knows how large a file is.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "engine/foundation/vfile_internal.h"
#include "platform/files/replace_target.h"

void (*vfile_background_writer_starts)(const char* target) = nullptr;

namespace vfile_detail {

namespace {
constexpr size_t HUGE_PAGE = size_t(2) << 20;
}

void* room_allocate(size_t bytes) {
  if (bytes >= HUGE_PAGE) {
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (void* p = std::aligned_alloc(HUGE_PAGE, rounded)) {
      madvise(p, rounded, MADV_HUGEPAGE);  // a request: refused, the pages stay small
      return p;
    }
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

void room_free(void* block) noexcept { std::free(block); }

bool background_write_running = false;

namespace {

constexpr size_t ROOMS_GOING_ROUND = 3;
// Larger files gather in memory of their own: their run takes far longer
// than the faults, and three spare copies would be too much to keep.
constexpr size_t LARGEST_ROOM_MADE = size_t(64) << 20;

struct background_job {
  std::string temp_beside;  // the temporary file is made beside this name
  std::string target_path;
  room_bytes bytes;
};

// What the engine's thread and the writer share, under `lock`. The writer
// lives from the first file handed over until vfile_wait_background(0), the
// end of the program or the library's unloading; a program that ends while
// files wait lets it write them all first, so the newest file of each name
// is whole and in place, and no joinable thread is destroyed (which would
// abort). It is stopped and joined in the destructor's body, before any
// member it uses goes.
struct writer_state {
  std::mutex lock;
  std::condition_variable work;  // the writer waits on it
  std::condition_variable idle;  // the engine waits on it for the files
  std::deque<background_job> waiting;
  bool writing = false;   // a file is in the writer's hands
  bool running = false;   // the thread exists
  bool stopping = false;
  // False once a file failed, until vfile_wait_background or
  // vfile_background_outcome tells it.
  bool all_written = true;
  // Spare rooms, rooms lent to files being gathered, and the size a room is
  // made with (the largest file handed over, and some over; 0: none made).
  std::vector<room_bytes> rooms;
  size_t lent = 0;
  size_t room_size = 0;
  std::thread thread;
  // The file handed over last, whose bytes stay where they are (written,
  // waiting or spare, never freed nor lent) until the next file is made:
  // the engine reads back from them what it just wrote (vfile_closed_bytes).
  uint64_t closed_serial = 0;
  const uint8_t* closed_data = nullptr;
  size_t closed_size = 0;
  uint64_t last_serial = 0;

  void forget_closed() {
    closed_serial = 0;
    closed_data = nullptr;
    closed_size = 0;
  }

  void stop() {
    {
      std::lock_guard<std::mutex> held(lock);
      stopping = true;
    }
    work.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> held(lock);
    running = stopping = false;
  }
  ~writer_state() { stop(); }
};
writer_state writer;
int holders = 0;

// Under the lock: the rooms there are, spare, lent or holding a file the
// writer has yet to write.
size_t rooms_there_are() {
  return writer.rooms.size() + writer.lent + writer.waiting.size() + (writer.writing ? 1 : 0);
}

// Under the lock: keeps a file's bytes as a spare room while fewer than
// enough go round, or in place of a smaller spare; what is not kept is
// handed back in `bytes`, to be freed once the lock is let go.
void keep_room(room_bytes& bytes) {
  if (bytes.capacity() == 0) return;
  bytes.clear();
  // The bytes of the file handed over last are kept whatever the count.
  if (rooms_there_are() < ROOMS_GOING_ROUND || bytes.data() == writer.closed_data) {
    writer.rooms.push_back(std::move(bytes));
    bytes = {};
    return;
  }
  room_bytes* smallest = nullptr;
  for (room_bytes& room : writer.rooms)
    if (room.data() != writer.closed_data && (!smallest || room.capacity() < smallest->capacity())) smallest = &room;
  if (smallest && bytes.capacity() > smallest->capacity()) smallest->swap(bytes);
}

// A file goes to the kernel a slice at a time, the writer giving way
// between slices: the kernel copies a write into the page cache without
// giving the processor up (the engine's thread, sharing it, waited some
// 10 ms for a run file of 4 MB), and the scheduler gave the writer its
// turn for several milliseconds at once. Alone on its processor the
// writer goes straight on.
constexpr size_t WRITE_SLICE = size_t(256) << 10;

bool write_all(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (done > 0) sched_yield();
    ssize_t n = write(fd, bytes + done, std::min(count - done, WRITE_SLICE));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // Each slice is started to the disk as it is written: the rename over
    // the old file otherwise gave the whole file its blocks and started it
    // at once, the core not given up meanwhile (up to 12 ms). Only a start;
    // a refusal changes nothing.
    sync_file_range(fd, static_cast<off_t>(done), n, SYNC_FILE_RANGE_WRITE);
    done += static_cast<size_t>(n);
  }
  return true;
}

// Touches nothing but the job. True when it was written.
bool finish(background_job& j) {
  if (vfile_background_writer_starts) vfile_background_writer_starts(j.target_path.c_str());
  std::string temp;
  const int fd = temp_file_beside(j.temp_beside, temp);
  if (fd < 0) return false;
  bool ok = write_all(fd, j.bytes.data(), j.bytes.size());
  if (close(fd) != 0) ok = false;
  // The rename starts the new file's way to the disk and frees the old
  // one's pages: a long step of its own.
  sched_yield();
  if (ok) ok = plat_replace_with(temp, j.target_path);
  if (!ok) unlink(temp.c_str());
  return ok;
}

// With the lock held: writes the first waiting file, the lock let go
// meanwhile.
void write_next(std::unique_lock<std::mutex>& held) {
  background_job job = std::move(writer.waiting.front());
  writer.waiting.pop_front();
  writer.writing = true;
  held.unlock();
  const bool ok = finish(job);
  held.lock();
  writer.writing = false;
  if (!ok) writer.all_written = false;
  keep_room(job.bytes);
  if (writer.waiting.empty()) writer.idle.notify_all();
  held.unlock();
  job = background_job{};
  held.lock();
}

// The writer's loop: every waiting file in turn; between files, the rooms
// still missing; until it is stopped with nothing waiting.
void writer_loop() {
  // The writer gives way to every other thread of ours: the files are
  // worth the disk's time only once the engine's thread has nothing to do,
  // and on a processor of its own that thread never waits for them (what
  // waits for a file takes it as it is written, never before). Sharing one
  // processor, the writer woke at every move and put the move aside while
  // the kernel copied a file of megabytes. At the lowest priority alone it
  // still took the processor when it woke (at the close of a move's file)
  // and kept it for a whole write: as a batch thread it waits for the
  // scheduler's tick, with the same share. Idle scheduling would give it
  // less still, which whatever waits for its file on a busy machine would
  // wait for. Both are the thread's own; a refusal leaves it as it was.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
  const sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  std::unique_lock<std::mutex> held(writer.lock);
  for (;;) {
    if (!writer.waiting.empty()) {
      write_next(held);
    } else if (writer.stopping) {
      return;
    } else if (writer.room_size > 0 && rooms_there_are() < ROOMS_GOING_ROUND) {
      const size_t size = writer.room_size;
      held.unlock();
      room_bytes room(size);
      std::memset(room.data(), 0, size);  // every page touched here, not by the engine
      room.clear();
      held.lock();
      keep_room(room);
      held.unlock();
      room = {};
      held.lock();
    } else {
      writer.work.wait(held);
    }
  }
}

// A forked child has no writer thread (the lock may have been the writer's
// when the process forked), and the files waiting are the parent's to write:
// the child starts with none.
void forget_writer_in_child() {
  new (&writer.lock) std::mutex();
  new (&writer.work) std::condition_variable();
  new (&writer.idle) std::condition_variable();
  new (&writer.thread) std::thread();
  writer.waiting.clear();
  writer.rooms.clear();
  writer.writing = writer.running = writer.stopping = false;
  writer.all_written = true;
  writer.lent = 0;
  writer.forget_closed();
  background_write_running = false;
}

}  // namespace

void join_background_writer() {
  {
    std::unique_lock<std::mutex> held(writer.lock);
    writer.idle.wait(held, [] { return writer.waiting.empty() && !writer.writing; });
  }
  background_write_running = false;
}

bool holding_writes() { return holders > 0; }

room_bytes take_held_room(uint64_t* serial) {
  std::lock_guard<std::mutex> held(writer.lock);
  // A new file: the one handed over before is no longer read back.
  writer.forget_closed();
  *serial = ++writer.last_serial;
  ++writer.lent;
  if (writer.rooms.empty()) {
    // None spare yet: fresh memory, at least not grown (and copied) step
    // by step.
    room_bytes fresh;
    fresh.reserve(writer.room_size);
    return fresh;
  }
  auto largest = std::max_element(writer.rooms.begin(), writer.rooms.end(),
                                  [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
  room_bytes taken = std::move(*largest);
  writer.rooms.erase(largest);
  return taken;
}

void held_forget(slot& s) {
  room_bytes bytes = std::move(s.held_bytes);
  s.held = false;
  std::lock_guard<std::mutex> held(writer.lock);
  if (writer.lent > 0) --writer.lent;
  keep_room(bytes);
}

int32_t held_read(slot& s, void* buffer, int32_t count) {
  const auto size = static_cast<int64_t>(s.held_bytes.size());
  if (s.position >= size) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, size - s.position));
  std::memcpy(buffer, s.held_bytes.data() + s.position, static_cast<size_t>(n));
  s.position += n;
  return n;
}

namespace {

// Grows a held file to `end` bytes; those between its old end and `written`
// (where the caller's bytes start) read as zero, as a seek past the end
// leaves them on disk. A room's new bytes are not cleared by themselves.
void grow_held(room_bytes& held, size_t end, size_t written) {
  const size_t old = held.size();
  if (end <= old) return;
  // A room outgrown is made with an eighth over, as the writer makes
  // rooms: the next file of a run is often a little larger. Its pages past
  // the new end are touched at once, while growing costs anyway: the next
  // file gathered there would fault them in (here some 2 ms a megabyte, in
  // the middle of a move).
  if (end > held.capacity()) {
    held.reserve(end + end / 8);
    held.resize(held.capacity());
    std::memset(held.data() + end, 0, held.size() - end);
  }
  held.resize(end);
  if (written > old) std::memset(held.data() + old, 0, std::min(written, end) - old);
}

}  // namespace

int32_t held_write(slot& s, const void* buffer, int32_t count) {
  const auto at = static_cast<size_t>(s.position);
  const auto end = at + static_cast<size_t>(count);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  room_bytes& held = s.held_bytes;
  if (at == held.size()) {
    // Appending, the writer's usual step: copied once, not cleared first.
    held.insert(held.end(), bytes, bytes + count);
  } else {
    grow_held(held, end, at);
    std::memcpy(held.data() + at, bytes, static_cast<size_t>(count));
  }
  s.position = static_cast<int64_t>(end);
  return count;
}

uint8_t* held_place(slot& s, int64_t count) {
  const auto at = static_cast<size_t>(s.position);
  const auto end = at + static_cast<size_t>(count);
  grow_held(s.held_bytes, end, at);
  s.position = static_cast<int64_t>(end);
  return s.held_bytes.data() + at;
}

int64_t held_seek(slot& s, int64_t offset, int origin) {
  const int64_t base = origin == 1 ? s.position : origin == 2 ? static_cast<int64_t>(s.held_bytes.size()) : 0;
  if (base + offset < 0) return -1;
  s.position = base + offset;
  return s.position;
}

int held_set_size(slot& s, int64_t size) {
  grow_held(s.held_bytes, static_cast<size_t>(size), static_cast<size_t>(size));
  s.held_bytes.resize(static_cast<size_t>(size));
  return 0;
}

bool held_close(slot& s) {
  background_job next;
  next.temp_beside = std::move(s.temp_beside);
  next.target_path = std::move(s.target_path);
  next.bytes = std::move(s.held_bytes);
  s.held = false;
  room_bytes spare;
  bool start = false;
  {
    std::lock_guard<std::mutex> held(writer.lock);
    if (writer.lent > 0) --writer.lent;
    writer.closed_serial = s.held_serial;
    writer.closed_data = next.bytes.data();
    writer.closed_size = next.bytes.size();
    const size_t wanted = next.bytes.size() + next.bytes.size() / 8;
    if (wanted > writer.room_size) writer.room_size = wanted <= LARGEST_ROOM_MADE ? wanted : 0;
    // The version of this name still waiting is never written: its bytes
    // become a room for the next one.
    auto same = std::find_if(writer.waiting.begin(), writer.waiting.end(),
                             [&](const background_job& job) { return job.target_path == next.target_path; });
    if (same != writer.waiting.end()) {
      spare = std::move(same->bytes);
      writer.waiting.erase(same);
      keep_room(spare);
    }
    writer.waiting.push_back(std::move(next));
    if (!writer.running) start = writer.running = true;
  }
  background_write_running = true;
  if (!start) {
    writer.work.notify_one();
    return true;
  }
  static const bool forgets_in_child = pthread_atfork(nullptr, nullptr, forget_writer_in_child) == 0;
  (void)forgets_in_child;
  try {
    writer.thread = std::thread(writer_loop);
    return true;
  } catch (...) {
    // No thread to be had: the file is finished here (nothing else waits,
    // there was no writer), and the close's result is its own.
    std::unique_lock<std::mutex> held(writer.lock);
    writer.running = false;
    const bool earlier = writer.all_written;
    writer.all_written = true;
    while (!writer.waiting.empty()) write_next(held);
    background_write_running = false;
    const bool ok = writer.all_written;
    writer.all_written = earlier;
    return ok;
  }
}

}  // namespace vfile_detail

using namespace vfile_detail;

vfile_background_writes::vfile_background_writes() { ++holders; }

vfile_background_writes::~vfile_background_writes() { --holders; }

int vfile_holding_writes() { return holding_writes() ? 1 : 0; }

void vfile_make_background_rooms() {
  size_t size = 0, missing = 0;
  {
    std::lock_guard<std::mutex> held(writer.lock);
    size = writer.room_size;
    const size_t there = rooms_there_are();
    missing = size > 0 && there < ROOMS_GOING_ROUND ? ROOMS_GOING_ROUND - there : 0;
  }
  for (; missing > 0; --missing) {
    room_bytes room(size);
    std::memset(room.data(), 0, size);
    room.clear();
    std::lock_guard<std::mutex> held(writer.lock);
    keep_room(room);
  }
}

int vfile_wait_background(int keep_room) {
  wait_for_background_write();
  std::vector<room_bytes> freed;
  if (!keep_room) {
    // Done with files in the background for now: the writer ends and the
    // rooms go.
    writer.stop();
    std::lock_guard<std::mutex> held(writer.lock);
    writer.forget_closed();
    freed.swap(writer.rooms);
    writer.room_size = 0;
  }
  std::lock_guard<std::mutex> held(writer.lock);
  const bool ok = writer.all_written;
  writer.all_written = true;
  return ok ? 1 : 0;
}

const uint8_t* vfile_closed_bytes(uint64_t serial, int64_t* size) {
  std::lock_guard<std::mutex> held(writer.lock);
  if (serial == 0 || serial != writer.closed_serial || !writer.closed_data) return nullptr;
  if (size) *size = static_cast<int64_t>(writer.closed_size);
  return writer.closed_data;
}

int vfile_background_outcome() {
  std::lock_guard<std::mutex> held(writer.lock);
  const bool ok = writer.all_written;
  writer.all_written = true;
  return ok ? 1 : 0;
}
