// Series of one value slot of a loaded run, by slot number: the expansion of
// a presence bitmap over the saved times, and the columns of time-major runs.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/series_bits.h"

namespace {

bool bit_set(const std::vector<uint8_t>& bits, int64_t t) { return (bits[static_cast<size_t>(t / 8)] >> (t % 8)) & 1; }

// A series record at `at`: its count, the bitmap over `points` and up to
// `limit` stored values. Main-axis records of a stepped run's full-length
// form span its capacity, not its saved times.
struct series_record {
  int32_t count = 0;
  std::vector<uint8_t> bits;
  std::vector<float> values;
};

bool read_record(const loaded_run* r, int64_t at, int64_t points, int64_t limit, series_record& out) {
  if (!loaded_run_read_count(r, at, &out.count) || out.count > std::max<int64_t>(points, 0)) return false;
  at += loaded_run_count_bytes(r);
  int64_t n = std::min<int64_t>(out.count, limit);
  int64_t bitmap = run_bitmap_bytes(points);
  if (!loaded_run_holds(r, at, bitmap + 4 * n)) return false;
  out.bits.assign(static_cast<size_t>(bitmap), 0);
  if (!loaded_run_read(r, at, out.bits.data(), static_cast<int64_t>(out.bits.size()))) return false;
  at += static_cast<int64_t>(out.bits.size());
  // The values are read straight into place (little-endian, as the file).
  out.values.resize(static_cast<size_t>(n));
  if (!loaded_run_read(r, at, out.values.data(), 4 * n)) return false;
  if constexpr (std::endian::native != std::endian::little) {
    for (int64_t i = 0; i < n; ++i)
      out.values[i] = std::bit_cast<float>(get_le32(reinterpret_cast<const uint8_t*>(out.values.data() + i)));
  }
  return true;
}

float single_value(const loaded_run* r, int32_t slot) {
  if (!loaded_run_time_major(r) && !r->full_length && static_cast<size_t>(slot) < r->column_directory.size())
    return std::bit_cast<float>(r->column_directory[slot]);
  uint8_t b[4];
  if (!loaded_run_read(r, r->values_at + 4 * int64_t{slot}, b, 4)) return na_value();
  return std::bit_cast<float>(get_le32(b));
}

// Where the series record of a slot lies (column directory, or the data
// series of a time-major map); 0 when none.
uint32_t record_position(const loaded_run* r, int32_t slot) {
  if (loaded_run_time_major(r)) return loaded_run_map_entry(r, slot);
  return static_cast<size_t>(slot) < r->column_directory.size() ? r->column_directory[slot] : 0;
}

// The values of a time-major column, one per saved time, at most `limit`.
// Narrow rows are read a block of rows at a time; wide ones a value a row.
int32_t read_column(const loaded_run* r, uint32_t column, float* out, int64_t limit) {
  if (column == 0 || column > r->row_width) return 0;
  int64_t n = std::min<int64_t>(r->saved_times, limit);
  int64_t row_bytes = int64_t{r->row_width} * 4;
  int64_t rows_per_block = 65536 / row_bytes;
  std::vector<uint8_t> block;
  for (int64_t t = 0; t < n;) {
    if (rows_per_block >= 4) {
      int64_t rows = std::min(rows_per_block, n - t);
      block.resize(static_cast<size_t>(rows * row_bytes));
      if (!loaded_run_read(r, r->first_row + t * row_bytes, block.data(), rows * row_bytes)) return static_cast<int32_t>(t);
      for (int64_t i = 0; i < rows; ++i)
        out[t + i] = std::bit_cast<float>(get_le32(block.data() + i * row_bytes + (column - 1) * 4));
      t += rows;
    } else {
      uint8_t b[4];
      if (!loaded_run_read(r, r->first_row + t * row_bytes + (column - 1) * 4, b, 4)) return static_cast<int32_t>(t);
      out[t++] = std::bit_cast<float>(get_le32(b));
    }
  }
  return static_cast<int32_t>(n);
}

bool is_slot_run_kind(char kind) { return kind == 'R' || kind == 'P' || kind == 'S' || kind == 'r' || kind == 'p' || kind == 's'; }

}  // namespace

int read_run_slot_series(int index, int32_t slot, float* destination, int32_t capacity) {
  loaded_run* r = get_loaded_run(index);
  if (!r || !destination || capacity <= 0 || !is_slot_run_kind(r->kind) || slot < 0 || slot >= r->slot_count)
    return 0;
  run_slot_use use = run_slot_use_of(loaded_run_slot_type(r, slot));
  if (use == SLOT_NOT_STORED) return 0;
  if (use == SLOT_SINGLE) {
    std::fill(destination, destination + capacity, single_value(r, slot));
    return capacity;
  }
  uint32_t at = record_position(r, slot);
  if (at == 0) return 0;
  if (use == SLOT_SERIES && loaded_run_time_major(r)) return read_column(r, at, destination, capacity);

  bool data = use == SLOT_DATA;
  int64_t points = data ? r->data_times : r->saved_times;
  if (!data) {
    // A series saved at every time (or a record of a full-length run) is its
    // values as they lie after the bitmap: read straight into place, with no
    // record copied on the way (a table reads tens of thousands of series).
    int32_t count = 0;
    if (!loaded_run_read_count(r, at, &count) || count > std::max<int64_t>(r->record_points, 0)) return 0;
    if (count == points || r->full_length) {
      const int64_t bits_at = at + loaded_run_count_bytes(r), bitmap = run_bitmap_bytes(r->record_points);
      const int64_t held = std::min<int64_t>(count, capacity);
      if (!loaded_run_holds(r, bits_at, bitmap + 4 * held)) return 0;
      const int64_t values_at = bits_at + bitmap;
      // Never more values than saved times, whatever a count says.
      const int64_t n = std::min<int64_t>(held, points);
      if (!loaded_run_read(r, values_at, destination, 4 * n)) return 0;
      if constexpr (std::endian::native != std::endian::little) {
        for (int64_t i = 0; i < n; ++i)
          destination[i] = std::bit_cast<float>(get_le32(reinterpret_cast<const uint8_t*>(destination + i)));
      }
      return static_cast<int>(n);
    }
  }
  series_record rec;
  if (!read_record(r, at, data ? points : r->record_points, capacity, rec)) return 0;
  if ((rec.count == points || r->full_length) && !data) {
    // Never more values than saved times, whatever a count says.
    const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(rec.values.size()), points));
    std::copy_n(rec.values.begin(), n, destination);
    return static_cast<int>(n);
  }
  // Set bit: the next stored value; clear bit: the previous one again (on
  // the data axis: no value there); a clear first bit is NA.
  const int64_t e = std::min<int64_t>(points, capacity);
  return static_cast<int>(expand_series_bits<false>(rec.bits.data(), rec.values.data(),
                                                    static_cast<int64_t>(rec.values.size()), e, data, destination));
}

int read_run_slots_series(int index, const int32_t* slots, int32_t count, float* destination, int32_t times,
                          int32_t* got, uint8_t* single) {
  loaded_run* r = get_loaded_run(index);
  if (!r || !slots || !destination || !got || times <= 0) return 0;
  auto out = [&](int32_t i) { return destination + static_cast<size_t>(i) * static_cast<size_t>(times); };
  // The series records of a column run lie one after another: they are
  // read in the order they lie, a stretch of the file at a time, each
  // record's values (or its bitmap expanded over them) put straight into
  // place from there; every other slot as read_run_slot_series reads it.
  struct in_file {
    uint32_t at;
    int32_t i;
  };
  std::vector<in_file> records;
  const bool columns = is_slot_run_kind(r->kind) && !loaded_run_time_major(r);
  // The slots' kinds, looked up once (loaded_run_slot_type's).
  const std::vector<uint8_t>& kinds = r->kind == 'P' || r->kind == 'p' ? r->kind_block : model_parts_of(r->model)->slot_kinds;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t slot = slots[i];
    got[i] = 0;
    if (single) single[i] = 0;
    const run_slot_use use = columns && slot >= 0 && slot < r->slot_count && size_t(slot) < kinds.size()
                                 ? run_slot_use_of(kinds[size_t(slot)])
                                 : SLOT_NOT_STORED;
    if (use == SLOT_SERIES) {
      if (uint32_t at = record_position(r, slot)) records.push_back({at, i});
      continue;
    }
    if (use == SLOT_SINGLE) {
      const float value = single_value(r, slot);
      if (single) {
        *out(i) = value;
        single[i] = 1;
      } else {
        std::fill(out(i), out(i) + times, value);
      }
      got[i] = times;
      continue;
    }
    got[i] = read_run_slot_series(index, slot, out(i), times);
  }
  std::sort(records.begin(), records.end(), [](const in_file& a, const in_file& b) { return a.at < b.at; });
  const int64_t count_bytes = loaded_run_count_bytes(r), bitmap = run_bitmap_bytes(r->record_points);
  const int64_t points = r->saved_times;
  constexpr int64_t STRETCH_BYTES = int64_t{1} << 18;
  // The stretch: `stretch_size` bytes of the file from `stretch_at`, in a
  // block never filled before the file is read into it.
  std::unique_ptr<uint8_t[]> stretch_block;
  int64_t stretch_room = 0, stretch_size = 0, stretch_at = 0;
  // The stretch holds `length` bytes from `from`, read anew when it did not.
  auto hold = [&](int64_t from, int64_t length) {
    if (from >= stretch_at && from + length <= stretch_at + stretch_size) return true;
    if (!loaded_run_holds(r, from, length)) return false;
    const int64_t room = std::min(std::max(STRETCH_BYTES, length), r->file_size - from);
    if (room > stretch_room) {
      stretch_block.reset(new uint8_t[static_cast<size_t>(room)]);
      stretch_room = room;
    }
    stretch_at = from;
    const bool read = loaded_run_read(r, from, stretch_block.get(), room);
    stretch_size = read ? room : 0;
    return read;
  };
  for (const in_file& record : records) {
    const int64_t at = record.at;
    if (!hold(at, count_bytes)) continue;
    const uint8_t* bytes = stretch_block.get() + (at - stretch_at);
    const int32_t stored =
        count_bytes == 4 ? static_cast<int32_t>(get_le32(bytes)) : static_cast<int16_t>(get_le16(bytes));
    if (stored < 0 || stored > std::max<int64_t>(r->record_points, 0)) continue;
    const int64_t held = std::min<int64_t>(stored, times);
    if (!hold(at, count_bytes + bitmap + 4 * held)) continue;
    if (stored != points && !r->full_length) {
      // Not saved at every time: its bitmap is expanded where it lies.
      const uint8_t* bits = stretch_block.get() + (at - stretch_at) + count_bytes;
      got[record.i] = static_cast<int32_t>(
          expand_series_bits<true>(bits, bits + bitmap, held, std::min<int64_t>(points, times), false, out(record.i)));
      continue;
    }
    // Never more values than saved times, whatever a count says.
    const int64_t n = std::min<int64_t>(held, points);
    if (n < 0) continue;
    float* to = out(record.i);
    std::memcpy(to, stretch_block.get() + (at - stretch_at) + count_bytes + bitmap, static_cast<size_t>(4 * n));
    if constexpr (std::endian::native != std::endian::little) {
      for (int64_t k = 0; k < n; ++k) to[k] = std::bit_cast<float>(get_le32(reinterpret_cast<const uint8_t*>(to + k)));
    }
    got[record.i] = static_cast<int32_t>(n);
  }
  int kept = 0;
  for (int32_t i = 0; i < count; ++i) kept += got[i] > 0;
  return kept;
}

int read_slot_values(int32_t slot, int run, float* values, float* times, double* minimum, double* maximum,
                     int keep_na, int32_t* data_axis) {
  loaded_run* r = get_loaded_run(run);
  if (!r || slot < 0 || slot >= r->slot_count) return 0;
  uint32_t at = record_position(r, slot);
  if (at == 0) return 0;
  run_slot_use use = run_slot_use_of(loaded_run_slot_type(r, slot));
  const run_time_axis* axis = nullptr;
  int64_t n = 0;

  if (use == SLOT_DATA) {
    if (data_axis) *data_axis = 1;
    axis = loaded_run_data_axis(r);
    int64_t points = r->data_times;
    series_record rec;
    if (!read_record(r, at, points, values ? points : 1, rec)) return 0;
    if (!values) return rec.count > 1 || (rec.count == 1 && !rec.values.empty() && rec.values[0] != 0.0f) ? 1 : 0;
    size_t next = 0;
    for (int64_t t = 0; t < points; ++t) {
      bool set = bit_set(rec.bits, t);
      float time = axis && static_cast<size_t>(t) < axis->values.size() ? axis->values[t] : 0.0f;
      if (keep_na) {
        values[t] = set && next < rec.values.size() ? rec.values[next++] : na_value();
        if (times) times[t] = time;
      } else if (set && next < rec.values.size()) {
        values[n] = rec.values[next++];
        if (times) times[n] = time;
        ++n;
      }
    }
    if (keep_na) n = points;
  } else if (use == SLOT_SERIES) {
    axis = loaded_run_main_axis(r);
    int64_t points = r->saved_times;
    if (loaded_run_time_major(r)) {
      std::vector<float> column(static_cast<size_t>(points));
      n = read_column(r, at, column.data(), points);
      if (!values) return std::any_of(column.begin(), column.begin() + n, [](float v) { return v != 0.0f; }) ? 1 : 0;
      std::copy_n(column.begin(), n, values);
    } else {
      series_record rec;
      if (!read_record(r, at, r->record_points, values ? points : 1, rec)) return 0;
      if (!values) return rec.count > 1 || (rec.count == 1 && !rec.values.empty() && rec.values[0] != 0.0f) ? 1 : 0;
      if (r->full_length || rec.count == points) {
        n = static_cast<int64_t>(rec.values.size());
        std::copy(rec.values.begin(), rec.values.end(), values);
      } else {
        size_t next = 0;
        float current = na_value();
        for (n = 0; n < points; ++n) {
          if (bit_set(rec.bits, n)) {
            if (next >= rec.values.size()) break;  // a point without a value ends the series
            current = rec.values[next++];
          }
          values[n] = current;
        }
      }
    }
    for (int64_t t = 0; times && t < n; ++t)
      times[t] = axis && static_cast<size_t>(t) < axis->values.size() ? axis->values[t] : 0.0f;
    if (!keep_na) {
      int64_t kept = 0;
      for (int64_t t = 0; t < n; ++t) {
        if (is_na(values[t])) continue;
        values[kept] = values[t];
        if (times) times[kept] = times[t];
        ++kept;
      }
      n = kept;
    }
  } else {
    return 0;
  }
  if (minimum) *minimum = axis ? axis->minimum : 0.0;
  if (maximum) *maximum = axis ? axis->maximum : 0.0;
  return static_cast<int>(n);
}

void read_slot_series(int32_t slot, int run, std::vector<float>* values, std::vector<float>* times) {
  int capacity = std::max(run_saved_time_count(run), run_point_capacity(run)) + 1;
  values->resize(size_t(capacity));
  times->resize(size_t(capacity));
  int32_t axis = 0;
  int n = read_slot_values(slot, run, values->data(), times->data(), nullptr, nullptr, 1, &axis);
  n = std::clamp(n, 0, capacity);
  values->resize(size_t(n));
  times->resize(size_t(n));
}
