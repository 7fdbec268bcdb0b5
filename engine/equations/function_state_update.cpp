// The advance of the function-state records, one call per element and time
// step from the dynamic code: the queued delays here, the other codes in
// their own files.
#include "engine/equations/state_internal.h"
#include "engine/foundation/report.h"

namespace {

// Queues the input, due after the delay. A delay that shortens makes a later
// input due before earlier ones: material delays keep every input and sort it
// in; the others drop what was due later, so information is never older than
// its delay.
double queued_advance(function_state* r, double x, double delay_argument) {
  const int16_t code = r->code;
  const bool material = code == STATE_MATERIAL_DELAY || code == 130;
  // Material delays carry what flowed in during the step; delivering it
  // divides by the step again.
  if (material) x *= sim_dt;
  double delay = code == STATE_FIXED_DELAY || code == 132 ? double(r->a) : delay_argument;
  float due = float(double(sim_time) + delay);
  if (r->length > 0 && due < r->queue[size_t(r->length - 1)].time) {
    int32_t at = r->length;
    while (at > 0 && !(r->queue[size_t(at - 1)].time < due)) --at;
    if (material) {
      if (grow_state_queue(r, at, due)) r->queue[size_t(at)].value = float(x);
      return 0;
    }
    r->length = int16_t(at);
  }
  state_append(r, due, float(x));
  return 0;
}

double batch_release_advance(function_state* r, double x, double size, double delay) {
  r->b = float(r->b + x * sim_dt);
  if (r->c == 0 && r->b >= size) {
    r->b = float(r->b - size);
    r->c = float(size);
    r->a = float(double(sim_time) + delay);
  }
  return 0;
}

// The slot's value: what the accumulating functions give while an
// integration step evaluates the model at its intermediate states.
double slot_value(const function_state* r) {
  const float* cell = state_slot_cell(r->slot);
  return cell ? *cell : na_value();
}

}  // namespace

double update_function_state(int32_t index, double x, double a, double b, double c, const state_pointers& p) {
  function_state* r = state_record(index);
  if (!r) {
    report_message(LEVEL_INTERNAL, "SPL1144");
    return 0;
  }
  const bool intermediate = run_phase == 7;
  switch (r->code) {
    case 133:
      return batch_queue_advance(r, x, a, 0, 0);
    case 134:
      return batch_queue_advance(r, x, a, b, c);
    case 135:
    case 145:
      return cascade_advance(r, x, a);
    case 136:
      profile_advance(r, p.lookup1, x * sim_dt, a);
      return 0;
    case 154:
      return conveyor_advance(r, x, a, b);
    case 157:
      return batch_release_advance(r, x, a, b);
    case 159:
      return intermediate ? slot_value(r) : rate_of_return_advance(r, x);
    case 160:
    case 161:
      return intermediate ? slot_value(r) : release_advance(r, x, false);
    case 162:
      return intermediate ? slot_value(r) : discount_advance(r, x, a);
    default:
      return queued_advance(r, x, b);
  }
}
