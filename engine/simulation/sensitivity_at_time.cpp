// Readers of sensitivity runs (see sensitivity_at_time.h). The sensitivity
// block at the run's kind-block position: simulations (32-bit), saved times
// (32-bit), the data position (32-bit), at 26 and 28 the 16-bit counts S and
// Q of single-value and series entries, at 32 their slots; the data hold one
// record per simulation of S floats and Q series of (saved times) floats.
// Every position, count and slot is checked against the file and the model.
#include "engine/simulation/sensitivity_at_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/foundation/model_db.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"

namespace {

// Fetches the saved values of one variable from every simulation of a sensitivity run. Both public
// readers start with read_sens_block, which must succeed before its counts and positions are used,
// then resolve the reference to a value slot and look for it in the block's slot list. The list
// index becomes a float offset within a simulation's record, and read_sens_values reads that
// offset from one simulation after another. read_sensitivity_series takes all saved times, while
// read_sensitivity_at_time takes the one point that time_index picks. The block is decoded again
// at each call.
constexpr int64_t BLOCK_HEAD_BYTES = 32;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool single_value_type(uint8_t type) { return type == 22 || type == 23 || type == 24; }

// The index of the saved time nearest `time` on the variable's own series;
// -1 when the time lies outside it.
int64_t time_index(int run, const char* reference, const char* time_base, float time) {
  // The floor of 1 keeps the buffers from being empty when the run reports no times.
  const size_t room = size_t(std::max({run_saved_time_count(run), run_point_capacity(run), 1}));
  std::vector<float> values(room), times(room);
  const int n = read_run_series(reference, time_base, run, values.data(), times.data(), nullptr, nullptr, nullptr);
  if (n <= 0 || size_t(n) > room) return -1;
  // An NA time stands for the last point of the series.
  if (is_na(time)) return n - 1;
  const double first = times[0], last = times[size_t(n - 1)];
  // About half an average step is tolerated at either end. Eleven times from 0 to 10 give 10 / 22,
  // about 0.45, so 10.4 still maps to the last point and 10.5 gives -1.
  const double slack = (last - first) / (2.0 * n);
  if (time < first - slack || time > last + slack) return -1;
  int64_t i = 0;
  while (i < n && !(times[size_t(i)] > time)) ++i;
  if (i == 0) return 0;
  if (i == n) return n - 1;
  const double before = time - times[size_t(i - 1)], after = times[size_t(i)] - time;
  // A tie goes to the later point: 2.5 between saved times 2 and 3 gives the index of 3.
  return after <= before ? i : i - 1;
}

}  // namespace

bool read_sens_block(const loaded_run* r, sens_block& b) {
  // The head fields read below end before byte 30, within the 36 bytes required. A false return
  // can leave `b` partly filled, so callers must not use it then.
  if (!r || (r->kind != 'S' && r->kind != 's') || r->kind_block.size() < 36) return false;
  const uint8_t* head = r->kind_block.data();
  b.simulations = int32_t(le32(head));
  b.saved_times = int32_t(le32(head + 4));
  b.data_at = le32(head + 8);
  b.singles = le16(head + 26);
  b.series = le16(head + 28);
  if (b.simulations < 0 || b.saved_times < 0) return false;
  const int64_t slot_bytes = (b.singles + b.series) * 4;
  const int64_t list_at = int64_t(r->kind_block_at) + BLOCK_HEAD_BYTES;
  // The data may start right after the slot list or later, but not inside it.
  if (!loaded_run_holds(r, list_at, slot_bytes) || b.data_at < list_at + slot_bytes) return false;
  std::vector<uint8_t> slots(static_cast<size_t>(slot_bytes));
  if (slot_bytes > 0 && !loaded_run_read(r, list_at, slots.data(), slot_bytes)) return false;
  b.slots.resize(size_t(b.singles + b.series));
  for (size_t k = 0; k < b.slots.size(); ++k) {
    b.slots[k] = int32_t(le32(slots.data() + 4 * k));
    if (b.slots[k] < 0 || b.slots[k] >= r->slot_count) return false;
  }
  // Records of the counts given must lie within the file; the product is
  // checked against the file's size before it is formed.
  const int64_t record_bytes = b.record_floats() * 4;
  if (b.simulations > 0 && record_bytes > 0) {
    // With a file of 1000 bytes and records of 40, 25 simulations pass this test and 26 fail.
    if (record_bytes > r->file_size || b.simulations > r->file_size / record_bytes) return false;
    if (!loaded_run_holds(r, b.data_at, b.simulations * record_bytes)) return false;
  }
  return true;
}

// `offset` and `count` are in floats within one simulation's record; a range that would run into
// the next record is refused.
bool read_sens_values(const loaded_run* r, const sens_block& b, int64_t simulation, int64_t offset, int64_t count,
                      float* values) {
  if (simulation < 0 || simulation >= b.simulations || offset < 0 || count < 0 ||
      offset + count > b.record_floats())
    return false;
  if (count == 0) return true;
  std::vector<uint8_t> bytes(size_t(count) * 4);
  // With 2 singles and 3 series of 5 times a record has 17 floats, so offset 2 of simulation 1
  // lies (17 + 2) * 4 = 76 bytes after data_at.
  if (!loaded_run_read(r, b.data_at + (simulation * b.record_floats() + offset) * 4, bytes.data(), count * 4))
    return false;
  for (int64_t k = 0; k < count; ++k) {
    const uint32_t bits = le32(bytes.data() + 4 * k);
    std::memcpy(values + k, &bits, 4);
  }
  return true;
}

int32_t read_sensitivity_series(int run, const char* reference, std::vector<std::vector<float>>& series) {
  series.clear();
  const loaded_run* r = get_loaded_run(run);
  sens_block b;
  if (!reference || !read_sens_block(r, b)) return 0;
  int32_t slot = -1;
  const int32_t variable = resolve_run_reference(r->model, reference, &slot);
  if (variable <= 0 || slot < 0) return 0;
  const uint8_t kind = var_kind_of(r->model, variable);
  if (kind == KIND_LOOKUP || kind == KIND_TEXT) return 0;
  int64_t offset = -1, count = 0;
  for (int64_t i = 0; i < b.singles && offset < 0; ++i)
    if (b.slots[size_t(i)] == slot) offset = i, count = 1;
  // Series follow the singles in the record: with 2 singles and 5 saved times, the second series
  // starts at float 2 + 1 * 5 = 7.
  for (int64_t j = 0; j < b.series && offset < 0; ++j)
    if (b.slots[size_t(b.singles + j)] == slot) offset = b.singles + j * b.saved_times, count = b.saved_times;
  if (offset < 0) return 0;
  series.assign(size_t(b.simulations), std::vector<float>(size_t(count)));
  for (int64_t s = 0; s < b.simulations; ++s)
    if (!read_sens_values(r, b, s, offset, count, series[size_t(s)].data())) {
      // One failed read drops the simulations already read, so the caller gets all of them or
      // none.
      series.clear();
      return 0;
    }
  // This is the length of each inner vector, not the number of simulations; it can be nonzero with
  // `series` empty when the block has no simulations.
  return int32_t(count);
}

int32_t read_sensitivity_at_time(int run, const char* reference, const char* time_base, float time, float* values,
                                 int32_t capacity) {
  const loaded_run* r = get_loaded_run(run);
  sens_block b;
  if (!reference || !values || capacity <= 0 || !read_sens_block(r, b)) return 0;
  int32_t slot = -1;
  const int32_t variable = resolve_run_reference(r->model, reference, &slot);
  if (variable <= 0 || slot < 0) return 0;
  const uint8_t kind = var_kind_of(r->model, variable);
  if (kind == KIND_LOOKUP || kind == KIND_TEXT) return 0;

  int64_t offset = -1;
  for (int64_t i = 0; i < b.singles && offset < 0; ++i)
    if (b.slots[size_t(i)] == slot) offset = i;
  bool drop_na = false;
  if (offset < 0) {
    // The search reads the variable's own series, so it runs once, ahead of the loop, and its
    // index serves every simulation.
    const int64_t n = single_value_type(loaded_run_slot_type(r, slot)) ? -1 : time_index(run, reference, time_base, time);
    for (int64_t j = 0; j < b.series && offset < 0; ++j)
      if (b.slots[size_t(b.singles + j)] == slot) {
        if (n < 0 || n >= b.saved_times) return 0;
        // Point 3 of the second series, with 2 singles and 5 saved times, is float 2 + 1 * 5 + 3 =
        // 10.
        offset = b.singles + j * b.saved_times + n;
        drop_na = true;
      }
  }
  if (offset < 0) return 0;
  int32_t written = 0;
  for (int64_t s = 0; s < b.simulations && written < capacity; ++s) {
    float value;
    // A failed read returns 0 even though `values` may already hold results of earlier
    // simulations.
    if (!read_sens_values(r, b, s, offset, 1, &value)) return 0;
    // NA points of a series are left out and the rest packed together, so a position in `values`
    // need not be the simulation's number. An NA from a single-value entry is kept.
    if (drop_na && is_na(value)) continue;
    values[written++] = value;
  }
  return written;
}
