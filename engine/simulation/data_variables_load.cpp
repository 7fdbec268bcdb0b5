// Building the data-variable list before a run, and the calibration data.
#include <algorithm>
#include <map>
#include <set>

#include "engine/equations/codegen.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/sim_state.h"

data_run_source data_run_reader;

namespace {

// The interpolation flags of a data variable (16-bit flags at byte 56).
constexpr uint16_t DATA_FLAG_LOOK_FORWARD = 0x0400;
constexpr uint16_t DATA_FLAG_HOLD_BACKWARD = 0x0800;
constexpr uint16_t DATA_FLAG_RAW = 0x4000;

constexpr int MSG_MORE_WITHOUT_DATA = 1229;
constexpr int MSG_NO_DATA_IN_RUNS = 1231;
constexpr int32_t DATA_ELEMENT_WARNINGS = 10;
constexpr uint8_t DATA_MUTE_NODATA = 0x01;

model_db data_model() { return sim_model ? sim_model : current_model; }

struct data_slot_info {
  int32_t variable;
  uint8_t mode;
};

// Data variables of the model by value slot (every element of a subscripted
// one), and which of them have set-up code of their own (derived).
std::map<int32_t, data_slot_info> model_data_slots;
std::set<int32_t> derived_variables;

void collect_model_data_slots(model_db model) {
  model_data_slots.clear();
  derived_variables.clear();
  if (!model) return;
  for (const equation_code& code : generated_equations())
    if (code.root == NC_ASSIGN_ONCE_ROOT && code.block) derived_variables.insert(code.variable);
  for_each_variable(model, [&](int32_t v) {
    if (var_kind_of(model, v) != KIND_DATA) return;
    int32_t first = int32_t(var_record(model, v)[VR_SLOT]);
    subscript_descriptor shape;
    uint32_t elements = 1;
    if (read_subscript_descriptor(model, variable_descriptor(model, v), &shape) && shape.dimensions &&
        !shape.is_mask())
      elements = shape.count;
    for (uint32_t e = 0; e < elements; ++e)
      model_data_slots[first + int32_t(e)] = {v, data_mode_of_flags(var_flags_of(model, v))};
  });
}

void take_series(int32_t slot, const float* times, const float* values, int32_t count) {
  auto found = model_data_slots.find(slot);
  uint8_t mode = found != model_data_slots.end() ? found->second.mode : uint8_t(DATA_MODE_INTERPOLATE);
  add_data_variable(slot, times, values, count, mode);
}

}  // namespace

uint8_t data_mode_of_flags(uint16_t flags) {
  if (flags & DATA_FLAG_RAW) return DATA_MODE_EXACT;
  if (flags & DATA_FLAG_HOLD_BACKWARD) return DATA_MODE_HOLD;
  if (flags & DATA_FLAG_LOOK_FORWARD) return DATA_MODE_LOOK_AHEAD;
  return DATA_MODE_INTERPOLATE;
}

int load_data_variables(const char* const* names, const int32_t* /*flags*/, int32_t count, int /*mode*/) {
  model_db model = data_model();
  collect_model_data_slots(model);
  bool external = data_var_list != nullptr;
  for (int32_t i = 0; i < count; ++i) {
    if (!data_run_reader.open || !data_run_reader.for_each_series) return 0;
    int run = data_run_reader.open(names[i]);
    if (run < 0) return 0;
    data_run_reader.for_each_series(run, take_series);
  }
  // Derived variables: records without points, filled before the run.
  for (const auto& [slot, info] : model_data_slots) {
    if (!derived_variables.count(info.variable) || find_data_variable(slot)) continue;
    data_var* v = add_data_variable(slot, nullptr, nullptr, 0, info.mode);
    v->mode |= DATA_DERIVED;
  }
  // Data elements that no data run holds keep their own values. Up to ten
  // are named (not those a change file marked as without data), the tenth
  // followed by a line that the rest are not listed.
  if (count > 0) {
    int32_t missing = 0;
    for (const auto& [slot, info] : model_data_slots) {
      if (derived_variables.count(info.variable) || find_data_variable(slot)) continue;
      if (data_slot_mutes && slot < sim_slot_count && (data_slot_mutes[slot] & DATA_MUTE_NODATA)) continue;
      if (++missing > DATA_ELEMENT_WARNINGS) continue;
      report_numbered(LEVEL_WARNING, MSG_NO_DATA_IN_RUNS, value_offset_name(model, slot));
      if (missing == DATA_ELEMENT_WARNINGS) report_numbered(LEVEL_PLAIN, MSG_MORE_WITHOUT_DATA);
    }
  }
  if (count == 0 && !external) {
    for (const auto& [slot, info] : model_data_slots) {
      if (derived_variables.count(info.variable)) continue;
      report_numbered(LEVEL_ERROR, MSG_NO_DATA_SOURCE, var_name(model, info.variable));
      return 0;
    }
  }
  return 1;
}

void prepare_payoff_data(int reset, char kind) {
  if (kind != 'T' && kind != 'S') payoff_accumulator = 0;
  const std::vector<float>& axis = data_axis.times;
  int32_t last = int32_t(std::upper_bound(axis.begin(), axis.end(), sim_time) - axis.begin()) - 1;
  int32_t index = last < 0 ? 0 : last;
  if (last >= 0 && axis[size_t(last)] < sim_time_lo) index = last + 1;
  for (calibration_record* r = calibration_list; r; r = r->next) {
    if (r->type == 'P' || !r->data) continue;
    const std::vector<bool>& bits = r->data->presence;
    if (reset) {
      r->series.assign(size_t(std::count(bits.begin(), bits.end(), true)), na_value());
      r->point_count = 0;
    }
    int32_t before = 0;
    for (int32_t i = 0; i < index && size_t(i) < bits.size(); ++i) before += bits[size_t(i)] ? 1 : 0;
    r->points_before = before;
  }
}
