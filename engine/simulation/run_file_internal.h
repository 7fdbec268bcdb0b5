#pragma once
// What the run file writer, the loaded runs and the readers of run values
// share beyond the file format (engine/foundation/run_file_format.h): the
// classes of value slots, the rule for wide counts, the time-major directory,
// the writer's steps and the data of the run being written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/run_file_format.h"

// The time-major directory's head.
constexpr uint32_t TIME_MAJOR_HEAD_BYTES = 20;
constexpr uint32_t TIME_MAJOR_DIRECT_BYTE = 18;

constexpr uint32_t TIME_MAJOR_BUFFER_BYTES = 32000;

// How a run file stores a value slot of a given slot type. Data kinds lie on
// the data time axis; Initial, Constant, kind 24 and kind 25 are stored once
// as their value (writer and readers agree on 25); types 1 to 21 are series
// over the saved times; anything else (0 included) is not stored.
enum run_slot_use : uint8_t { SLOT_NOT_STORED, SLOT_SERIES, SLOT_DATA, SLOT_SINGLE };
constexpr run_slot_use run_slot_use_of(uint8_t type) {
  if (type == 5 || type == 6 || type == 12) return SLOT_DATA;
  if (type >= 22 && type <= 25) return SLOT_SINGLE;
  if (type >= 1 && type <= 21) return SLOT_SERIES;
  return SLOT_NOT_STORED;
}

// Value counts take 16 bits, read as signed, until a count could reach
// 32768: from there on (saved times, capacity or data times of 32768 or
// more) the whole file uses 32-bit counts.
inline bool run_counts_need_wide(int64_t count) { return count >= 32768; }

// A presence bitmap with a bit set for each of `points` points.
std::vector<uint8_t> run_bitmap_all_ones(int64_t points);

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

// ---- the file being written ----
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
// The save class of a live slot, 0 beyond the live vectors.
uint8_t run_slot_type(int32_t slot);

// ---- the points of a run store ----
// Every saved position's points: one bitmap and one run of values per
// position, in two shared buffers. The store records changes against zero,
// so a position without a change at the first saving time was 0 there: it
// gets that point, and every saved value starts with a point of its own.
struct gathered_points {
  size_t bitmap_bytes = 0;
  std::vector<uint8_t> bits;    // bitmap_bytes per position
  std::vector<size_t> first;    // where each position's values begin; one more at the end
  // The values: each position's run of them `offset` bytes into their
  // bytes, little-endian floats. Those bytes are `values` (every position's
  // values in turn, each written once), or, gathered straight into a run
  // file being finished in the background, that file's bytes from
  // `file_at` on (`in_file` names the file), read back while the file
  // layer keeps them.
  std::unique_ptr<float[]> values;
  size_t values_room = 0;  // how many `values` has room for
  std::vector<size_t> offset;
  uint64_t in_file = 0;
  int64_t file_at = 0;
  // The store and its version the points were gathered from, and how many
  // of its saving times.
  const run_store_t* store = nullptr;
  uint64_t store_version = 0;
  int64_t times = 0;

  bool has(int32_t p) const { return p >= 0 && size_t(p) + 1 < first.size(); }
  const uint8_t* bits_of(size_t p) const { return bits.data() + p * bitmap_bytes; }
  // Gathered into `values` only.
  const float* values_of(size_t p) const { return values.get() + first[p]; }
  size_t count_of(size_t p) const { return first[p + 1] - first[p]; }
  // The bytes the offsets count from; null once a file's bytes are gone.
  const uint8_t* value_bytes() const;
  // One value per saved time for the first `times` times: a time without a
  // point repeats the one before (NA before the first point). The values'
  // bytes must be there (value_bytes).
  void expand(size_t p, int64_t times, float* out) const;
};
// Gathers the first `times` saved times of the store into `out`, in the
// rooms it has when they are large enough.
void gather_points(const run_store_t* store, int64_t times, gathered_points& out);
gathered_points gather_points(const run_store_t* store, int64_t times);
// The two halves of it: the bitmaps and counts, then each position's values
// written from `base` plus its offset (which the caller sets).
void count_points(const run_store_t* store, int64_t times, gathered_points& out);
void place_points(const run_store_t* store, int64_t times, const gathered_points& counted, uint8_t* base);
// The series of saved position `position` (as store_position_series gives
// it) from the points the last run file written in the background gathered,
// when they are those of `store` as it stands, all its times: true, with the
// count written. False when there are none such.
bool gathered_position_series(const run_store_t* store, int32_t position, float* destination, int32_t capacity,
                              int32_t* written);

// ---- stepped runs (run_output_mode 1 and 2) ----
// The file of the stepped run written last: its path, its saved-time
// capacity and the number of saved times it holds, which the next
// continuation writes behind (a step back lowers it).
struct stepped_run_file {
  std::string path;
  int64_t capacity = 0;
  int64_t saved_count = 0;
};
extern stepped_run_file stepped_run;
// The capacity of a new stepped file: the preset (used up), else "MAX
// TIMES" plus 0.5, else (FINAL TIME - INITIAL TIME) / SAVEPER + 2.5 when the
// run goes forward with a positive SAVEPER, else 102; all truncated.
int64_t stepped_run_capacity();
// The next continuation of the stepped file `path` writes from saved time
// `saved_count` - 1 on (the state of the run was taken at that time); the
// file becomes the current stepped file when another (or none) was.
void stepped_run_restart_at(const char* path, int64_t saved_count);
// Whether the loaded run's file can be continued in place: a column-layout
// run of kind "R" or "P" in the full-length form.
struct loaded_run;
bool stepped_run_continuable(const loaded_run* run);
// Continues the stepped file `file_name` with the saved times of `store`
// (run_output_mode 2). 0, or -1 after its message (1233: the file cannot be
// continued; 1235: no room for the new saved times).
int continue_run_file(const char* file_name, const run_store_t* store, int keep_open);
// The run file kept open for update by write_run_file (handle -1: none).
extern run_file_out kept_run_file;

// ---- the data of the run being written (data_variables.h) ----
// The data time axis.
const std::vector<float>& run_data_times();
// The presence bitmap over the data axis and the values of a data slot;
// false when the run has no points for it.
bool run_data_series_of(int32_t slot, std::vector<uint8_t>& bits, std::vector<float>& values);
