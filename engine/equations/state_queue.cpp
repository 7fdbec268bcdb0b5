// The batch queue (133: items tagged with the time they entered) and the
// conveyor of valued items (134: items carrying a value that grows), both
// first in, first out.
#include <algorithm>

#include "engine/equations/state_internal.h"
#include "engine/foundation/report.h"

double batch_queue_advance(function_state* r, double inflow, double outflow, double value, double growth) {
  const double dt = sim_dt;
  float tag = sim_time;
  if (r->code == 134) {
    for (int32_t i = 0; i < r->length; ++i)
      r->queue[size_t(i)].time = float(r->queue[size_t(i)].time + growth * dt);
    tag = float(value + growth * dt * dt);
  }
  if (r->length > 0 && r->queue[0].value < 0) {
    // A backlog: what flows in first fills it.
    r->queue[0].time = tag;
    r->queue[0].value = float(r->queue[0].value + (inflow - outflow) * dt);
    r->c = r->queue[0].value;
    return r->c;
  }
  double added = std::max(inflow, 0.0) + std::max(-outflow, 0.0);
  double removed = std::max(-inflow, 0.0) + std::max(outflow, 0.0);
  if (added > 0 || r->code == 134) state_append(r, tag, float(added * dt));
  double need = removed * dt;
  const double asked = need;
  while (need > 0 && r->length > 0) {
    double held = r->queue[0].value;
    if (held <= need) {
      need -= held;
      state_drop_front(r, 1);
    } else {
      r->queue[0].value = float(held - need);
      need = 0;
    }
  }
  // Rounding of the stored quantities must not count as overdrawing.
  if (need > asked * 1e-6) {
    report_numbered(LEVEL_WARNING, MSG_QUEUE_OVERDRAWN, state_variable_name(r->slot).c_str(), double(sim_time));
    r->length = 0;
    state_append(r, tag, float(-need));
  }
  double sum = 0;
  for (int32_t i = 0; i < r->length; ++i) sum += r->queue[size_t(i)].value;
  r->c = float(sum);
  return r->c;
}
