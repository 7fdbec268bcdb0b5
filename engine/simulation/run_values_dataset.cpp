// Series of dataset runs: every data variable on the time axis of its own
// time base, read once per time base and kept with the loaded run.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/import/dataset.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"

namespace {

// Reads the series of runs of kind 'A', in which a variable lies on the axis of its own time base.
// A resolved reference gives a slot, the column directory turns the slot into a file position, and
// the record there holds a count, a bitmap and the packed values. The times come from a second
// record, that of the time base, which is read at first use and then kept in the loaded run's
// axes. Set bits of the bitmap pair the packed values with axis points in order, so neither part
// can be used without the other.
constexpr float EMPTY_AXIS_MINIMUM = 3.4028235e38f;

float word_float(uint32_t w) { return std::bit_cast<float>(w); }

// The series record at `at`: its count (clamped to `room`), bitmap and values.
bool read_dataset_record(const loaded_run* r, int64_t at, int32_t room, std::vector<uint8_t>* bits,
                         std::vector<float>* values) {
  int32_t count = 0;
  if (!loaded_run_read_count(r, at, &count)) return false;
  // A negative count becomes 0 and one above the caller's room is cut to it: a stored 12 with room
  // for 10 yields 10 values.
  count = std::clamp(count, 0, room);
  int64_t bits_at = at + loaded_run_count_bytes(r);
  // The bitmap is sized by the run's larger_count, not by this variable's own axis, so the values
  // start at the same distance into each record.
  int64_t bitmap = run_bitmap_bytes(r->larger_count);
  // Without a destination the bitmap is not read, but its length still counts in finding the
  // values.
  if (bits) {
    bits->resize(static_cast<size_t>(bitmap));
    if (!loaded_run_read(r, bits_at, bits->data(), bitmap)) return false;
  }
  std::vector<uint8_t> raw(static_cast<size_t>(count) * 4);
  if (!raw.empty() && !loaded_run_read(r, bits_at + bitmap, raw.data(), static_cast<int64_t>(raw.size())))
    return false;
  values->resize(static_cast<size_t>(count));
  // Values are assembled from little-endian bytes, so the result does not depend on the byte order
  // of the machine.
  for (int32_t i = 0; i < count; ++i) (*values)[i] = word_float(get_le32(raw.data() + 4 * i));
  return true;
}

// Gives 0 both for a slot outside the directory and for an entry of 0; callers take either as no
// record.
uint32_t directory_word(const loaded_run* r, int64_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= r->column_directory.size()) return 0;
  return r->column_directory[static_cast<size_t>(slot)];
}

// Finds the axis among those already read, or reads and keeps it. The pointer leads into the run's
// own list, so callers use it before asking for another axis.
const run_time_axis* dataset_axis(loaded_run* r, int32_t base) {
  for (const run_time_axis& axis : r->axes)
    if (axis.time_base == base) return &axis;
  if (!model_valid_index(r->model, base) || var_kind_of(r->model, base) != KIND_TIME_BASE) return nullptr;
  // A time base is itself stored as a series record under its own slot; its values are the times,
  // and its bitmap is not needed.
  uint32_t at = directory_word(r, var_record(r->model, base)[VR_SLOT]);
  run_time_axis axis;
  axis.time_base = base;
  // A failed read is not kept, so the next call tries the file again.
  if (at == 0 || !read_dataset_record(r, at, r->larger_count, nullptr, &axis.values)) return nullptr;
  // The bounds start reversed so that the first time replaces both; an axis without times keeps a
  // minimum above its maximum.
  axis.minimum = EMPTY_AXIS_MINIMUM;
  axis.maximum = -EMPTY_AXIS_MINIMUM;
  for (float t : axis.values) {
    axis.minimum = std::min(axis.minimum, t);
    axis.maximum = std::max(axis.maximum, t);
  }
  r->axes.push_back(std::move(axis));
  return &r->axes.back();
}

// A time base of the current model: its start and increment.
bool current_time_base(const char* name, float* start, float* increment) {
  // On false the two outputs are left as they were.
  if (!current_model || !name) return false;
  int32_t v = symtab_lookup(current_model, name);
  if (v <= 0 || !model_valid_index(current_model, v) || var_kind_of(current_model, v) != KIND_TIME_BASE) return false;
  *start = word_float(var_record(current_model, v)[VR_RANGE]);
  *increment = word_float(var_record(current_model, v)[VR_INCREMENT]);
  return true;
}

}  // namespace

int cached_time_axis(int run, int32_t time_base, float* times, double* minimum, double* maximum) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->kind != 'A') return 0;
  const run_time_axis* axis = dataset_axis(r, time_base);
  if (!axis) return 0;
  // A null destination skips the copy, so a caller can ask for the number of times alone.
  if (times) std::copy(axis->values.begin(), axis->values.end(), times);
  if (minimum) *minimum = axis->minimum;
  if (maximum) *maximum = axis->maximum;
  return static_cast<int>(axis->values.size());
}

int expand_act(const char* reference, const char* time_base, int run, float* values, float* times, double* minimum,
               double* maximum) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->kind != 'A' || !values || !times) return 0;
  int32_t slot = 0;
  int32_t v = resolve_run_reference(r->model, reference, &slot);
  if (v == 0) return 0;
  uint32_t at = directory_word(r, slot);
  if (at == 0) return 0;
  auto own = static_cast<int32_t>(var_record(r->model, v)[VR_TIME_BASE]);
  if (!model_valid_index(r->model, own)) return 0;
  const char* own_name = var_name(r->model, own);
  // No conversion is made for a null time base or for the variable's own.
  bool convert = time_base && name_compare_u(time_base, own_name) != 0;
  float own_start = 0, own_step = 1, start = 0, step = 1;
  // Start and step of both time bases come from the current model, not the run's. A step of 0 in
  // the own base is refused because the conversion divides by it.
  if (convert && (!current_time_base(own_name, &own_start, &own_step) ||
                  !current_time_base(time_base, &start, &step) || own_step == 0))
    return 0;

  const run_time_axis* axis = dataset_axis(r, own);
  if (!axis) return 0;
  std::vector<uint8_t> bits;
  std::vector<float> stored;
  int32_t room = std::min<int32_t>(r->larger_count, static_cast<int32_t>(axis->values.size()));
  if (!read_dataset_record(r, at, room, &bits, &stored)) return 0;
  int32_t kept = 0;
  // Walks the axis and takes the next packed value at each set bit. With axis 0, 1, 2, bitmap byte
  // 5 (bits 0 and 2) and stored values 2.5 and 4, the result is 2.5 at time 0 and 4 at time 2.
  for (size_t t = 0; t < axis->values.size() && kept < static_cast<int32_t>(stored.size()); ++t) {
    if (t / 8 >= bits.size()) break;
    if (!(bits[t / 8] >> (t % 8) & 1)) continue;
    times[kept] = axis->values[t];
    values[kept] = stored[static_cast<size_t>(kept)];
    ++kept;
  }
  // Fewer set bits than values is reported, yet the points matched so far are still returned.
  if (kept != static_cast<int32_t>(stored.size()))
    report_message(LEVEL_INTERNAL, "Got %d != %d in expand_act", kept, static_cast<int>(stored.size()));
  double low = axis->minimum, high = axis->maximum;
  if (convert) {
    // Turns a time into steps of its own base, then into the requested one. With own start 1990
    // and step 1, and requested start 0 and step 12, 1992 becomes 0 + 12 * 2 / 1 = 24.
    auto to_requested = [&](double t) { return start + step * (t - own_start) / own_step; };
    for (int32_t i = 0; i < kept; ++i) times[i] = static_cast<float>(to_requested(times[i]));
    // The bounds are those of the whole axis, not of the points kept, and are converted the same
    // way.
    low = to_requested(low);
    high = to_requested(high);
  }
  if (minimum) *minimum = low;
  if (maximum) *maximum = high;
  return kept;
}

int dataset_element_row(int run, int32_t variable, int32_t slot, std::vector<float>* times, std::vector<float>* values,
                        int32_t* time_base) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->kind != 'A' || !times || !values || !model_valid_index(r->model, variable)) return 0;
  times->clear();
  values->clear();
  uint32_t at = directory_word(r, slot);
  auto own = static_cast<int32_t>(var_record(r->model, variable)[VR_TIME_BASE]);
  if (at == 0 || !model_valid_index(r->model, own)) return 0;
  const run_time_axis* axis = dataset_axis(r, own);
  if (!axis) return 0;
  std::vector<uint8_t> bits;
  std::vector<float> stored;
  // An element cannot have more values than its axis has points, so the count is limited to the
  // axis length.
  int32_t room = std::min<int32_t>(r->larger_count, static_cast<int32_t>(axis->values.size()));
  if (!read_dataset_record(r, at, room, &bits, &stored)) return 0;
  // Every point of the time base; NA where the element has no value. The
  // bitmap never names more values than were stored.
  size_t used = 0;
  for (size_t t = 0; t < axis->values.size(); ++t) {
    // The position in the packed values moves on only at a set bit: axis 0, 1, 2 with only bit 2
    // set and the stored value 7 gives NA, NA, 7. Both vectors end as long as the axis.
    bool present = t / 8 < bits.size() && (bits[t / 8] >> (t % 8) & 1) && used < stored.size();
    times->push_back(axis->values[t]);
    values->push_back(present ? stored[used++] : na_value());
  }
  if (time_base) *time_base = own;
  return static_cast<int>(times->size());
}
