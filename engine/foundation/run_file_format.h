#pragma once
// The run file as the writers see it: the run fields of the 164-byte header,
// the messages of run files, the buffered writer and the file being written.
// The run writer and the dataset conversion both write run files with them.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// ---- run fields of the 164-byte header (the model writer sets 88 to 112) ----
constexpr uint32_t RFH_KIND = 3;
constexpr uint32_t RFH_STAMP = 4;
constexpr uint32_t RFH_STAMP_BYTES = 76;
constexpr uint32_t RFH_VERSION = 82;
constexpr uint32_t RFH_VALUES = 88;       // the single-value array, one float per slot
constexpr uint32_t RFH_LOOKUPS = 92;      // lookup records, then the lookup data chunk
constexpr uint32_t RFH_TEXT_VALUES = 96;  // the text value chunk
constexpr uint32_t RFH_RUN_DATA = 100;    // slot directory, or the time-major directory
constexpr uint32_t RFH_KIND_BLOCK = 104;  // "P": one type byte per slot; "S": sensitivity block
constexpr uint32_t RFH_POINT_LISTS = 108;
constexpr uint32_t RFH_LARGEST_LOOKUP = 112;
constexpr uint32_t RFH_DATA_TIMES = 116;
constexpr uint32_t RFH_SAVED_TIMES = 120;
constexpr uint32_t RFH_LARGER_COUNT = 124;
constexpr uint32_t RFH_PAYOFF = 140;
constexpr uint32_t RFH_GAME_STATES = 144;  // a game's states area (behind everything else), 0 none
constexpr uint32_t RFH_COMMENT = 152;
constexpr uint32_t RFH_FULL_LENGTH = 160;
constexpr uint32_t RFH_WIDE_COUNTS = 161;
constexpr uint16_t RUN_VERSION_NARROW = 300;
constexpr uint16_t RUN_VERSION_WIDE = 400;

// Messages of the run files.
enum run_file_message : int {
  MSG_RUN_BASE_KIND = 1220,
  MSG_RUN_BASE_MODEL = 1221,
  MSG_RUN_BASE_POINT_LISTS = 1222,
  MSG_RUN_BASE_TIME = 1223,
  MSG_RUN_WRITE_SHORT = 1232,
  MSG_RUN_CONTINUE_OPEN = 1233,
  MSG_RUN_CREATE = 1234,
  MSG_RUN_NO_ROOM = 1235,
  MSG_RUN_START_VECTOR = 1236,
  MSG_RUN_LOST = 1928,
  MSG_RUN_TYPE_DIFFERS = 1929,
  MSG_RUN_NOT_RUN_FILE = 1930,
  MSG_RUN_BAD_COUNT = 1931,
  MSG_RUN_CUT_SHORT = 1989,
};

// Bytes of a presence bitmap over `times` points (one byte for none).
inline uint32_t run_bitmap_bytes(int64_t times) {
  return times <= 0 ? 1u : static_cast<uint32_t>((times - 1) / 8 + 1);
}

// ---- the buffered writer: one buffer per open file ----
// Creates the buffer of `handle` with room for `capacity` bytes.
void run_buffer_create(int handle, uint32_t capacity);
// Flushes the buffer and drops it; 1 when everything reached the file.
int run_buffer_flush_free(int handle);
// Writes out what the buffer holds (before every seek); 1 when it did.
int run_buffer_flush(int handle);
// Appends through the buffer (blocks of the buffer's size or more go
// straight to the file). The length written; 0 on a failed write (message
// 1232 at level 8). A negative length reports "check_write too much".
int32_t run_write_buffered(int handle, const void* bytes, int32_t length);
// A count as a 32-bit or 16-bit word through the buffer; the bytes written.
int32_t run_write_count(bool wide, int handle, int64_t value);
// Straight to the file; the length, or 0 after message 1232.
int32_t run_write_direct(int32_t length, int handle, const void* bytes);
// Floats through the buffer, little-endian.
int32_t run_write_floats(int handle, const float* values, int64_t count);
// Drops every buffer without writing (the file of a failed run).
void run_buffers_drop(int handle);

// Series records through the buffer, counting the file position.
struct record_writer {
  int handle;
  bool wide;
  int64_t position;

  bool bytes(const void* data, int64_t length) {
    if (run_write_buffered(handle, data, static_cast<int32_t>(length)) != length) return false;
    position += length;
    return true;
  }
  bool count(int64_t value) {
    int32_t n = run_write_count(wide, handle, value);
    position += n;
    return n == (wide ? 4 : 2);
  }
  bool floats(const float* values, int64_t n) {
    if (n == 0) return true;
    if (run_write_floats(handle, values, n) != n * 4) return false;
    position += n * 4;
    return true;
  }
  // Count, presence bitmap of `bitmap_length` bytes, values.
  bool series(const std::vector<uint8_t>& bits, uint32_t bitmap_length, const std::vector<float>& values) {
    std::vector<uint8_t> map(bitmap_length, 0);
    std::copy_n(bits.begin(), std::min(bits.size(), map.size()), map.begin());
    return count(static_cast<int64_t>(values.size())) && bytes(map.data(), map.size()) &&
           floats(values.data(), static_cast<int64_t>(values.size()));
  }
  // The same from a bitmap of exactly `bitmap_length` bytes. A short
  // record (a run of few saved times) goes to the buffer in one piece.
  bool series(const uint8_t* bits, uint32_t bitmap_length, const float* values, int64_t n) {
    constexpr int64_t SHORT_RECORD = 256;
    const int64_t length = (wide ? 4 : 2) + int64_t{bitmap_length} + 4 * n;
    if (n < 0 || length > SHORT_RECORD) return count(n) && bytes(bits, bitmap_length) && floats(values, n);
    uint8_t record[SHORT_RECORD];
    uint8_t* at = record;
    // Little-endian, as count() and floats() write them.
    auto put = [&at](uint32_t word, int size) {
      for (int b = 0; b < size; ++b) *at++ = static_cast<uint8_t>(word >> (8 * b));
    };
    put(static_cast<uint32_t>(n), wide ? 4 : 2);
    if (bitmap_length) std::memcpy(at, bits, bitmap_length);
    at += bitmap_length;
    for (int64_t i = 0; i < n; ++i) put(std::bit_cast<uint32_t>(values[i]), 4);
    return bytes(record, length);
  }
};

// ---- shared by the writers ----
// The run file path of a run name: the run-file extension in place of any
// other, resolved against the model folder (scratch memory).
const char* run_file_path(const char* run_name);

// ---- the file being written ----
struct run_file_out {
  std::string path;
  int handle = -1;
  int32_t slot_count = 0;  // n: the model's level and other value slots
  uint8_t header[164] = {};  // as the model part left it, run kind letter set
  bool wide = false;
};
// Closes the file, putting it in place of an old one; false after message 1232.
bool close_run_file_out(run_file_out& out);
// Drops the half-written file; an old file of the name stays.
void drop_run_file_out(run_file_out& out);
// Seeks, after flushing the file's buffer; false after message 1232.
bool run_file_seek(int handle, int64_t position);
