// Stepped runs (games): the saved-time capacity of a new file in the
// full-length form, and the continuation of such a file in place by the
// saved times of a later interval.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_game_states.h"
#include "engine/simulation/run_file_internal.h"

stepped_run_file stepped_run;

namespace {

constexpr int64_t DEFAULT_CAPACITY = 102;
constexpr const char* NAME_MAX_TIMES = "MAX TIMES";

int64_t preset_capacity = 0;

// The live value of a model variable by name; false when the model has none.
bool live_value(const char* name, float* value) {
  int32_t v = sim_model ? symtab_lookup(sim_model, name) : 0;
  if (v <= 0 || !model_valid_index(sim_model, v)) return false;
  uint32_t slot = var_record(sim_model, v)[VR_SLOT];
  if (!sim_values || slot >= static_cast<uint32_t>(sim_slot_count)) return false;
  *value = sim_values[slot];
  return true;
}

float live_fixed(int32_t slot) { return slot >= 0 && slot < sim_slot_count && sim_values ? sim_values[slot] : 0.0f; }

// A capacity from a float, truncated; 0 when it is not a usable count.
int64_t truncated(double value) {
  if (!(value >= 1.0) || value > 2147483647.0) return 0;
  return static_cast<int64_t>(value);
}

bool read_at(int handle, int64_t position, void* bytes, int32_t length) {
  return run_file_seek(handle, position) && vfile_read(handle, bytes, length) == length;
}

bool read_count_at(int handle, bool wide, int64_t position, int64_t* count) {
  uint8_t b[4] = {};
  if (!read_at(handle, position, b, wide ? 4 : 2)) return false;
  *count = wide ? static_cast<int32_t>(get_le32(b)) : static_cast<int16_t>(get_le16(b));
  return *count >= 0;
}

bool write_at(int handle, int64_t position, const void* bytes, int32_t length) {
  return run_file_seek(handle, position) && run_write_direct(length, handle, bytes) == length;
}

// What a continuation needs of the file, read and checked before anything
// in it changes.
struct continued_file {
  int64_t capacity = 0;
  int64_t saved = 0;  // saved times the file holds (Time's count)
  int64_t record_bytes = 0;  // the count and the bitmap in front of a record's values
  std::vector<uint32_t> directory;
};

bool read_continued_file(run_file_out& out, continued_file& f) {
  const int handle = out.handle;
  const int64_t size = vfile_seek(handle, 0, 2);
  if (!read_at(handle, 0, out.header, static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES))) return false;
  const uint8_t* h = out.header;
  const char kind = static_cast<char>(h[RFH_KIND]);
  if (h[0] != 0x7F || h[1] != 0xF7 || h[2] != 0x17 || (kind != 'R' && kind != 'P') || h[RFH_FULL_LENGTH] == 0)
    return false;
  out.wide = h[RFH_WIDE_COUNTS] != 0;
  f.capacity = static_cast<int32_t>(get_le32(h + RFH_SAVED_TIMES));
  if (f.capacity <= 0 || f.capacity * 4 > size) return false;
  const int64_t directory_at = get_le32(h + RFH_RUN_DATA);
  const int64_t n = out.slot_count;
  if (n <= 0 || directory_at + 4 * n > size) return false;
  std::vector<uint8_t> words(static_cast<size_t>(n) * 4);
  if (!read_at(handle, directory_at, words.data(), static_cast<int32_t>(words.size()))) return false;
  f.directory.resize(static_cast<size_t>(n));
  for (int64_t s = 0; s < n; ++s) f.directory[size_t(s)] = get_le32(words.data() + 4 * s);
  f.record_bytes = (out.wide ? 4 : 2) + run_bitmap_bytes(f.capacity);
  // Every record the continuation writes into must lie whole in the file.
  for (int64_t s = 0; s < n; ++s) {
    if (run_slot_use_of(run_slot_type(int32_t(s))) != SLOT_SERIES || f.directory[size_t(s)] == 0) continue;
    if (f.directory[size_t(s)] + f.record_bytes + 4 * f.capacity > size) return false;
  }
  return f.directory[0] != 0 && read_count_at(handle, out.wide, f.directory[0], &f.saved) && f.saved <= f.capacity;
}

// The saved time `index` of the file's Time record.
float saved_time(const run_file_out& out, const continued_file& f, int64_t index) {
  uint8_t b[4];
  if (!read_at(out.handle, f.directory[0] + f.record_bytes + 4 * index, b, 4)) return na_value();
  return std::bit_cast<float>(get_le32(b));
}

bool continue_records(run_file_out& out, const continued_file& f, const run_store_t* store) {
  const int handle = out.handle;
  const int64_t times = store ? store->saved_time_count : 0;
  int64_t saved = f.saved;
  if (stepped_run.path == out.path && stepped_run.saved_count > 0) saved = std::min(saved, stepped_run.saved_count);
  // The first new saved time repeats the last one of the file, which it
  // replaces; a first new time beyond it (an interval that did not end on a
  // saving time) goes behind it instead of wiping it out.
  const gathered_points points = gather_points(store, times);
  std::vector<float> values(static_cast<size_t>(std::max<int64_t>(times, 1)));
  int64_t at = std::max<int64_t>(saved - 1, 0);
  const int32_t time_position = store && store->slot_count > 0 ? store->position_of[0] : -1;
  if (saved > 0 && times > 0 && points.has(time_position)) {
    points.expand(size_t(time_position), 1, values.data());
    const double step = std::fabs(double(live_fixed(sim_fixed_slots.time_step)));
    const float last = saved_time(out, f, saved - 1);
    if (!is_na(last) && !is_na(values[0]) && double(values[0]) > double(last) + 0.5 * step) at = saved;
  }
  // As at the first interval: the saved times must fit in the capacity.
  if (at + times > f.capacity) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_NO_ROOM);
    return false;
  }
  const int64_t count = times > 0 ? at + times : saved;
  std::vector<uint8_t> bytes;
  const int32_t n = out.slot_count;
  // The values first and the counts after them, so that a write failing
  // half-way leaves every record reading as it did.
  for (int32_t slot = 0; slot < n && times > 0; ++slot) {
    const uint32_t record = f.directory[size_t(slot)];
    if (record == 0 || run_slot_use_of(run_slot_type(slot)) != SLOT_SERIES) continue;
    const int32_t p = store && slot < store->slot_count ? store->position_of[slot] : -1;
    const int64_t values_at = record + f.record_bytes;
    if (points.has(p)) {
      points.expand(size_t(p), times, values.data());
    } else {
      // Not saved in this interval: the value the file holds goes on.
      uint8_t b[4] = {};
      float held = na_value();
      if (at > 0 && read_at(handle, values_at + 4 * (at - 1), b, 4)) held = std::bit_cast<float>(get_le32(b));
      std::fill(values.begin(), values.end(), held);
    }
    bytes.resize(static_cast<size_t>(times) * 4);
    for (int64_t t = 0; t < times; ++t) put_le32(bytes.data() + 4 * t, std::bit_cast<uint32_t>(values[size_t(t)]));
    if (!write_at(handle, values_at + 4 * at, bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
  }
  for (int32_t slot = 0; slot < n; ++slot) {
    const uint32_t record = f.directory[size_t(slot)];
    if (record == 0 || run_slot_use_of(run_slot_type(slot)) != SLOT_SERIES) continue;
    uint8_t b[4];
    if (out.wide)
      put_le32(b, static_cast<uint32_t>(count));
    else
      put_le16(b, static_cast<uint16_t>(count));
    if (!write_at(handle, record, b, out.wide ? 4 : 2)) return false;
  }
  // The final values, which a continued game starts from.
  std::vector<uint8_t> finals(static_cast<size_t>(n) * 4);
  for (int32_t slot = 0; slot < n; ++slot)
    put_le32(finals.data() + 4 * slot, std::bit_cast<uint32_t>(slot < sim_slot_count ? sim_values[slot] : 0.0f));
  if (!write_at(handle, get_le32(out.header + RFH_VALUES), finals.data(), static_cast<int32_t>(finals.size())))
    return false;
  if (game_state != 0 && !write_game_states(out, vfile_seek(handle, 0, 2))) return false;
  if (!write_run_header(out, f.capacity, static_cast<int32_t>(get_le32(out.header + RFH_DATA_TIMES)), true))
    return false;
  stepped_run = stepped_run_file{out.path, f.capacity, count};
  return true;
}

}  // namespace

void preset_run_capacity(int64_t capacity) { preset_capacity = capacity > 0 ? capacity : 0; }

int64_t stepped_run_capacity() {
  int64_t capacity = preset_capacity;
  preset_capacity = 0;
  float max_times = 0;
  if (capacity <= 0 && live_value(NAME_MAX_TIMES, &max_times)) capacity = truncated(double(max_times) + 0.5);
  if (capacity <= 0) {
    const double initial = live_fixed(sim_fixed_slots.initial_time);
    const double final = live_fixed(sim_fixed_slots.final_time);
    const double saveper = live_fixed(sim_fixed_slots.saveper);
    if (initial < final && saveper > 0) capacity = truncated((final - initial) / saveper + 2.5);
  }
  return capacity > 0 ? capacity : DEFAULT_CAPACITY;
}

void stepped_run_restart_at(const char* path, int64_t saved_count) {
  // A game continued from its file in a new process has written nothing
  // yet, so no stepped file is current: the file taken back becomes it, or
  // the next interval would go on behind the file's old end.
  const std::string canonical = run_file_path(path);
  if (canonical != stepped_run.path) stepped_run = stepped_run_file{canonical, 0, 0};
  stepped_run.saved_count = saved_count;
}

bool stepped_run_continuable(const loaded_run* run) {
  return run && run->full_length && (run->kind == 'R' || run->kind == 'P') && run->record_points > 0;
}

int continue_run_file(const char* file_name, const run_store_t* store, int keep_open) {
  run_file_out out;
  out.path = run_file_path(file_name);
  out.slot_count = static_cast<int32_t>(model_word_of(sim_model, MDB_LEVEL_SLOTS) +
                                        model_word_of(sim_model, MDB_OTHER_SLOTS));
  // A loaded run of the file would read it while it changes.
  int loaded = find_loaded_run(out.path.c_str());
  if (loaded >= 0) close_loaded_run(loaded);
  if (kept_run_file.handle >= 0 && kept_run_file.path == out.path) {
    out.handle = kept_run_file.handle;
    kept_run_file = run_file_out{};
  } else {
    close_kept_run_file();
    out.handle = vfile_open(out.path.c_str(), VF_RDWR);
  }
  bool written = false;
  int level = run_with_error_recovery([&] {
    continued_file f;
    if (out.handle < 0 || !read_continued_file(out, f)) {
      report_numbered(LEVEL_RECOVER, MSG_RUN_CONTINUE_OPEN);
      return;
    }
    // Records are written in place, a piece each, straight to the file.
    written = continue_records(out, f, store);
  });
  if (level == 0 && written && keep_open) {
    kept_run_file = out;
    return 0;
  }
  const bool closed = out.handle < 0 || vfile_close(out.handle) == 1;
  if (level == LEVEL_FATAL) throw engine_recovery{LEVEL_FATAL};
  return level == 0 && written && closed ? 0 : -1;
}
