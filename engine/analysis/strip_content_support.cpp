// The time axis of strip outputs and the series that follow a run while it
// is simulated.
#include <cstring>

#include "engine/analysis/labels_time.h"
#include "engine/analysis/strip_content_support.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/value_now.h"
#include "engine/simulation/workbench.h"

// Answers the time questions of a strip output from the model, its loaded runs and the run in
// progress. The lookups fall back instead of failing: 0 for no time base or constant, the plain
// time for no basis, -1 for nothing live to follow. strip_time_marks writes into an output whose
// x_min and x_max must already be set.
int32_t strip_time_basis(model_db model) {
  if (workbench.model == model && workbench.time_base > 0) return workbench.time_base;
  const int32_t time = symtab_lookup(model, "Time");
  return time > 0 ? time : 0;
}

double strip_model_constant(model_db model, const char* name, const std::vector<int>& runs) {
  for (int run : runs) {
    // Runs are tried in the caller's order, the stored constant before the series, so the first
    // run with an answer decides.
    float value = 0;
    if (read_run_constant(name, run, &value)) return value;
    if (run_value_at_time(name, "Time", run, &value, nullptr, 0) && !is_na(value)) return value;
  }
  // The value now is read from the current model alone; another model gets 0 rather than a foreign
  // value.
  if (model != current_model) return 0;
  const float now = variable_value_now(name);
  return is_na(now) ? 0 : now;
}

double strip_basis_value(model_db model, double time) {
  model_parts* parts = model_parts_of(model);
  if (!parts || parts->settings.time_axis_variable.empty()) return time;
  const int32_t basis = symtab_lookup(model, parts->settings.time_axis_variable.c_str());
  if (basis <= 0 || !model_valid_index(model, basis) || var_kind_of(model, basis) != KIND_TIME_BASE) return time;
  double value = time;
  return time_basis_label(model, time, &value, 0, nullptr) ? value : time;
}

void strip_time_marks(model_db model, const strip_axis& axis, strip_output* s) {
  // The gap is kept in ten-thousandths of the x range: 5 on a range of 100 gives 500. The cap
  // keeps it within int16_t, and the range test prevents a division by zero.
  if (engine_settings.max_x_gap > 0.0001f && s->x_min < s->x_max)
    s->gap = int16_t(std::min(32767.0, engine_settings.max_x_gap * 10000 / (s->x_max - s->x_min)));
  model_parts* parts = model_parts_of(model);
  if (!parts || !(engine_settings.size_options[3] & 4)) return;
  const double marked = parts->settings.special_time;
  // A time on either end gets no mark; 50 between 0 and 200 gives 2500. The strict tests also
  // ensure a divisor above zero.
  if (marked > axis.initial && marked < axis.final)
    s->time_mark = int16_t((marked - axis.initial) / (axis.final - axis.initial) * 10000);
}

int32_t strip_live_run(const std::vector<int>& runs) {
  if (flexitune_state == 0) return -1;
  const char* name = flexitune_run_name();
  if (!name || !*name) return -1;
  // A live run counts only if it is among the runs passed in.
  const int live = find_loaded_run(name);
  for (int run : runs)
    if (run == live) return run;
  return -1;
}

int32_t strip_live_slot(model_db model, const std::string& ref) {
  int32_t slot = -1;
  const int32_t variable = resolve_run_reference(model, ref.c_str(), &slot);
  if (variable <= 0 || slot < 0) return -1;
  const int kind = var_kind_of(model, variable);
  if (kind < 1 || kind > 21 || kind == 5 || kind == 6 || kind == 12) return -1;
  return slot;
}
