// The time-axis variable of the current model.
#include "engine/simulation/time_axis.h"

#include "engine/foundation/current_model.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"

uint8_t time_axis_lists_stale = 0;

namespace {
constexpr int MSG_NO_TIME_VARIABLE = 655;
}  // namespace

int set_time_axis_variable(int32_t variable, int reset) {
  if (reset == -1) {
    time_axis_lists_stale = 1;
    return 0;
  }
  model_parts* parts = current_model ? model_parts_of(current_model) : nullptr;
  if (!parts) return 0;
  model_settings& s = parts->settings;
  // A new axis, or one asked to start over, spans the runs on display.
  if (reset != 0 || s.time_axis_variable.empty()) {
    const displayed_run_bounds b = displayed_runs_bounds();
    s.start_time = b.start;
    s.stop_time = s.special_time = b.end;
  }
  if (variable == 0) {
    variable = symtab_lookup(current_model, "Time");
    if (variable <= 0) {
      report_numbered(LEVEL_INTERNAL, MSG_NO_TIME_VARIABLE);
      return 0;
    }
  }
  const char* name = var_name(current_model, variable);
  if (!name || !*name) return 0;
  s.time_axis_variable = name;
  // The outputs read their series along the workbench's time base: it
  // follows at once, as a reload makes it follow the stored name.
  if (workbench.model == current_model) select_time_base(current_model);
  return 1;
}
