#pragma once
// What the run file writer, the loaded runs and the readers of run values
// share beyond the file format (engine/foundation/run_file_format.h): the
// classes of value slots, the rule for wide counts, the time-major directory,
// the writer's steps and the data of the run being written.
#include <cstdint>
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

// ---- the data of the run being written (data_variables.h) ----
// The data time axis.
const std::vector<float>& run_data_times();
// The presence bitmap over the data axis and the values of a data slot;
// false when the run has no points for it.
bool run_data_series_of(int32_t slot, std::vector<uint8_t>& bits, std::vector<float>& values);
