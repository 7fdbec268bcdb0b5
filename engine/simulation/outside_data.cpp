// Data series of the coming run read from outside its data runs, kept with
// the working copies and added to the run's data variables.
#include "engine/simulation/outside_data.h"

#include <utility>

#include "engine/foundation/current_model.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/run_changes.h"

int set_outside_data_series(int32_t slot, int32_t variable, std::vector<float> times, std::vector<float> values,
                            int marker) {
  run_working_copies* copies = run_changes();
  if (!copies) return 0;
  run_working_copies::outside_series* held = nullptr;
  for (auto& s : copies->outside_data)
    if (s.slot == slot) held = &s;
  if (!held) {
    copies->outside_data.emplace_back();
    held = &copies->outside_data.back();
    held->slot = slot;
    // The source of the slot's first series stays its source.
    held->marker = marker;
  }
  held->mode = data_mode_of_flags(var_flags_of(copies->model, variable));
  held->times = std::move(times);
  held->values = std::move(values);
  return 1;
}

const std::vector<float>* outside_data_values(int32_t slot, std::vector<float>* times) {
  const run_working_copies* copies = run_changes();
  if (!copies) return nullptr;
  for (const auto& s : copies->outside_data)
    if (s.slot == slot) {
      if (times) *times = s.times;
      return &s.values;
    }
  return nullptr;
}

void add_outside_data_variables() {
  const run_working_copies* copies = run_changes();
  if (!copies) return;
  for (const auto& s : copies->outside_data)
    add_data_variable(s.slot, s.times.data(), s.values.data(), int32_t(s.times.size()), s.mode);
}
