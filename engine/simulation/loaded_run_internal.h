#pragma once
// The entries of the table of loaded runs, for the readers of run values.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

// A time axis of a run: the main axis, the data axis, or (dataset runs) the
// axis of one time-base variable.
struct run_time_axis {
  int32_t time_base = 0;  // the time-base variable; 0 for the axes built at opening
  std::vector<float> values;
  float minimum = 0.0f;
  float maximum = 0.0f;
};

struct loaded_run {
  uint16_t sequence = 0;
  uint8_t keep = 0;
  char kind = 0;  // 0: a free entry
  uint8_t identity[76] = {};
  std::string path;
  int handle = -1;  // -2 while closed for rewriting; -1 when it could not be reopened
  int64_t file_size = 0;
  uint8_t header[164] = {};
  // Header words.
  uint32_t values_at = 0, lookups_at = 0, text_at = 0, run_data_at = 0, kind_block_at = 0, point_lists_at = 0;
  int32_t largest_lookup = 0, data_times = 0, saved_times = 0, larger_count = 0;
  // The saved times a series record's bitmap spans: the header's count. In
  // the full-length form of a stepped run that is the capacity, and
  // saved_times becomes the number of times saved so far (Time's count).
  int32_t record_points = 0;
  float payoff = 0.0f;
  bool full_length = false;
  bool wide = false;
  model_db model = 0;
  uint32_t comment_chunk = 0;
  // The length of the file's front part the model was read from when this
  // entry read it, and read it without a message; 0 otherwise (a model shared
  // with another run, or one whose reading said something).
  int64_t model_part_bytes = 0;
  int32_t slot_count = 0;  // the run model's level and other value slots
  // Column layout: one word per slot.
  std::vector<uint32_t> column_directory;
  // Time-major layout: the head and the map (n words, or pairs).
  uint32_t first_row = 0, row_width = 0, pair_count = 0;
  bool direct_map = false;
  std::vector<uint32_t> column_map;
  std::vector<uint8_t> kind_block;  // "P"/"p": one type per slot; "S"/"s": the sensitivity block's start
  std::vector<run_time_axis> axes;  // [0] main axis, [1] data axis (when the run has one), then dataset axes
  bool valid = false;
  bool lost_reported = false;
  // The last stretch of the file read: the readers ask for many small pieces
  // (a count, a bitmap, the values) mostly in file order, and each read of
  // the file is a system call. Dropped when the file is closed for rewriting.
  mutable std::vector<uint8_t> window;
  mutable int64_t window_at = -1;
  mutable int window_handle = -1;
};

// The entry of an in-use, valid run, or null (no message). A run whose file
// was lost is reported once (message 1928, level 8).
loaded_run* get_loaded_run(int index);
// The slot type of a run's slot (its kind block for "P" runs, else its
// model's slot kinds); 0 outside the run.
uint8_t loaded_run_slot_type(const loaded_run* run, int32_t slot);
bool loaded_run_time_major(const loaded_run* run);
// Whether `length` bytes at `position` lie inside the run's file. Every
// count, size and offset read from a run file passes this before anything is
// sized by it, so that a damaged word cannot ask for more memory than the
// file could fill.
bool loaded_run_holds(const loaded_run* run, int64_t position, int64_t length);
// Reads `length` bytes at `position` of the run's file; false when they do
// not lie inside the file or cannot be read.
bool loaded_run_read(const loaded_run* run, int64_t position, void* bytes, int64_t length);
// The column (1-based) or data-series position of a slot in a time-major
// run's map; 0 when the slot is not stored.
uint32_t loaded_run_map_entry(const loaded_run* run, int32_t slot);
// The main time axis (empty for dataset runs) and the data axis (null when
// the run has none).
const run_time_axis* loaded_run_main_axis(const loaded_run* run);
const run_time_axis* loaded_run_data_axis(const loaded_run* run);
// The bytes of a value count (2 or 4).
inline int64_t loaded_run_count_bytes(const loaded_run* run) { return run->wide ? 4 : 2; }
// Reads a value count at `position`; false when it is outside the file or
// negative.
bool loaded_run_read_count(const loaded_run* run, int64_t position, int32_t* count);
