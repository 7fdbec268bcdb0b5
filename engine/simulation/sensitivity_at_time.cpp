// Sensitivity values at one time (see sensitivity_at_time.h). The
// sensitivity block at the run's kind-block position: simulations (32-bit),
// saved times (32-bit), the data position (32-bit), at 26 and 28 the 16-bit
// counts S and Q of single-value and series entries, at 32 their slots; the
// data hold one record per simulation of S floats and Q series of (saved
// times) floats. Every position and count is checked against the file.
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

constexpr int64_t BLOCK_HEAD_BYTES = 32;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool single_value_type(uint8_t type) { return type == 22 || type == 23 || type == 24; }

// The index of the saved time nearest `time` on the variable's own series;
// -1 when the time lies outside it.
int64_t time_index(int run, const char* reference, const char* time_base, float time) {
  const size_t room = size_t(std::max({run_saved_time_count(run), run_point_capacity(run), 1}));
  std::vector<float> values(room), times(room);
  const int n = read_run_series(reference, time_base, run, values.data(), times.data(), nullptr, nullptr, nullptr);
  if (n <= 0 || size_t(n) > room) return -1;
  if (is_na(time)) return n - 1;
  const double first = times[0], last = times[size_t(n - 1)];
  const double slack = (last - first) / (2.0 * n);
  if (time < first - slack || time > last + slack) return -1;
  int64_t i = 0;
  while (i < n && !(times[size_t(i)] > time)) ++i;
  if (i == 0) return 0;
  if (i == n) return n - 1;
  const double before = time - times[size_t(i - 1)], after = times[size_t(i)] - time;
  return after <= before ? i : i - 1;
}

}  // namespace

int32_t read_sensitivity_at_time(int run, const char* reference, const char* time_base, float time, float* values,
                                 int32_t capacity) {
  const loaded_run* r = get_loaded_run(run);
  if (!r || !reference || !values || capacity <= 0 || (r->kind != 'S' && r->kind != 's') || r->kind_block.size() < 36)
    return 0;
  int32_t slot = -1;
  const int32_t variable = resolve_run_reference(r->model, reference, &slot);
  if (variable <= 0 || slot < 0) return 0;
  const uint8_t kind = var_kind_of(r->model, variable);
  if (kind == KIND_LOOKUP || kind == KIND_TEXT) return 0;

  const uint8_t* head = r->kind_block.data();
  const int64_t simulations = int32_t(le32(head));
  const int64_t saved_times = int32_t(le32(head + 4));
  const int64_t data_at = le32(head + 8);
  const int64_t singles = le16(head + 26), series = le16(head + 28);
  if (simulations <= 0 || saved_times < 0) return 0;
  std::vector<uint8_t> slots(size_t((singles + series) * 4));
  if (!slots.empty() && !loaded_run_read(r, int64_t(r->kind_block_at) + BLOCK_HEAD_BYTES, slots.data(),
                                         int64_t(slots.size())))
    return 0;
  const int64_t record_floats = singles + series * saved_times;
  if (!loaded_run_holds(r, data_at, simulations * record_floats * 4)) return 0;

  int64_t offset = -1;
  for (int64_t i = 0; i < singles && offset < 0; ++i)
    if (int32_t(le32(slots.data() + i * 4)) == slot) offset = i;
  bool drop_na = false;
  if (offset < 0) {
    const int64_t n = single_value_type(loaded_run_slot_type(r, slot)) ? -1 : time_index(run, reference, time_base, time);
    for (int64_t j = 0; j < series && offset < 0; ++j)
      if (int32_t(le32(slots.data() + (singles + j) * 4)) == slot) {
        if (n < 0 || n >= saved_times) return 0;
        offset = singles + j * saved_times + n;
        drop_na = true;
      }
  }
  if (offset < 0) return 0;
  int32_t written = 0;
  for (int64_t s = 0; s < simulations && written < capacity; ++s) {
    float value;
    if (!loaded_run_read(r, data_at + (s * record_floats + offset) * 4, &value, 4)) return 0;
    if (drop_na && is_na(value)) continue;
    values[written++] = value;
  }
  return written;
}
