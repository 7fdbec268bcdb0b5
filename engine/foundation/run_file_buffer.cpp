// The buffered writer of run files: small writes gather in a buffer per file,
// so a run of many short records reaches the disk in large blocks; and the
// name, seeks and end of a run file being written.
#include "engine/foundation/run_file_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"

namespace {

struct write_buffer {
  int handle = -1;
  std::vector<uint8_t> bytes;
  uint32_t capacity = 0;
};

// Holds at most one entry per handle. Adding or removing an entry can move the others, so a
// pointer from buffer_of must not be kept across run_buffer_create or run_buffers_drop.
std::vector<write_buffer> buffers;

write_buffer* buffer_of(int handle) {
  for (write_buffer& b : buffers)
    if (b.handle == handle) return &b;
  return nullptr;
}

// A short write is reported at level 8: with the recovery point armed this throws, otherwise false
// comes back. A length of zero or less counts as success.
bool write_all(int handle, const void* bytes, int32_t length) {
  if (length <= 0) return true;
  if (vfile_write(handle, bytes, length) == length) return true;
  report_numbered(LEVEL_RECOVER, MSG_RUN_WRITE_SHORT);
  return false;
}

}  // namespace

void run_buffer_create(int handle, uint32_t capacity) {
  // Bytes still waiting in an earlier buffer for this handle are discarded, not written; flush
  // first if they matter.
  run_buffers_drop(handle);
  write_buffer b;
  b.handle = handle;
  b.capacity = capacity < 64 ? 64 : capacity;
  b.bytes.reserve(b.capacity);
  buffers.push_back(std::move(b));
}

int run_buffer_flush(int handle) {
  write_buffer* b = buffer_of(handle);
  // Having no buffer or an empty one counts as success, so callers can flush without knowing
  // whether the handle is buffered.
  if (!b || b->bytes.empty()) return 1;
  bool ok = write_all(handle, b->bytes.data(), static_cast<int32_t>(b->bytes.size()));
  // Cleared whether the write succeeded or returned false, so a failed block isn't written a
  // second time.
  b->bytes.clear();
  return ok ? 1 : 0;
}

int run_buffer_flush_free(int handle) {
  int ok = run_buffer_flush(handle);
  run_buffers_drop(handle);
  return ok;
}

// Forgets the buffered bytes without writing them; run_buffer_flush_free is the way to keep them.
void run_buffers_drop(int handle) {
  for (size_t i = 0; i < buffers.size(); ++i)
    if (buffers[i].handle == handle) {
      buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Bypasses the buffer, so bytes still gathered for the handle would land after these.
// run_write_buffered flushes before it comes here.
int32_t run_write_direct(int32_t length, int handle, const void* bytes) {
  return write_all(handle, bytes, length) ? length : 0;
}

int32_t run_write_buffered(int handle, const void* bytes, int32_t length) {
  if (length < 0) {
    report_message(LEVEL_INTERNAL, "check_write too much");
    return 0;
  }
  write_buffer* b = buffer_of(handle);
  if (!b) return run_write_direct(length, handle, bytes);
  // With a capacity of 64 and 60 bytes held, 10 more force a flush first and then start the buffer
  // anew, which keeps the bytes in order.
  if (b->bytes.size() + static_cast<uint32_t>(length) > b->capacity && !run_buffer_flush(handle)) return 0;
  // A block this large finds the buffer empty, since whatever was held was flushed above, and goes
  // straight to the file without a copy.
  if (static_cast<uint32_t>(length) >= b->capacity) return run_write_direct(length, handle, bytes);
  const auto* at = static_cast<const uint8_t*>(bytes);
  b->bytes.insert(b->bytes.end(), at, at + length);
  return length;
}

int32_t run_write_count(bool wide, int handle, int64_t value) {
  uint8_t bytes[4];
  if (wide) {
    put_le32(bytes, static_cast<uint32_t>(value));
    return run_write_buffered(handle, bytes, 4);
  }
  // The narrow form keeps the low 16 bits, so 70000 would be stored as 4464. Callers must choose
  // wide for larger counts.
  put_le16(bytes, static_cast<uint16_t>(value));
  return run_write_buffered(handle, bytes, 2);
}

int32_t run_write_floats(int handle, const float* values, int64_t count) {
  if constexpr (std::endian::native == std::endian::little && sizeof(float) == 4) {
    // The file's byte order is the machine's: the values go as they are.
    int64_t done = 0;
    while (done < count) {
      // Pieces of 2^28 floats are 2^30 bytes, which fits the 32-bit length of the write functions.
      const int64_t piece = std::min<int64_t>(count - done, int64_t{1} << 28);
      const auto bytes = static_cast<int32_t>(piece * 4);
      if (run_write_buffered(handle, values + done, bytes) != bytes) return 0;
      done += piece;
    }
    return static_cast<int32_t>(count * 4);
  }
  uint8_t chunk[4096];
  int64_t done = 0;
  int32_t written = 0;
  while (done < count) {
    int64_t piece = count - done < 1024 ? count - done : 1024;
    // On other machines the values are turned into little-endian bytes, 1024 at a time to fill the
    // 4096-byte chunk. A failure returns 0 even if earlier pieces have gone out.
    for (int64_t i = 0; i < piece; ++i) put_le32(chunk + 4 * i, std::bit_cast<uint32_t>(values[done + i]));
    int32_t bytes = static_cast<int32_t>(piece * 4);
    if (run_write_buffered(handle, chunk, bytes) != bytes) return 0;
    written += bytes;
    done += piece;
  }
  return written;
}

const char* run_file_path(const char* run_name) {
  const char* name = run_name ? run_name : "";
  return canonical_path(nullptr, add_standard_extension(name, FILE_TYPE_RUN, 1));
}

bool run_file_seek(int handle, int64_t position) {
  // Gathered bytes belong to the old position and must reach the file before it moves.
  if (!run_buffer_flush(handle)) return false;
  if (vfile_seek(handle, position, 0) == position) return true;
  report_numbered(LEVEL_RECOVER, MSG_RUN_WRITE_SHORT);
  return false;
}

bool close_run_file_out(run_file_out& out) {
  // If the flush fails the handle stays set, so drop_run_file_out can still discard the file.
  if (run_buffer_flush_free(out.handle) != 1) return false;
  int handle = out.handle;
  // Cleared before closing, so a later drop_run_file_out does nothing even when the close fails
  // and its report throws.
  out.handle = -1;
  if (vfile_close(handle) == 1) return true;
  report_numbered(LEVEL_RECOVER, MSG_RUN_WRITE_SHORT);
  return false;
}

void drop_run_file_out(run_file_out& out) {
  // A negative handle means closed or already dropped, which makes repeated calls harmless.
  if (out.handle < 0) return;
  run_buffers_drop(out.handle);
  vfile_discard(out.handle);
  out.handle = -1;
}
