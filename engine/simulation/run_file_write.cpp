// Writing a run in the column layout from the run store: the slot directory,
// one series record per saved value, the data time axis and the data series.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
#include "engine/simulation/run_looks.h"

namespace {

constexpr uint32_t RUN_WRITE_BUFFER_BYTES = 1u << 18;

// The number of set bits of each byte value (the build targets processors
// without a population count instruction).
constexpr auto bits_in_byte = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[size_t(b)] = uint8_t((b & 1) + table[size_t(b >> 1)]);
  return table;
}();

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
  gather_points(store, times, points);
  uint32_t bitmap_length = run_bitmap_bytes(times);
  const std::vector<uint8_t> ones = stepped ? run_bitmap_all_ones(capacity) : std::vector<uint8_t>();
  std::vector<float> full(static_cast<size_t>(stepped ? capacity : 0));

  for (int32_t slot = 0; slot < n; ++slot) {
    uint8_t* entry = directory.data() + 4 * slot;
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
  // continued by another process.
  if (stepped && game_state != 0 && !write_game_states(out, end)) return false;
  // A file kept open notes where its run data end (a sensitivity run's
  // block goes there); a run with a save list keeps its kind block's place.
  const char kind = static_cast<char>(out.header[RFH_KIND]);
  if (keep_open && kind != 'P' && kind != 'p') put_le32(out.header + RFH_KIND_BLOCK, static_cast<uint32_t>(w.position));
  return write_run_header(out, stepped ? capacity : times, data_times, stepped);
}

}  // namespace

gathered_points gather_points(const run_store_t* store, int64_t times) {
  gathered_points out;
  gather_points(store, times, out);
  return out;
}

void gather_points(const run_store_t* store, int64_t times, gathered_points& out) {
  // In one walk to count and one to copy (a series per position, grown
  // point by point, cost more in allocation than the writing of the file).
  // A change map's byte holds the bits of eight consecutive saving times,
  // the k-th time of a group under bit k: the byte of a position is its
  // bitmap byte for the group as it stands, so the first walk copies and
  // counts bytes, one a position and group. The first time always has a
  // point (the store records changes against zero).
  out.bitmap_bytes = 0;
  out.bits.clear();
  out.first.clear();
  out.store = store;
  out.store_version = store ? store->version : 0;
  out.times = times;
  if (!store) return;
  const auto count = static_cast<size_t>(std::max(store->saved_slot_count, 0));
  out.bitmap_bytes = run_bitmap_bytes(times);
  out.bits.assign(count * out.bitmap_bytes, 0);
  out.first.assign(count + 1, 0);
  int64_t t = 0;
  for (const store_node* node = store->head; node && t < times;) {
    const uint8_t* map = node->change_map;
    const auto group = static_cast<size_t>(t / 8);
    // The times of this group that the store holds and the file wants.
    uint8_t present = 0;
    for (; node && t < times && node->change_map == map; node = node->next, ++t)
      present |= static_cast<uint8_t>(node->mask);
    const uint8_t first_time = group == 0 ? 1 : 0;
    for (size_t p = 0; p < count; ++p) {
      const auto byte = static_cast<uint8_t>((map[p] & present) | first_time);
      out.bits[p * out.bitmap_bytes + group] = byte;
      out.first[p + 1] += bits_in_byte[byte];
    }
  }
  for (size_t p = 0; p < count; ++p) out.first[p + 1] += out.first[p];
  // Every point is written exactly once below: the room is not cleared.
  // A room grown for more points has some over: the next re-run's changes
  // differ a little, and a fresh room costs more than the gathering.
  const size_t points = std::max<size_t>(out.first[count], 1);
  if (points > out.values_room) {
    const size_t most = std::max<size_t>(count * static_cast<size_t>(std::max<int64_t>(times, 1)), points);
    out.values_room = std::min(points + points / 8, most);
    out.values.reset(new float[out.values_room]);
  }
  // The values, a group of eight saving times at a time (they share one
  // change map): a position's points of the group are neighbours in its
  // run of values. Eight positions that all changed at all eight times (a
  // model whose values move at every step) are an eight by eight block:
  // eight values read in a row from each time, eight written in a row to
  // each position. Walking time by time wrote one value into each
  // position's run in turn, a page apart, and most of the gathering's time
  // went in missing the cache and the address translations.
  std::vector<size_t> next(out.first.begin(), out.first.end() - 1);
  float* __restrict values = out.values.get();
  size_t* __restrict at = next.data();
  t = 0;
  for (const store_node* node = store->head; node && t < times;) {
    const uint8_t* __restrict map = node->change_map;
    const auto group = static_cast<size_t>(t / 8);
    // Each time's changed values, by its bit, and how many are used.
    const float* changed[8] = {};
    int32_t available[8] = {};
    int32_t d[8] = {};
    uint8_t present = 0;
    for (; node && t < times && node->change_map == map; node = node->next, ++t) {
      const int k = std::countr_zero(static_cast<uint32_t>(node->mask) | 0x100u);
      if (k > 7) continue;
      changed[k] = node->values;
      available[k] = node->value_count;
      present |= static_cast<uint8_t>(1u << k);
    }
    // The first time always has a point: the zero the store compared with
    // where it recorded no change.
    const uint8_t first_time = group == 0 ? 1 : 0;
    int32_t least_left = 0;  // values every time of the group still has
    const auto refresh = [&] {
      least_left = available[0] - d[0];
      for (int k = 1; k < 8; ++k) least_left = std::min(least_left, available[k] - d[k]);
    };
    refresh();
    size_t p = 0;
    while (p < count) {
      if (present == 0xFF && p + 8 <= count && least_left >= 8) {
        uint64_t word;
        std::memcpy(&word, map + p, sizeof word);
        if (word == ~uint64_t{0}) {
          float block[8][8];
          for (int k = 0; k < 8; ++k) std::memcpy(block[k], changed[k] + d[k], sizeof block[k]);
          for (int i = 0; i < 8; ++i) {
            float* __restrict to = values + at[p + size_t(i)];
            for (int k = 0; k < 8; ++k) to[k] = block[k][i];
            at[p + size_t(i)] += 8;
          }
          for (int k = 0; k < 8; ++k) d[k] += 8;
          least_left -= 8;
          p += 8;
          continue;
        }
      }
      const auto own = static_cast<uint8_t>(map[p] & present);
      float* __restrict to = values + at[p];
      for (uint32_t bits = own | first_time; bits; bits &= bits - 1) {
        const int k = std::countr_zero(bits);
        float value = 0.0f;
        if (own >> k & 1) {
          if (d[k] < available[k]) value = changed[k][d[k]];
          ++d[k];
        }
        *to++ = value;
      }
      at[p] = static_cast<size_t>(to - values);
      if (own) refresh();
      ++p;
    }
  }
}

void gathered_points::expand(size_t p, int64_t times, float* out) const {
  const uint8_t* map = bits_of(p);
  const float* stored = values_of(p);
  const size_t n = count_of(p);
  size_t next = 0;
  float current = na_value();
  for (int64_t t = 0; t < times; ++t) {
    if (static_cast<size_t>(t / 8) < bitmap_bytes && (map[t / 8] >> (t % 8) & 1) && next < n) current = stored[next++];
    out[t] = current;
  }
}

bool gathered_position_series(const run_store_t* store, int32_t position, float* destination, int32_t capacity,
                              int32_t* written) {
  const gathered_points& g = kept_gathering;
  if (!store || g.store != store || g.store_version != store->version || g.times != store->saved_time_count ||
      g.times <= 0 || capacity <= 0 || !g.has(position))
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
  if (direct_run_file_open()) {
    close_kept_run_file();
    return finish_direct_run_file();
  }
  if (!sim_model || !sim_values) return -1;
  if (mode == 2) return continue_run_file(file_name, store, keep_open);
  close_kept_run_file();
  const int64_t capacity = mode == 1 ? stepped_run_capacity() : 0;
  run_file_out out;
  int64_t times = store ? store->saved_time_count : 0;
  bool wide = run_counts_need_wide(times) || run_counts_need_wide(capacity) ||
              run_counts_need_wide(static_cast<int64_t>(run_data_times().size()));
  bool written = false;
  int level = run_with_error_recovery([&] {
    written = open_run_file_for_writing(out, file_name, false, wide, false) &&
              write_column_run(out, store, capacity, keep_open != 0) && close_run_file_out(out);
  });
  if (level == 0 && written) {
    // A look at the run right after (its times, its table) needs the model
    // it was written from, which is this one: it is not read back.
    note_run_file_written(out.path.c_str(), sim_model);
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
