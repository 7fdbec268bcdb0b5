// Writing a run in the column layout from the run store: the slot directory,
// one series record per saved value, the data time axis and the data series.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_game_states.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_held.h"
#include "engine/simulation/run_own.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_looks.h"

namespace {

constexpr uint32_t RUN_WRITE_BUFFER_BYTES = 1u << 18;

void set_bit(std::vector<uint8_t>& bits, int64_t t) { bits[static_cast<size_t>(t / 8)] |= uint8_t(1u << (t % 8)); }

// The data time axis behind Time's record: its count, an all-ones bitmap and
// the times twice; a run without data times writes the count alone.
bool write_data_axis(record_writer& w) {
  const std::vector<float>& times = run_data_times();
  auto count = static_cast<int64_t>(times.size());
  if (count == 0) return w.count(0);
  std::vector<uint8_t> bits = run_bitmap_all_ones(count);
  return w.count(count) && w.bytes(bits.data(), static_cast<int64_t>(bits.size())) &&
         w.floats(times.data(), count) && w.floats(times.data(), count);
}

// A record of the full-length form: the count of saved times, an all-ones
// bitmap over the capacity and room for a value at each of its times (NA
// behind the saved ones).
bool write_full_record(record_writer& w, int64_t count, const std::vector<uint8_t>& ones, std::vector<float>& values,
                       int64_t capacity) {
  std::fill(values.begin() + std::min<int64_t>(count, capacity), values.end(), na_value());
  return w.count(count) && w.bytes(ones.data(), static_cast<int64_t>(ones.size())) && w.floats(values.data(), capacity);
}

// The points gathered for the last run file written to the background, whose
// rooms the next one reuses (release_run_file_rooms frees them).
gathered_points kept_gathering;

void put_count(uint8_t*& at, bool wide, int64_t value) {
  if (wide) {
    put_le32(at, static_cast<uint32_t>(value));
    at += 4;
  } else {
    put_le16(at, static_cast<uint16_t>(value));
    at += 2;
  }
}

enum class placing { NOT_PLACED, PLACED, FAILED };

// The series records of a run file finished in the background (Time's
// first, the data time axis behind it, then each saved slot's in turn),
// gathered straight into the file's bytes: a re-run's points were gathered
// into a room of their own and then copied twice on their way (through the
// writer's buffer into the file's), which cost a Flexitune move more than
// the gathering. The bytes are those the records written one by one give;
// NOT_PLACED, with nothing written, for a file that takes no bytes in
// place or a run whose saved values do not each have a record.
placing place_series_records(run_file_out& out, record_writer& w, const run_store_t* store, int64_t times,
                             std::vector<uint8_t>& directory, gathered_points& points) {
  const int32_t n = out.slot_count;
  if (!store || n <= 0 || run_slot_use_of(run_slot_type(0)) != SLOT_SERIES) return placing::NOT_PLACED;
  count_points(store, times, points);
  const size_t positions = points.first.size() - 1;
  const uint32_t bitmap_length = run_bitmap_bytes(times);
  const int64_t count_bytes = out.wide ? 4 : 2;
  const std::vector<float>& data_times = run_data_times();
  const auto data_count = static_cast<int64_t>(data_times.size());
  const int64_t data_axis_bytes =
      count_bytes + (data_count == 0 ? 0 : int64_t{run_bitmap_bytes(data_count)} + 8 * data_count);
  // Where each record starts, from the first; -1 for a slot without one.
  std::vector<int64_t> record_at(static_cast<size_t>(n), -1);
  points.offset.assign(positions, 0);
  size_t placed = 0;
  int64_t total = 0;
  for (int32_t slot = 0; slot < n; ++slot) {
    if (run_slot_use_of(run_slot_type(slot)) != SLOT_SERIES) continue;
    const int32_t p = slot < store->slot_count ? store->position_of[slot] : -1;
    const bool has = points.has(p);
    const int64_t n_points = has ? static_cast<int64_t>(points.count_of(size_t(p))) : 0;
    if (n_points == 0 && slot != 0) continue;
    record_at[size_t(slot)] = total;
    if (has) {
      points.offset[size_t(p)] = static_cast<size_t>(total + count_bytes + bitmap_length);
      ++placed;
    }
    total += count_bytes + bitmap_length + 4 * n_points;
    if (slot == 0) total += data_axis_bytes;
  }
  if (placed != positions) return placing::NOT_PLACED;
  if (!run_buffer_flush(out.handle)) return placing::FAILED;
  uint8_t* const bytes = vfile_place_bytes(out.handle, total);
  if (!bytes) return placing::NOT_PLACED;
  points.in_file = vfile_background_serial(out.handle);
  points.file_at = w.position;
  place_points(store, times, points, bytes);
  for (int32_t slot = 0; slot < n; ++slot) {
    const int64_t at = record_at[size_t(slot)];
    if (at < 0) continue;
    put_le32(directory.data() + 4 * slot, static_cast<uint32_t>(w.position + at));
    const int32_t p = slot < store->slot_count ? store->position_of[slot] : -1;
    const bool has = points.has(p);
    uint8_t* to = bytes + at;
    put_count(to, out.wide, has ? static_cast<int64_t>(points.count_of(size_t(p))) : 0);
    if (has)
      std::memcpy(to, points.bits_of(size_t(p)), bitmap_length);
    else
      std::memset(to, 0, bitmap_length);
    to += bitmap_length + 4 * (has ? points.count_of(size_t(p)) : 0);
    if (slot != 0) continue;
    put_count(to, out.wide, data_count);
    if (data_count == 0) continue;
    const std::vector<uint8_t> ones = run_bitmap_all_ones(data_count);
    std::memcpy(to, ones.data(), ones.size());
    to += ones.size();
    for (int twice = 0; twice < 2; ++twice, to += 4 * data_count)
      std::memcpy(to, data_times.data(), static_cast<size_t>(4 * data_count));
  }
  w.position += total;
  // The points are read back from the file's bytes: a room of their own
  // would only hold memory.
  points.values.reset();
  points.values_room = 0;
  return placing::PLACED;
}

// The run in the column layout; `capacity` above 0 writes it in the
// full-length form of a stepped run with room for that many saved times.
bool write_column_run(run_file_out& out, const run_store_t* store, int64_t capacity, bool keep_open) {
  int64_t times = store ? store->saved_time_count : 0;
  const bool stepped = capacity > 0;
  if (stepped && times > capacity) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_NO_ROOM);
    return false;
  }
  auto data_times = static_cast<int64_t>(run_data_times().size());
  int32_t n = out.slot_count;
  int handle = out.handle;
  int64_t directory_at = get_le32(out.header + RFH_RUN_DATA);

  std::vector<uint8_t> directory(static_cast<size_t>(n) * 4, 0);
  if (!run_file_seek(handle, directory_at)) return false;
  if (vfile_write(handle, directory.data(), static_cast<int32_t>(directory.size())) !=
      static_cast<int32_t>(directory.size())) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_START_VECTOR);
    return false;
  }
  // A series record is a few kilobytes: a buffer of many records reaches
  // the disk in a few large writes rather than one or two a record.
  run_buffer_create(handle, std::max<uint32_t>(4u * static_cast<uint32_t>(n), RUN_WRITE_BUFFER_BYTES));
  record_writer w{handle, out.wide, directory_at + static_cast<int64_t>(directory.size())};
  // Re-runs written again and again (to the background) gather in the
  // rooms of the one before: fresh ones would be faulted in page by page.
  gathered_points fresh;
  gathered_points& points = vfile_holding_writes() ? kept_gathering : fresh;
  const placing placed =
      stepped || !vfile_holding_writes() ? placing::NOT_PLACED : place_series_records(out, w, store, times, directory, points);
  if (placed == placing::FAILED) return false;
  if (placed == placing::NOT_PLACED) gather_points(store, times, points);
  uint32_t bitmap_length = run_bitmap_bytes(times);
  const std::vector<uint8_t> ones = stepped ? run_bitmap_all_ones(capacity) : std::vector<uint8_t>();
  std::vector<float> full(static_cast<size_t>(stepped ? capacity : 0));

  for (int32_t slot = 0; slot < n; ++slot) {
    uint8_t* entry = directory.data() + 4 * slot;
    if (placed == placing::PLACED && run_slot_use_of(run_slot_type(slot)) == SLOT_SERIES) continue;
    switch (run_slot_use_of(run_slot_type(slot))) {
      case SLOT_SINGLE:
        put_le32(entry, std::bit_cast<uint32_t>(sim_values[slot]));
        break;
      case SLOT_SERIES: {
        int32_t p = store && slot < store->slot_count ? store->position_of[slot] : -1;
        const bool has = points.has(p);
        const size_t n_points = has ? points.count_of(size_t(p)) : 0;
        // Time always has its record: the data time axis is found behind it.
        if (n_points == 0 && slot != 0) break;
        put_le32(entry, static_cast<uint32_t>(w.position));
        bool written;
        if (stepped) {
          if (has) points.expand(size_t(p), times, full.data());
          written = write_full_record(w, has ? times : 0, ones, full, capacity);
        } else {
          written = has ? w.series(points.bits_of(size_t(p)), bitmap_length, points.values_of(size_t(p)),
                                   static_cast<int64_t>(n_points))
                        : w.series({}, bitmap_length, {});
        }
        if (!written) return false;
        if (slot == 0 && !write_data_axis(w)) return false;
        break;
      }
      default:
        break;
    }
  }
  // A run whose Time slot is not saved still carries the data time axis
  // behind an empty record of Time.
  if (n > 0 && run_slot_use_of(run_slot_type(0)) == SLOT_NOT_STORED) {
    put_le32(directory.data(), static_cast<uint32_t>(w.position));
    const bool written = stepped ? write_full_record(w, 0, ones, full, capacity) : w.series({}, bitmap_length, {});
    if (!written || !write_data_axis(w)) return false;
  }

  uint32_t data_bitmap = run_bitmap_bytes(data_times);
  for (int32_t slot = 0; slot < n; ++slot) {
    if (run_slot_use_of(run_slot_type(slot)) != SLOT_DATA) continue;
    std::vector<uint8_t> bits;
    std::vector<float> values;
    if (!run_data_series_of(slot, bits, values)) continue;
    put_le32(directory.data() + 4 * slot, static_cast<uint32_t>(w.position));
    if (!w.series(bits, data_bitmap, values)) return false;
  }

  const int64_t end = w.position;
  if (!run_file_seek(handle, directory_at) ||
      run_write_direct(static_cast<int32_t>(directory.size()), handle, directory.data()) !=
          static_cast<int32_t>(directory.size()))
    return false;
  // A game's file carries what its next interval starts from, for a game
  // continued by another process; a run's, the states it ended in beside
  // its values, for a run resumed from its end (a file kept open takes a
  // sensitivity block where its run data end instead).
  const bool run_states = game_state == 0 && !keep_open && run_has_kept_states();
  if (((stepped && game_state != 0) || run_states) && !write_game_states(out, end)) return false;
  // A file kept open notes where its run data end (a sensitivity run's
  // block goes there); a run with a save list keeps its kind block's place.
  const char kind = static_cast<char>(out.header[RFH_KIND]);
  if (keep_open && kind != 'P' && kind != 'p') put_le32(out.header + RFH_KIND_BLOCK, static_cast<uint32_t>(w.position));
  return write_run_header(out, stepped ? capacity : times, data_times, stepped);
}

}  // namespace

bool gathered_position_series(const run_store_t* store, int32_t position, float* destination, int32_t capacity,
                              int32_t* written) {
  const gathered_points& g = kept_gathering;
  if (!store || g.store != store || g.store_version != store->version || g.times != store->saved_time_count ||
      g.times <= 0 || capacity <= 0 || !g.has(position) || !g.value_bytes())
    return false;
  // Every position has its point at the first time, so the series never
  // starts with the NA of a position without points.
  const auto n = static_cast<int32_t>(std::min<int64_t>(capacity, g.times));
  g.expand(static_cast<size_t>(position), n, destination);
  *written = n;
  return true;
}

std::vector<uint8_t> run_bitmap_all_ones(int64_t points) {
  std::vector<uint8_t> bits(run_bitmap_bytes(points), 0);
  for (int64_t i = 0; i < points; ++i) set_bit(bits, i);
  return bits;
}

uint8_t run_output_mode = 0;
run_file_out kept_run_file;

void release_run_file_rooms() { kept_gathering = gathered_points{}; }

void close_kept_run_file() {
  if (kept_run_file.handle < 0) return;
  run_buffers_drop(kept_run_file.handle);
  vfile_close(kept_run_file.handle);
  kept_run_file = run_file_out{};
}

int write_run_file(const char* file_name, const run_store_t* store, int keep_open) {
  const uint8_t mode = run_output_mode;
  run_output_mode = 0;
  // A file written anew under the own run's name (not continued in place)
  // is read by that name again, unless it is kept as the own run below.
  if (mode != 2) own_run_replaced(std::string(run_file_path(file_name)).c_str());
  if (direct_run_file_open()) {
    close_kept_run_file();
    return finish_direct_run_file();
  }
  if (!sim_model || !sim_values) return -1;
  if (mode == 2) return continue_run_file(file_name, store, keep_open);
  close_kept_run_file();
  // A run nobody keeps stays in memory for the look that follows (its
  // table), and no file is written.
  if (mode == 0 && !keep_open && hold_run_instead_of_file(std::string(run_file_path(file_name)).c_str(), store)) {
    const std::string path = run_file_path(file_name);
    const int loaded = find_loaded_run(path.c_str());
    if (loaded >= 0) close_loaded_run(loaded);
    note_run_held(path.c_str(), sim_model);
    displayed_run_times shown;
    if (held_run_times(&shown)) note_written_run_times(shown);
    return 0;
  }
  const int64_t capacity = mode == 1 ? stepped_run_capacity() : 0;
  run_file_out out;
  int64_t times = store ? store->saved_time_count : 0;
  bool wide = run_counts_need_wide(times) || run_counts_need_wide(capacity) ||
              run_counts_need_wide(static_cast<int64_t>(run_data_times().size()));
  bool written = false;
  // The run its host reads back as its own is held open from before it
  // takes its name: nothing renamed over it later is read in its place.
  int own_fd = -1;
  int level = run_with_error_recovery([&] {
    written = open_run_file_for_writing(out, file_name, false, wide, false) &&
              write_column_run(out, store, capacity, keep_open != 0);
    if (written && own_run_wanted(out.path.c_str())) own_fd = vfile_keep_descriptor(out.handle);
    written = written && close_run_file_out(out);
  });
  if (level == 0 && written && own_run_wanted(out.path.c_str())) {
    keep_own_run(out.path.c_str(), own_fd);
    own_fd = -1;
  }
  vfile_release_descriptor(own_fd);
  if (level == 0 && written) {
    // A look at the run right after (its times, its table) needs the model
    // it was written from, which is this one: it is not read back.
    note_run_file_written(out.path.c_str(), sim_model);
    // The run list learns the run's times from the live run, which the run
    // ends before the list takes it, rather than from the file.
    displayed_run_times shown;
    if (mode == 0 && live_run_times(&shown)) note_written_run_times(shown);
    if (mode == 1) stepped_run = stepped_run_file{out.path, capacity, times};
    if (keep_open) {
      // Kept open for update under its own name, so that readers meanwhile
      // see the finished file.
      kept_run_file = out;
      kept_run_file.handle = vfile_open(out.path.c_str(), VF_RDWR);
    }
    return 0;
  }
  drop_run_file_out(out);
  if (level == LEVEL_FATAL) throw engine_recovery{LEVEL_FATAL};
  return -1;
}

bool write_run_file_kept_open(run_file_out& out, const char* file_name, const run_store_t* store) {
  if (!sim_model || !sim_values) return false;
  int64_t times = store ? store->saved_time_count : 0;
  bool wide = run_counts_need_wide(times) || run_counts_need_wide(static_cast<int64_t>(run_data_times().size()));
  bool written = false;
  int level = run_with_error_recovery([&] {
    written = open_run_file_for_writing(out, file_name, true, wide, false) && write_column_run(out, store, 0, true);
  });
  if (level == 0 && written) return true;
  drop_run_file_out(out);
  if (level == LEVEL_FATAL) throw engine_recovery{LEVEL_FATAL};
  return false;
}
