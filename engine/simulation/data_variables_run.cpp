// Data variables during a run: the cursors that follow the data-time axis,
// the values between the points, and the data-gap warnings.
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/vector_argument.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"

namespace {

// Null when there is neither a bound value array nor an arena, so callers test the result before
// storing.
float* value_cells() {
  if (sim_values) return sim_values;
  return interp_arena.words ? interp_arena.cells() + interp_arena.value_vector : nullptr;
}

bool muted(int32_t slot, uint8_t bit) {
  return data_slot_mutes && slot >= 0 && slot < sim_slot_count && (data_slot_mutes[slot] & bit);
}

// The hook takes an arena cell offset, not a slot number, hence the value vector's start is added.
bool held(int32_t slot) {
  return interp_services.flexitune_held && interp_services.flexitune_held(interp_arena.value_vector + uint32_t(slot));
}

std::string slot_name(int32_t slot) {
  return builtin_slot_namer ? builtin_slot_namer(slot) : "?";
}

// At most DATA_WARNING_LIMIT data warnings per run; the limit itself is
// reported once.
void data_warning(int message, const data_var& v, bool with_time) {
  if (data_warning_count >= DATA_WARNING_LIMIT) return;
  if (with_time)
    report_numbered(LEVEL_WARNING, message, slot_name(v.slot).c_str(), double(sim_time));
  else
    report_numbered(LEVEL_WARNING, message, slot_name(v.slot).c_str());
  if (++data_warning_count == DATA_WARNING_LIMIT) report_numbered(LEVEL_PLAIN, MSG_DATA_WARNINGS_LIMIT);
}

float first_value(const data_var& v) { return v.values.empty() ? na_value() : v.values[0]; }

float value_at(const data_var& v, int32_t k) {
  return k >= 0 && size_t(k) < v.values.size() ? v.values[size_t(k)] : na_value();
}

bool bit(const data_var& v, int32_t i) { return i >= 0 && size_t(i) < v.presence.size() && v.presence[size_t(i)]; }

// Presence has one bit per axis time, while values holds only the points themselves. A variable's
// cursor counts set bits, so the value of the next set bit is at cursor + 1. Gives -1 after the
// last point.
int32_t next_set_bit(const data_var& v, int32_t after) {
  for (size_t i = size_t(after + 1); i < v.presence.size(); ++i)
    if (v.presence[i]) return int32_t(i);
  return -1;
}

int32_t previous_set_bit(const data_var& v, int32_t before) {
  for (int32_t i = before - 1; i >= 0; --i)
    if (bit(v, i)) return i;
  return -1;
}

// A variable that has reached no point yet while time has passed the axis
// time c (or none was reached): its first value stands in, said once.
void missing_first_value(data_var& v) {
  // Quiet mode drops only the message. The state still changes, so the gap is handled once and a
  // later first point is recognised as late.
  if (!message_quiet) report_data_gap(v, -1);
  v.state = DATA_STATE_NONE_YET;
}

}  // namespace

void report_data_gap(const data_var& v, int kind) {
  if (kind < 0) {
    if (!is_na(first_value(v)) && !muted(v.slot, 0x02)) data_warning(MSG_DATA_NONE_BEFORE, v, false);
    return;
  }
  if (kind == 0 && !muted(v.slot, 0x02)) data_warning(MSG_DATA_START_LATE, v, true);
  if (kind == 1 && !muted(v.slot, 0x04)) data_warning(MSG_DATA_ENDED, v, true);
}

void reset_data_cursors() {
  data_cursor = 0;
  float* cells = value_cells();
  for (data_var* v = data_var_list; v; v = v->next) {
    v->cursor = -1;
    v->state = DATA_STATE_NORMAL;
    v->slope = 0;
    v->point_time = sim_time;
    if (cells && !held(v->slot))
      cells[v->slot] = (v->mode & DATA_MODE_MASK) == DATA_MODE_EXACT ? na_value() : first_value(*v);
  }
}

// data_cursor is the index of the first axis time not yet reached, and each variable's cursor is
// the index of its last point reached, -1 for none. With axis 0, 1, 2, 4 and interpolated points
// 10 at 0 and 30 at 4, time 0 sets the slope to (30 - 10) / (4 - 0) = 5, and time 1 gives 1 * 5 +
// 10 = 15. The loop only advances, so when time goes back rewind_data_cursors has to run first.
void update_data_values() {
  const std::vector<float>& axis = data_axis.times;
  const int32_t count = int32_t(axis.size());
  int32_t c = data_cursor;
  while (c < count && axis[size_t(c)] <= sim_time) {
    for (data_var* v = data_var_list; v; v = v->next) {
      uint8_t mode = v->mode & DATA_MODE_MASK;
      if (bit(*v, c)) {
        v->cursor += 1;
        v->point_time = axis[size_t(c)];
        int32_t u = next_set_bit(*v, c);
        // Exact data are NA away from their points, so they take no part in the late-start and
        // ended warnings.
        if (mode != DATA_MODE_EXACT) {
          if (u < 0) {
            v->state = DATA_STATE_PAST_END;
          } else if (v->state == DATA_STATE_NONE_YET) {
            report_data_gap(*v, 0);
            v->state = DATA_STATE_NORMAL;
          }
        }
        if (mode == DATA_MODE_INTERPOLATE && u >= 0)
          v->slope = (value_at(*v, v->cursor + 1) - value_at(*v, v->cursor)) / (axis[size_t(u)] - axis[size_t(c)]);
        else
          v->slope = 0;
      } else if (v->cursor == -1 && mode != DATA_MODE_EXACT && v->state == DATA_STATE_NORMAL &&
                 (c == count - 1 || sim_time < axis[size_t(c + 1)])) {
        // Reached only at the last axis time this call passes: a step over several times may still
        // meet the first point further on.
        missing_first_value(*v);
      }
    }
    ++c;
  }
  data_cursor = c;
  // Before the first axis time the loop above did not run, so variables still without a point are
  // handled here.
  if (c == 0)
    for (data_var* v = data_var_list; v; v = v->next)
      if (v->cursor == -1 && (v->mode & DATA_MODE_MASK) != DATA_MODE_EXACT && v->state == DATA_STATE_NORMAL)
        missing_first_value(*v);

  float* cells = value_cells();
  if (!cells) return;
  for (data_var* v = data_var_list; v; v = v->next) {
    if (held(v->slot)) continue;
    uint8_t mode = v->mode & DATA_MODE_MASK;
    float value;
    if (mode == DATA_MODE_EXACT) {
      // Only within half a step of one of its own times. The point at c is
      // not reached yet, so it is the one after the cursor.
      if (c < count && axis[size_t(c)] < sim_time_hi && bit(*v, c))
        value = value_at(*v, v->cursor + 1);
      else if (c >= 1 && c <= count && sim_time_lo < axis[size_t(c - 1)] && axis[size_t(c - 1)] < sim_time_hi &&
               bit(*v, c - 1))
        value = value_at(*v, v->cursor);
      else
        value = na_value();
    } else if (v->cursor == -1) {
      value = first_value(*v);
    } else if (mode == DATA_MODE_LOOK_AHEAD) {
      // Once time has left a point, the next point's value applies: with 10 at time 0 and 30 at
      // time 4, the result is 10 at first and 30 as soon as sim_time_lo exceeds 0. With no next
      // point the last value stays.
      bool stay = sim_time_lo <= v->point_time || v->state > 0 || size_t(v->cursor + 1) >= v->values.size();
      value = value_at(*v, stay ? v->cursor : v->cursor + 1);
    } else {
      // In hold mode and after the last point the slope is 0, which leaves the last value.
      value = (sim_time - v->point_time) * v->slope + value_at(*v, v->cursor);
    }
    cells[v->slot] = value;
    // The warning waits until sim_time_lo is beyond the last point, and the new state keeps it
    // from being repeated at each step.
    if (v->state == DATA_STATE_PAST_END && v->point_time < sim_time_lo) {
      report_data_gap(*v, 1);
      v->state = DATA_STATE_PAST_END_REPORTED;
    }
  }
}

void rewind_data_cursors() {
  const std::vector<float>& axis = data_axis.times;
  while (data_cursor > 0 && sim_time < axis[size_t(data_cursor - 1)]) {
    --data_cursor;
    int32_t i = data_cursor;
    for (data_var* v = data_var_list; v; v = v->next) {
      if (!bit(*v, i)) continue;
      v->cursor -= 1;
      // The point is ahead again, so the data have not ended.
      if (v->state > DATA_STATE_NORMAL) v->state = DATA_STATE_NORMAL;
      if ((v->mode & DATA_MODE_MASK) != DATA_MODE_INTERPOLATE || v->cursor < 0) continue;
      int32_t previous = previous_set_bit(*v, i);
      if (previous < 0) {
        v->slope = 0;
        continue;
      }
      v->point_time = axis[size_t(previous)];
      // The segment runs from the previous point to the one just given back. Going from time 4 to
      // 3 with 10 at 0 and 30 at 4 restores slope 5, and the next update gives 3 * 5 + 10 = 25.
      v->slope = (value_at(*v, v->cursor + 1) - value_at(*v, v->cursor)) / (axis[size_t(i)] - axis[size_t(previous)]);
    }
  }
}
