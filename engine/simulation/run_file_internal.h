#pragma once
// What the run file writer, the loaded runs and the readers of run values
// share: the run fields of the file header, the classes of value slots, the
// rule for wide counts, and the buffered writer.
#include <algorithm>
#include <cstdint>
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
constexpr uint32_t RFH_COMMENT = 152;
constexpr uint32_t RFH_FULL_LENGTH = 160;
constexpr uint32_t RFH_WIDE_COUNTS = 161;
constexpr uint16_t RUN_VERSION_NARROW = 300;
constexpr uint16_t RUN_VERSION_WIDE = 400;

// The time-major directory's head.
constexpr uint32_t TIME_MAJOR_HEAD_BYTES = 20;
constexpr uint32_t TIME_MAJOR_DIRECT_BYTE = 18;

constexpr uint32_t TIME_MAJOR_BUFFER_BYTES = 32000;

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
};

// How a run file stores a value slot of a given slot type. Data kinds lie on
// the data time axis; Initial, Constant, kind 24 and kind 25 are stored once
// as their value (writer and readers agree on 25); types 1 to 21 are series
// over the saved times; anything else (0 included) is not stored.
enum run_slot_use : uint8_t { SLOT_NOT_STORED, SLOT_SERIES, SLOT_DATA, SLOT_SINGLE };
inline run_slot_use run_slot_use_of(uint8_t type) {
  if (type == 5 || type == 6 || type == 12) return SLOT_DATA;
  if (type >= 22 && type <= 25) return SLOT_SINGLE;
  if (type >= 1 && type <= 21) return SLOT_SERIES;
  return SLOT_NOT_STORED;
}

// Value counts take 16 bits, read as signed, until a count could reach
// 32768: from there on (saved times, capacity or data times of 32768 or
// more) the whole file uses 32-bit counts.
inline bool run_counts_need_wide(int64_t count) { return count >= 32768; }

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

// A presence bitmap with a bit set for each of `points` points.
std::vector<uint8_t> run_bitmap_all_ones(int64_t points);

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
  // The same from a bitmap of exactly `bitmap_length` bytes.
  bool series(const uint8_t* bits, uint32_t bitmap_length, const float* values, int64_t n) {
    return count(n) && bytes(bits, bitmap_length) && floats(values, n);
  }
};

// ---- minimal-memory runs ----
// The saved values of a slot in the run file being written during the run;
// without a destination the number of rows so far.
int direct_run_read_slot(int32_t slot, float* destination, int32_t capacity);
// True while a time-major file is being written during a run.
bool direct_run_file_open();
// Finishes the time-major file begun by begin_direct_run_file: final values,
// header, close. 0 success, -1 failure (the old file of the name kept).
int finish_direct_run_file();
// Drops the half-written time-major file (the old file of the name kept).
void discard_direct_run_file();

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
// Creates the file: header, run comment chunk, the model part of sim_model
// with sim_values as its single values, and for "P" runs the kind block.
// The model itself is left as it was. True, or false after message 1234 at
// level 8 (the half-written file is dropped, an old file of the name kept).
bool open_run_file_for_writing(run_file_out& out, const char* run_name, bool sensitivity, bool wide,
                               bool time_major);
// Writes the run of a sensitivity run (kind "S") as write_run_file does,
// but leaves the file open with its header's kind-block position at the end
// of the run data, where the sensitivity block goes; the block's writer
// closes it. False after the failure's message (an old file of the name kept).
struct run_store_t;
bool write_run_file_kept_open(run_file_out& out, const char* file_name, const run_store_t* store);
// Writes the finished header at offset 0 (offset 152 set, counts and flags
// filled in). False after message 1232.
bool write_run_header(run_file_out& out, int64_t saved_times, int64_t data_times, bool full_length);
// Closes the file, putting it in place of an old one; false after message 1232.
bool close_run_file_out(run_file_out& out);
// Drops the half-written file; an old file of the name stays.
void drop_run_file_out(run_file_out& out);
// The save class of a live slot, 0 beyond the live vectors.
uint8_t run_slot_type(int32_t slot);
// Seeks, after flushing the file's buffer; false after message 1232.
bool run_file_seek(int handle, int64_t position);

// ---- the data of the run being written (data_variables.h) ----
// The data time axis.
const std::vector<float>& run_data_times();
// The presence bitmap over the data axis and the values of a data slot;
// false when the run has no points for it.
bool run_data_series_of(int32_t slot, std::vector<uint8_t>& bits, std::vector<float>& values);
