// Minimal-memory runs: the run file is written in the time-major layout while
// the run goes on, one row of the saved values per saving time, and read back
// from the file when the output asks for the values saved so far.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_internal.h"

namespace {

// Writes a run file row by row while the run goes on and serves reads from that same half-written
// file. Beginning it lays down the model part and a directory, each saving time then appends one
// float per saved series slot, and finishing goes back to fill in the final values and the header.
// The steps share the one `direct` record, so a single file is under way at a time. A failed begin
// or finish drops the file, and rows are refused until a begin has succeeded.
struct direct_file {
  bool open = false;
  run_file_out out;
  std::vector<int32_t> columns;  // the slots of a row, in slot order
  int64_t rows = 0;
  // The file offset where row 0 begins, taken from the directory's first word.
  int64_t first_row = 0;
};

direct_file direct;

// The narrow form keeps just the low 16 bits, so `wide` must already be set when a count can reach
// 32768.
void put_count(std::vector<uint8_t>& bytes, bool wide, int64_t value) {
  uint8_t b[4];
  if (wide) {
    put_le32(b, static_cast<uint32_t>(value));
    bytes.insert(bytes.end(), b, b + 4);
  } else {
    put_le16(b, static_cast<uint16_t>(value));
    bytes.insert(bytes.end(), b, b + 2);
  }
}
void put_word(std::vector<uint8_t>& bytes, uint32_t value) {
  uint8_t b[4];
  put_le32(b, value);
  bytes.insert(bytes.end(), b, b + 4);
}
// Pads with zero bytes or cuts to `length`, so that each bitmap in the file takes the same room
// whatever the vector holds.
void put_bitmap(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& bits, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) bytes.push_back(i < bits.size() ? bits[i] : 0);
}

// The time-major directory for a file whose directory starts at `at`: the
// head, the column map (direct or pairs), the data times and data series.
std::vector<uint8_t> time_major_directory(int64_t at, int32_t n, bool wide, std::vector<int32_t>& columns) {
  std::vector<int32_t> data_slots;
  columns.clear();
  // Going up through the slots leaves `columns` sorted, which the binary searches here and in
  // direct_run_read_slot depend on.
  for (int32_t slot = 0; slot < n; ++slot) {
    run_slot_use use = run_slot_use_of(run_slot_type(slot));
    if (use == SLOT_SERIES) columns.push_back(slot);
    if (use == SLOT_DATA) data_slots.push_back(slot);
  }
  auto stored = static_cast<int32_t>(columns.size() + data_slots.size());
  // A direct map costs 4 bytes for each slot, pairs cost 8 for each stored slot, so they break
  // even at half. With 10 slots and 3 stored, pairs take 24 bytes against 40.
  bool direct_map = stored >= n / 2;
  const std::vector<float>& times = run_data_times();
  auto data_times = static_cast<int64_t>(times.size());
  uint32_t bitmap = run_bitmap_bytes(data_times);

  // The data block, with the offset of each series relative to its start.
  std::vector<uint8_t> data;
  std::vector<int64_t> series_at(static_cast<size_t>(n), -1);
  if (!data_slots.empty()) {
    put_count(data, wide, data_times);
    std::vector<uint8_t> ones(bitmap, 0);
    // Point i is bit i % 8 of byte i / 8, lowest bit first: 10 data times give the bytes 0xFF and
    // 0x03.
    for (int64_t i = 0; i < data_times; ++i) ones[static_cast<size_t>(i / 8)] |= uint8_t(1u << (i % 8));
    put_bitmap(data, ones, bitmap);
    for (float t : times) put_word(data, std::bit_cast<uint32_t>(t));
    for (int32_t slot : data_slots) {
      std::vector<uint8_t> bits;
      std::vector<float> values;
      // A data slot without points keeps -1 in `series_at`, so its map entry becomes 0, but it
      // still counts in `stored` and still takes a pair.
      if (!run_data_series_of(slot, bits, values)) continue;
      series_at[slot] = static_cast<int64_t>(data.size());
      put_count(data, wide, static_cast<int64_t>(values.size()));
      put_bitmap(data, bits, bitmap);
      for (float v : values) put_word(data, std::bit_cast<uint32_t>(v));
    }
  }
  // Must match what the map loop below writes, one word per slot or two per stored slot, because
  // the data offsets are fixed from it beforehand.
  int64_t map_bytes = direct_map ? 4 * int64_t{n} : 8 * int64_t{stored};
  int64_t data_at = at + TIME_MAJOR_HEAD_BYTES + map_bytes;
  // A data slot's entry is the file offset of its series, a series slot's is its column counted
  // from 1, and 0 means nothing is stored. With columns 2, 5 and 9, slot 5 gives 2.
  auto entry_of = [&](int32_t slot) -> uint32_t {
    if (series_at[slot] >= 0) return static_cast<uint32_t>(data_at + series_at[slot]);
    auto it = std::lower_bound(columns.begin(), columns.end(), slot);
    return it != columns.end() && *it == slot ? static_cast<uint32_t>(it - columns.begin() + 1) : 0u;
  };

  std::vector<uint8_t> bytes;
  // The offset just behind the data block, where the rows start; begin_file reads it back as
  // `first_row`.
  put_word(bytes, static_cast<uint32_t>(data_at + static_cast<int64_t>(data.size())));
  put_word(bytes, static_cast<uint32_t>(columns.size()));
  put_word(bytes, static_cast<uint32_t>(stored));
  put_word(bytes, 0);
  put_word(bytes, direct_map ? 1u << 16 : 0u);  // byte 18 of the head
  for (int32_t slot = 0; slot < n; ++slot) {
    run_slot_use use = run_slot_use_of(run_slot_type(slot));
    if (direct_map) {
      put_word(bytes, entry_of(slot));
    } else if (use == SLOT_SERIES || use == SLOT_DATA) {
      put_word(bytes, entry_of(slot));
      put_word(bytes, static_cast<uint32_t>(slot));
    }
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

bool begin_file(const char* file_name, bool sensitivity, bool wide) {
  if (!open_run_file_for_writing(direct.out, file_name, sensitivity, wide, true)) return false;
  int64_t at = get_le32(direct.out.header + RFH_RUN_DATA);
  std::vector<uint8_t> directory = time_major_directory(at, direct.out.slot_count, wide, direct.columns);
  int handle = direct.out.handle;
  // The directory ends exactly at `first_row`, so this write leaves the file positioned for the
  // first row and saving a step needs no seek.
  if (!run_file_seek(handle, at) ||
      run_write_direct(static_cast<int32_t>(directory.size()), handle, directory.data()) !=
          static_cast<int32_t>(directory.size()))
    return false;
  direct.first_row = get_le32(directory.data());
  direct.rows = 0;
  run_buffer_create(handle, TIME_MAJOR_BUFFER_BYTES);
  return true;
}

// Runs `body` under a recovery point of its own: a level-8 report inside
// gives false; a fatal one goes on to the start-up recovery point.
template <class F>
bool guarded(F&& body) {
  bool ok = false;
  int level = run_with_error_recovery([&] { ok = body(); });
  if (level == LEVEL_FATAL) {
    // The throw skips the callers' own cleanup, so the file has to be dropped here first.
    discard_direct_run_file();
    throw engine_recovery{LEVEL_FATAL};
  }
  return level == 0 && ok;
}

}  // namespace

bool direct_run_file_open() { return direct.open; }

void discard_direct_run_file() {
  drop_run_file_out(direct.out);
  direct = direct_file{};
}

// Returns 0, or -1 when there is no model, no values or the file can't be set up. A file still
// under way from an earlier begin is dropped first.
int begin_direct_run_file(const char* file_name, const char* sensitivity_control, int flag) {
  if (direct.open) discard_direct_run_file();
  if (!sim_model || !sim_values) return -1;
  bool sensitivity = sensitivity_control && *sensitivity_control;
  bool wide = flag != 0 || run_counts_need_wide(static_cast<int64_t>(run_data_times().size()));
  if (!guarded([&] { return begin_file(file_name, sensitivity, wide); })) {
    discard_direct_run_file();
    return -1;
  }
  direct.open = true;
  return 0;
}

int run_direct_save_step() {
  if (!direct.open || !sim_values) return -1;
  std::vector<float> row(direct.columns.size());
  for (size_t i = 0; i < row.size(); ++i) {
    int32_t slot = direct.columns[i];
    // A slot beyond the live vectors is written as 0, which keeps the row width constant; the read
    // offsets count on that.
    row[i] = slot < sim_slot_count ? sim_values[slot] : 0.0f;
  }
  auto bytes = static_cast<int64_t>(row.size()) * 4;
  if (!guarded([&] { return run_write_floats(direct.out.handle, row.data(), static_cast<int64_t>(row.size())) == bytes; }))
    return -1;
  // Counted only after the whole row was written, so readers never reach into a failed one.
  ++direct.rows;
  return 0;
}

int finish_direct_run_file() {
  bool ok = guarded([&] {
    run_file_out& out = direct.out;
    // The single values are the final ones.
    std::vector<float> finals(static_cast<size_t>(out.slot_count), 0.0f);
    for (int32_t slot = 0; slot < out.slot_count && slot < sim_slot_count; ++slot) finals[slot] = sim_values[slot];
    // Overwrites the single values that were put in the model part when the file was opened, which
    // date from the start of the run.
    if (!run_file_seek(out.handle, get_le32(out.header + RFH_VALUES))) return false;
    if (run_write_floats(out.handle, finals.data(), out.slot_count) != out.slot_count * 4) return false;
    auto data_times = static_cast<int64_t>(run_data_times().size());
    return write_run_header(out, direct.rows, data_times, false) && close_run_file_out(out);
  });
  if (!ok) {
    discard_direct_run_file();
    return -1;
  }
  // The file is already closed here, so the record is just reset; discarding would drop the
  // finished file.
  direct = direct_file{};
  return 0;
}

// Returns 0 for a slot that has no column. Without a destination `capacity` is ignored; otherwise
// the result is the number of values actually read, at most `capacity`.
int direct_run_read_slot(int32_t slot, float* destination, int32_t capacity) {
  if (!direct.open) return 0;
  auto it = std::lower_bound(direct.columns.begin(), direct.columns.end(), slot);
  if (it == direct.columns.end() || *it != slot) return 0;
  if (!destination) return static_cast<int>(direct.rows);
  int handle = direct.out.handle;
  int64_t column = it - direct.columns.begin();
  auto width = static_cast<int64_t>(direct.columns.size());
  int64_t count = std::min<int64_t>(capacity, direct.rows);
  int written = 0;
  guarded([&] {
    // Recent rows may still sit in the write buffer, where the reads below would not find them.
    if (!run_buffer_flush(handle)) return false;
    // The next row is appended at the current position, so it is noted here and restored after the
    // reads.
    int64_t end = vfile_seek(handle, 0, 1);
    for (int64_t t = 0; t < count; ++t) {
      uint8_t b[4];
      // With 3 columns, column 1 of row 2 lies (2 * 3 + 1) * 4 = 28 bytes behind `first_row`.
      int64_t at = direct.first_row + (t * width + column) * 4;
      if (vfile_seek(handle, at, 0) != at || vfile_read(handle, b, 4) != 4) break;
      destination[written++] = std::bit_cast<float>(get_le32(b));
    }
    return vfile_seek(handle, end, 0) == end;
  });
  return written;
}
