// The data-time axis and the list of data variables.
#include "engine/simulation/data_variables.h"

#include <algorithm>
#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"

// Keeps one ascending axis of data times that all data variables share, and the list of those
// variables. Each variable holds a presence bit per axis time and a packed list of values, one for
// each set bit in axis order. add_data_variable first updates the smallest spacing, then merges
// the times into the axis, and only then looks up indexes, because an insertion moves the later
// ones. The spacing starts from the TIME STEP found here and sets the tolerance within which two
// times count as one.
float model_time_step_value() {
  model_db model = sim_model ? sim_model : current_model;
  if (!model) return na_value();
  const int32_t v = symtab_lookup(model, "TIME STEP");
  if (v <= 0 || !model_valid_index(model, v)) return na_value();
  const uint32_t slot = var_record(model, v)[VR_SLOT];
  if (model == sim_model && sim_values && int32_t(slot) < sim_slot_count) return sim_values[slot];
  const std::vector<float>& values = model_parts_of(model)->values;
  return slot < values.size() ? values[slot] : na_value();
}

float data_time_resolution = 0;
int32_t data_cursor = 0;
calibration_record* calibration_list = nullptr;
int32_t data_warning_count = 0;
double payoff_accumulator = 0;
const uint8_t* data_slot_mutes = nullptr;

// update_min_data_spacing calls through this pointer, so another source of the step can be put in
// place of the model's.
float (*data_time_step)() = model_time_step_value;

namespace {

constexpr float SPACING_RATIO_LIMIT = 1000000.0f;

// A set resolution takes precedence, and half of it is the tolerance. Otherwise a third of the
// smallest interval is used, so a spacing of 1 merges times up to about 0.333 apart.
float merge_tolerance() {
  if (data_time_resolution > 0) return data_time_resolution / 2;
  return data_axis.smallest_interval / 3;
}

// Every presence map follows the axis when a time is inserted before index p.
void insert_axis_time(size_t p, float t) {
  data_axis.times.insert(data_axis.times.begin() + static_cast<long>(p), t);
  for (data_var* v = data_var_list; v; v = v->next)
    if (v->presence.size() >= p) v->presence.insert(v->presence.begin() + static_cast<long>(p), false);
  // Capacity is raised ahead of need: 3 first times give 26, and on reaching 25 times it becomes
  // 50.
  if (data_axis.times.size() + 1 >= data_axis.capacity) data_axis.capacity = uint32_t(2 * data_axis.times.size());
}

}  // namespace

void add_data_times(const float* times, int32_t count) {
  if (count <= 0) return;
  std::vector<float> given(times, times + count);
  // NaN times name no point of the axis.
  given.erase(std::remove_if(given.begin(), given.end(), [](float t) { return std::isnan(t); }), given.end());
  if (given.empty()) return;
  std::vector<float>& axis = data_axis.times;
  // The first times found the axis: they are sorted, exact duplicates go, and each listed variable
  // gets a cleared map of the new length.
  if (axis.empty()) {
    std::sort(given.begin(), given.end());
    given.erase(std::unique(given.begin(), given.end()), given.end());
    axis = given;
    data_axis.capacity = uint32_t(2 * given.size() + 20);
    for (data_var* v = data_var_list; v; v = v->next) v->presence.assign(axis.size(), false);
    return;
  }
  float tolerance = merge_tolerance();
  // `pos` carries over between ascending times and goes back to 0 when a time does not rise. With
  // axis 0, 1, 2 and tolerance 0.333, time 1.2 shares the point at 1, while 1.5 is inserted before
  // 2.
  size_t pos = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    float t = given[i];
    if (i > 0 && !(t > given[i - 1])) pos = 0;
    while (pos < axis.size() && axis[pos] < t - tolerance) ++pos;
    if (pos < axis.size() && axis[pos] <= t + tolerance) continue;  // shares this axis time
    insert_axis_time(pos, t);
  }
}

int32_t data_axis_index(float time) {
  const std::vector<float>& axis = data_axis.times;
  if (axis.empty() || std::isnan(time)) return -1;
  float tolerance = merge_tolerance();
  auto at = std::lower_bound(axis.begin(), axis.end(), time);
  int32_t best = -1;
  float distance = 0;
  // The nearest time is either the first one not below `time` or the one before it; axis.end()
  // stands in when there is no earlier one. On a tie the later time wins, as it is tried first.
  for (auto it : {at, at == axis.begin() ? axis.end() : at - 1}) {
    if (it == axis.end()) continue;
    float d = std::fabs(*it - time);
    if (best < 0 || d < distance) {
      best = int32_t(it - axis.begin());
      distance = d;
    }
  }
  return best >= 0 && distance <= tolerance ? best : -1;
}

void update_min_data_spacing(const float* times, int32_t count) {
  if (!times || count <= 0) return;
  float& spacing = data_axis.smallest_interval;
  if (spacing <= 0) {
    float step = data_time_step();
    if (step > 0 && !is_na(step))
      spacing = step;
    else
      spacing = count >= 2 && times[1] - times[0] > 0 ? times[1] - times[0] : 1.0f;
  }
  // A spacing a million times smaller than the one found is a rounding
  // artefact of the times, not a spacing of the data.
  for (int32_t i = 1; i < count; ++i) {
    const float gap = times[i] - times[i - 1];
    // Repeated or falling times give no positive gap and are skipped. With spacing 1, a gap of
    // 0.25 is taken, but one of 0.0000005 is not, since 1 is not below 0.5.
    if (gap > 0 && gap < spacing && spacing < SPACING_RATIO_LIMIT * gap) spacing = gap;
  }
}

data_var* add_data_variable(int32_t slot, const float* times, const float* values, int32_t count, uint8_t mode) {
  // The smallest spacing of data times decides which times count as one; it
  // is taken before the merge.
  update_min_data_spacing(times, count);
  // A slot already listed is refilled in place, so its record keeps its address and its position
  // in the list.
  data_var* v = find_data_variable(slot);
  if (!v) {
    v = new data_var;
    v->slot = slot;
    // Appended, so the list keeps the order in which variables were added.
    data_var** end = &data_var_list;
    while (*end) end = &(*end)->next;
    *end = v;
  }
  // Old marks are cleared before the merge, which would otherwise shift them along and keep them.
  v->presence.assign(data_axis.times.size(), false);
  v->values.clear();
  v->mode = mode;
  add_data_times(times, count);
  std::vector<std::pair<int32_t, float>> points;
  for (int32_t i = 0; i < count; ++i) {
    int32_t at = data_axis_index(times[i]);
    // When two times fall on the same axis point, the first one's value stands and the later is
    // dropped, which keeps one value per set bit.
    if (at >= 0 && !v->presence[size_t(at)]) {
      v->presence[size_t(at)] = true;
      points.emplace_back(at, values[i]);
    }
  }
  std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& p : points) v->values.push_back(p.second);
  return v;
}

void mark_data_time(int32_t i, std::vector<bool>& presence, float shift) {
  const std::vector<float>& axis = data_axis.times;
  if (axis.empty()) return;
  i = std::clamp<int32_t>(i, 0, int32_t(axis.size()) - 1);
  // With axis 0, 1, 2, 3, spacing 1, i = 3 and shift 2, the target is 1 and the walk stops at
  // index 1. If no time fits, the mark goes to the first one past the target in the direction
  // walked, or to the end of the axis.
  float target = axis[size_t(i)] - shift;
  float tolerance = data_axis.smallest_interval / 3;
  if (shift >= 0) {
    while (i > 0 && axis[size_t(i)] - tolerance > target) --i;
  } else {
    while (i + 1 < int32_t(axis.size()) && axis[size_t(i)] + tolerance < target) ++i;
  }
  if (presence.size() < axis.size()) presence.resize(axis.size(), false);
  presence[size_t(i)] = true;
}

void free_data_variables() {
  while (data_var_list) {
    data_var* next = data_var_list->next;
    delete data_var_list;
    data_var_list = next;
  }
  // Calibration records may point into the data variables just deleted, so both lists are emptied
  // together.
  while (calibration_list) {
    calibration_record* next = calibration_list->next;
    delete calibration_list;
    calibration_list = next;
  }
  data_axis = data_axis_t{};
  data_cursor = 0;
  data_warning_count = 0;
}
