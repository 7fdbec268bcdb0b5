// The control values of a run, checked once the initial computation has
// given them their values: a run whose times cannot be stepped through is
// refused before its first step with one message that names the cause, so
// that it neither runs for ever nor fills memory.
#include "engine/simulation/sim_controls.h"

#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/sim_fault.h"

namespace {

constexpr int MSG_NOT_A_NUMBER = 1016;
constexpr int MSG_RUN_TOO_LONG = 1081;
constexpr int FLOAT_MANTISSA_BITS = 24;

bool usable(float value) { return std::isfinite(value) && !is_na(value); }

}  // namespace

double time_resolution_limit(float step) {
  return std::ldexp(1.0, std::ilogb(step) + FLOAT_MANTISSA_BITS);
}

int check_run_controls() {
  const struct {
    const char* name;
    float value;
  } controls[] = {{NAME_TIME, sim_time}, {NAME_FINAL_TIME, sim_final_time}, {NAME_TIME_STEP, sim_dt},
                  {NAME_SAVEPER, sim_saveper}};
  for (const auto& c : controls)
    if (!usable(c.value)) {
      report_numbered(LEVEL_ERROR, MSG_NOT_A_NUMBER, c.name);
      return -1;
    }
  if (!(sim_dt > 0)) {
    report_numbered(LEVEL_ERROR, MSG_TIME_STEP_NOT_POSITIVE);
    return -1;
  }
  if (sim_final_time < sim_time) {
    report_numbered(LEVEL_ERROR, MSG_STOPPED_BY_ERROR, double(sim_time));
    return -1;
  }
  if ((double(sim_final_time) - double(sim_time)) / double(sim_dt) > MOST_RUN_STEPS) {
    report_numbered(LEVEL_ERROR, MSG_RUN_TOO_LONG);
    return -1;
  }
  // Times are floats: where their spacing is larger than TIME STEP, steps
  // are rounded away and levels stop growing.
  double reach = std::fmax(std::fabs(double(sim_time)), std::fabs(double(sim_final_time)));
  double limit = time_resolution_limit(sim_dt);
  if (reach >= limit) report_numbered(LEVEL_WARNING, MSG_ACCURACY_NOT_REACHED, limit);
  return 0;
}
