// The interpreter's service for the stateful instructions: finds the state
// index of the element being computed and unpacks the stack cells of each
// instruction into the numbers, lookups and vectors of its record.
//
// Argument order on the stack: the dynamic form takes the input first; the
// initial-value form takes its lookups or vectors first. Where a number's role
// is not its place, the mapping below says so.
#include "engine/equations/builtin_lookup.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/state_internal.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/report.h"

namespace {

// The state index of the element being computed: each element of a
// subscripted variable owns the record at base + its element offset.
int32_t state_index(uint32_t base, uint32_t first_cell) {
  int64_t index = int64_t(base) + (int64_t(current_target) - int64_t(first_cell));
  if (index < 0 || index >= int64_t(interp_arena.state_count)) return -1;
  return int32_t(index);
}

// The value slot of the cell being computed (the initial-value code targets
// the value cell), -1 when it is no value cell.
int32_t target_slot() {
  const run_arena& ar = interp_arena;
  if (current_target < ar.value_vector || current_target >= ar.rate_vector) return -1;
  return int32_t(current_target - ar.value_vector);
}

double create(uint32_t op, int32_t index, const float* a) {
  const int32_t slot = target_slot();
  state_pointers p;
  vector_arg v1, v2;
  switch (op) {
    case 130:
    case 135:
    case 145:
    case 136:  // initial output, then the final output / order / growth
      return init_function_state(int(op), index, slot, 0, a[0], a[1]);
    case 131:  // initial output
      return init_function_state(131, index, slot, 0, a[0], 0);
    case 132:  // delay, initial output
      return init_function_state(132, index, slot, a[0], a[1], 0);
    case 133:  // profile, initial content, delay
      p.lookup1 = arena_lookup_at(a[0]);
      return init_function_state(133, index, slot, a[2], a[1], 0, p);
    case 134:  // profile, value profile, initial content, value scale, delay
      p.lookup1 = arena_lookup_at(a[0]);
      p.lookup2 = arena_lookup_at(a[1]);
      return init_function_state(134, index, slot, a[4], a[2], a[3], p);
    case 154:  // profile, initial content, transit time
      p.lookup1 = arena_lookup_at(a[0]);
      return init_function_state(154, index, slot, a[2], a[1], 0, p);
    case 157:  // pending batch, its release time, accumulated input
      return init_function_state(157, index, slot, a[1], a[0], a[2]);
    case 159:  // start time, initial amount, period
      return init_function_state(159, index, slot, a[2], a[1], a[0]);
    case 160:  // profile vector, initial quantities, period, start
      if (vector_arg_from_descriptor(cell_offset(a[0]), &v1)) p.vector1 = &v1;
      if (vector_arg_from_descriptor(cell_offset(a[1]), &v2)) p.vector2 = &v2;
      return init_function_state(160, index, slot, a[2], a[3], 0, p);
    case 161:  // duration, period, initial outflow
      return init_function_state(161, index, slot, a[0], a[2], a[1]);
    case 162:  // period, start time, fraction of the first period
      return init_function_state(162, index, slot, a[0], a[1], a[2]);
    default:
      return na_value();
  }
}

double advance(uint32_t op, int32_t index, const float* a) {
  state_pointers p;
  switch (op) {
    case 130:
    case 131:  // input, delay
      return update_function_state(index, a[0], 0, a[1], 0);
    case 132:
    case 159:
    case 160:
    case 161:  // input
      return update_function_state(index, a[0], 0, 0, 0);
    case 136:  // profile, input, delay
      p.lookup1 = arena_lookup_at(a[0]);
      return update_function_state(index, a[1], a[2], 0, 0, p);
    case 133:
    case 135:
    case 145:
    case 162:  // input and one more
      return update_function_state(index, a[0], a[1], 0, 0);
    case 154:
    case 157:  // input and two more
      return update_function_state(index, a[0], a[1], a[2], 0);
    case 134:  // inflow, outflow, value, growth
      return update_function_state(index, a[0], a[1], a[2], a[3]);
    default:
      return na_value();
  }
}

}  // namespace

float state_family_service(uint32_t opcode, const uint32_t* o, float* a, int) {
  switch (opcode) {
    case OP_DELAY_QUEUE: {
      int32_t index = state_index(o[0], o[1]);
      if (index < 0 || !state_record(index)) {
        report_message(LEVEL_INTERNAL, "SPL1144");
        return 0;
      }
      update_function_state(index, a[0], 0, a[1], 0);
      return 0;
    }
    case OP_STATE_INIT: {
      int32_t index = state_index(o[1], o[2]);
      return float(init_function_state(int(o[0]), index, target_slot(), a[0], a[1], a[2]));
    }
    case OP_STATE_INIT6: {
      int32_t index = state_index(o[1], o[2]);
      return float(init_simple_function_state(int16_t(o[0] & 0xFFFF), index, target_slot(), a[0], a[1], a[2], a[3],
                                              a[4], a[5]));
    }
    default: {
      int32_t index = state_index(o[0], o[2]);
      if (o[1] == 1) return float(create(opcode, index, a));
      if (index < 0 || !state_record(index)) {
        report_message(LEVEL_INTERNAL, "SPL1144");
        return 0;
      }
      return float(advance(opcode, index, a));
    }
  }
}

void bind_state_family() {
  interp_services.family[FAM_STATE] = state_family_service;
  interp_services.family[FAM_QUERY] = query_family_service;
}
