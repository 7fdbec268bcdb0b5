// The integration step's turn of the function-state records into the values
// of their slots, once the levels of the step are integrated.
#include "engine/equations/state_internal.h"

namespace {

bool summed(int16_t code) { return code == STATE_MATERIAL_DELAY || code == 130 || code == 136; }

// A constrained level (SINTEG): held within its limits, cut to its quantum,
// and drawn to its target when it comes within the band.
float constrained(const function_state* r, float v) {
  if (!is_na(r->a) && v < r->a)
    v = r->a;
  else if (!is_na(r->b) && v > r->b)
    v = r->b;
  if (r->c > 0) v = float(std::trunc(0.5 + double(v) / r->c) * r->c);
  const float target = r->queue[0].time, band = r->queue[0].value;
  if (!is_na(target) && band > 0 && target - band < v && v < target + band) return target;
  return v;
}

void apply_queued(function_state* r, float* cell) {
  const float due_by = sim_time_hi;
  if (r->length > 0 && r->queue[0].time < due_by) {
    double v = r->queue[0].value;
    state_drop_front(r, 1);
    r->started = 1;
    while (r->length > 0 && r->queue[0].time < due_by) {
      v = summed(r->code) ? v + r->queue[0].value : double(r->queue[0].value);
      state_drop_front(r, 1);
    }
    if (summed(r->code)) v /= sim_dt;
    *cell = float(v);
    return;
  }
  if (r->code == STATE_CONSTRAINED) {
    *cell = constrained(r, *cell);
    return;
  }
  if (!r->started)
    *cell = r->b;
  else if (r->code == STATE_MATERIAL_DELAY || r->code == 130)
    *cell = r->c;
  else if (r->code == 136)
    *cell = 0;
}

}  // namespace

void apply_function_states() {
  for (int32_t i = 0, n = state_table_size(); i < n; ++i) {
    function_state* r = state_record(i);
    if (!r) continue;
    float* cell = state_slot_cell(r->slot);
    if (!cell) continue;
    switch (r->code) {
      case 133:
      case 134:
      case 135:
      case 145:
      case 154:
        *cell = r->c;
        break;
      case 157:
        if (r->c != 0 && r->a < sim_time_hi) {
          *cell = float(double(r->c) / sim_dt);
          r->c = 0;
        } else {
          *cell = 0;
        }
        break;
      case 159:
      case 160:
      case 161:
      case 162:
        break;
      default:
        apply_queued(r, cell);
        break;
    }
  }
}
