// Values of loaded runs by variable reference: resolving a reference in the
// run's model, series with their times (on another time base when asked),
// the value at a time, single values, and the values of all slots at a time.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"

namespace {

// Answers questions about a loaded run by variable reference. A reference is first resolved in the
// run's own model to a variable and a slot; the slot's type in the run then decides whether it is
// read as a series, as a single value or not at all. The value at a time is taken from such a
// series by searching its ascending times, and the state at a time applies a similar search once
// to the main axis and then reads slot after slot at the index found. The last function works on
// caller arrays alone, packing data points onto an axis and marking them in a bitmap.
bool is_time_name(const char* time_base) { return !time_base || !*time_base || name_compare(time_base, "Time") == 0; }

// The start and increment of a time-base variable of `model`; false when it
// has no kind-15 variable of that name.
bool time_base_of(model_db model, const char* name, float* start, float* increment) {
  // The current model is passed here as a fallback and may be null, which counts as not found.
  if (!model) return false;
  int32_t v = symtab_lookup(model, name);
  if (v == 0 || !model_valid_index(model, v) || var_kind_of(model, v) != KIND_TIME_BASE) return false;
  *start = std::bit_cast<float>(var_record(model, v)[VR_RANGE]);
  *increment = std::bit_cast<float>(var_record(model, v)[VR_INCREMENT]);
  return true;
}

// Room for any series of the run.
size_t series_room(const loaded_run* r) {
  // The largest of the counts lets one buffer serve a series, a data series or a lookup. The 1
  // leaves room for a single value in a run whose counts are all 0.
  return static_cast<size_t>(std::max({r->larger_count, r->largest_lookup, r->saved_times, r->data_times, 1}));
}

}  // namespace

// Returns the variable and computes the slot of the element named. The slot is written only on
// success, so callers must test the result before using it.
int32_t resolve_run_reference(model_db model, const char* reference, int32_t* slot) {
  if (!model || !reference) return 0;
  // The parser is given writable text, so it works on a copy and the caller's reference stays
  // unchanged.
  std::string text = reference;
  var_reference parsed{};
  if (!parse_variable_reference(text.data(), &parsed, true, false) || parsed.incomplete) return 0;
  int32_t v = symtab_lookup(model, parsed.name);
  if (v == 0 || !model_valid_index(model, v)) return 0;
  uint32_t* record = var_record(model, v);
  subscript_descriptor d;
  // A descriptor word of 0 is treated as scalar, like the scalar descriptor itself.
  uint32_t descriptor = record[VR_DESCRIPTOR] == 0 ? SCALAR_DESCRIPTOR : record[VR_DESCRIPTOR];
  int32_t dimensions = 0;
  if (descriptor != SCALAR_DESCRIPTOR) {
    if (!read_subscript_descriptor(model, descriptor, &d) || d.is_mask()) return 0;
    dimensions = d.dimensions;
  }
  // The subscripts must match the dimensions exactly: an array named without subscripts does not
  // resolve, nor does a scalar named with them.
  if (parsed.subscript_count != dimensions) return 0;
  int64_t at = record[VR_SLOT];
  for (int32_t i = 0; i < dimensions; ++i) {
    int32_t element = symtab_lookup(model, parsed.subscripts[i]);
    if (element == 0 || !model_valid_index(model, element) || var_kind_of(model, element) != KIND_ELEMENT) return 0;
    // Being an element is not enough; it must belong to the range this dimension runs over, or the
    // offset below would point at another variable's or element's slot.
    std::vector<int32_t> members = range_elements(model, d.families[i]);
    if (std::find(members.begin(), members.end(), element) == members.end()) return 0;
    // An element's own slot is its position, scaled by the stride of the dimension. A variable at
    // slot 100 with strides 3 and 1 and elements at positions 1 and 2 gives 100 + 3 + 2 = 105.
    at += int64_t{var_record(model, element)[VR_SLOT]} * d.strides[i];
  }
  if (slot) *slot = static_cast<int32_t>(at);
  return v;
}

int run_variable_kind(const char* reference, int run, int32_t* slot) {
  loaded_run* r = get_loaded_run(run);
  if (!r) return 0;
  int32_t s = 0;
  int32_t v = resolve_run_reference(r->model, reference, &s);
  if (v == 0) return 0;
  if (slot) *slot = s;
  uint8_t kind = var_kind_of(r->model, v);
  // Kinds from 26 up are answered from the model; for the others the type recorded in the run
  // counts, which may differ from the model's.
  return kind >= 26 ? kind : loaded_run_slot_type(r, s);
}

int read_run_series(const char* reference, const char* time_base, int run, float* values, float* times,
                    double* minimum, double* maximum, int32_t* data_axis) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->kind == 'A' || !values) return 0;
  // Without a reference the data axis serves as both values and times, and the time base named is
  // not applied to it.
  if (!reference) {
    const run_time_axis* axis = loaded_run_data_axis(r);
    if (!axis) return 0;
    std::copy(axis->values.begin(), axis->values.end(), values);
    if (times) std::copy(axis->values.begin(), axis->values.end(), times);
    if (minimum) *minimum = axis->minimum;
    if (maximum) *maximum = axis->maximum;
    if (data_axis) *data_axis = 1;
    return static_cast<int>(axis->values.size());
  }
  int32_t slot = 0;
  int32_t v = resolve_run_reference(r->model, reference, &slot);
  if (v == 0) return 0;
  uint8_t kind = var_kind_of(r->model, v);
  // These kinds are turned away before their slot is looked up among the run's value slots.
  if (kind >= KIND_LOOKUP && kind <= KIND_CONSTRAINT) return 0;
  uint8_t type = loaded_run_slot_type(r, slot);
  int n = 0;
  const run_time_axis* main_axis = loaded_run_main_axis(r);
  // A single value is returned as one point at the first time of the main axis, or at 0 when there
  // is none. The bounds are still those of the whole axis.
  if (run_slot_use_of(type) == SLOT_SINGLE) {
    read_run_slot_series(run, slot, values, 1);
    if (times) times[0] = main_axis && !main_axis->values.empty() ? main_axis->values[0] : 0.0f;
    if (minimum) *minimum = main_axis ? main_axis->minimum : 0.0;
    if (maximum) *maximum = main_axis ? main_axis->maximum : 0.0;
    n = 1;
  } else if (run_slot_use_of(type) == SLOT_NOT_STORED) {
    return 0;
  } else {
    std::vector<float> own_times;
    if (!times) {
      own_times.resize(series_room(r));
      times = own_times.data();
    }
    n = read_slot_values(slot, run, values, times, minimum, maximum, 0, data_axis);
  }
  if (n > 0 && !is_time_name(time_base)) {
    float start = 0, increment = 0;
    // The run's own model is asked first, so its definition wins over one of the same name in the
    // current model. If neither has it the result is 0, although the values have already been
    // written.
    if (!time_base_of(r->model, time_base, &start, &increment) &&
        !time_base_of(current_model, time_base, &start, &increment))
      return 0;
    for (int i = 0; times && i < n; ++i) times[i] = start + increment * times[i];
    // The bounds go through the same mapping as the times: with start 1990 and increment 0.25, a
    // time of 8 becomes 1992.
    if (minimum) *minimum = start + increment * *minimum;
    if (maximum) *maximum = start + increment * *maximum;
  }
  return n;
}

int read_run_constant(const char* reference, int run, float* result) {
  loaded_run* r = get_loaded_run(run);
  if (!r || r->kind == 'A' || !result) return 0;
  int32_t slot = 0;
  int32_t v = resolve_run_reference(r->model, reference, &slot);
  if (v == 0) return 0;
  uint8_t kind = var_kind_of(r->model, v);
  // The slot of a lookup or text counts in a table of its own, so it must not be used to look up a
  // value slot's type.
  if (kind == KIND_LOOKUP || kind == KIND_TEXT) return 0;
  uint8_t type = loaded_run_slot_type(r, slot);
  if (type < 22 || type > 24) return 0;
  return read_run_slot_series(run, slot, result, 1) == 1 ? 1 : 0;
}

int run_value_at_time(const char* reference, const char* time_base, int run, float* result, const float* time,
                      int mode) {
  loaded_run* r = get_loaded_run(run);
  if (!r || !result) return 0;
  *result = na_value();
  // A constant is answered at once, whatever the time, time base or mode.
  if (r->kind != 'A' && read_run_constant(reference, run, result)) return 1;
  std::vector<float> values(series_room(r)), times(series_room(r));
  int n = r->kind == 'A' ? expand_act(reference, time_base, run, values.data(), times.data(), nullptr, nullptr)
                         : read_run_series(reference, time_base, run, values.data(), times.data(), nullptr, nullptr, nullptr);
  if (n <= 0) {
    // Found but without points: the variable is there, its value unknown.
    int32_t slot = 0;
    return resolve_run_reference(r->model, reference, &slot) ? 1 : 0;
  }
  // A single point holds for whatever time is asked; a null or NA time takes the last point.
  if ((n == 1 && mode >= 0) || !time || is_na(*time)) {
    *result = values[n - 1];
    return 1;
  }
  float t = *time;
  // Finds the first point strictly later than t, relying on ascending times. A point exactly at t
  // therefore ends up at i - 1.
  int i = 0;
  while (i < n && !(times[i] > t)) ++i;
  // Half the span divided by the number of points: 11 points from 0 to 10 allow 10 / 22, about
  // 0.45, so 10.4 still takes the last value and 10.5 gives NA.
  double tolerance = (double{times[n - 1]} - times[0]) / (2.0 * n);
  if (i > 0 && i < n) {
    if (mode > 0) {
      double span = double{times[i]} - times[i - 1];
      // With points (2, 10) and (4, 20) a time of 3 gives f = 0.5 and the value 15; the
      // nearest-point branch would give 20, as the tie goes to the later point. A time equal to
      // the earlier point gives f = 0 and its exact value.
      double f = span != 0 ? (double{t} - times[i - 1]) / span : 1.0;
      *result = static_cast<float>(values[i - 1] + f * (double{values[i]} - values[i - 1]));
    } else {
      // The nearer point, the later one when the time lies halfway.
      *result = double{t} - times[i - 1] < double{times[i]} - t ? values[i - 1] : values[i];
    }
  } else if (i == 0) {
    *result = n >= 2 && double{times[0]} - t > tolerance ? na_value() : values[0];
  } else {
    *result = n >= 2 && double{t} - times[n - 1] > tolerance ? na_value() : values[n - 1];
  }
  return 1;
}

int read_run_state_at_time(int run, float* destination, double time, int mode) {
  loaded_run* r = get_loaded_run(run);
  const run_time_axis* axis = r ? loaded_run_main_axis(r) : nullptr;
  if (!r || !destination || !axis || axis->values.empty()) return 0;
  const std::vector<float>& times = axis->values;
  auto count = static_cast<int64_t>(times.size());
  int64_t i = 0;
  while (i < count && !(times[i] > time)) ++i;
  double tolerance = (double{times[count - 1]} - times[0]) / (2.0 * count);
  int64_t at;
  if (i > 0 && i < count) {
    // Takes the nearer saved time, the later one on a tie.
    at = time - times[i - 1] < times[i] - time ? i - 1 : i;
  } else if (i == count) {
    // A time past the end by more than the tolerance is refused before any slot is written.
    if (count > 1 && time - times[count - 1] > tolerance) return 0;
    at = count - 1;
  } else {
    // Only mode 0 refuses a time too far before the start; the other modes take the first saved
    // time.
    if (mode == 0 && count > 1 && times[0] - time > tolerance) return 0;
    at = 0;
  }
  int32_t main_slots = static_cast<int32_t>(model_word_of(r->model, MDB_LEVEL_SLOTS));
  int32_t slots = mode == 0 ? main_slots : r->slot_count;
  // One buffer is reused for the series of each slot; the extra entry keeps it from being empty.
  std::vector<float> series(static_cast<size_t>(r->saved_times) + 1);
  const std::vector<uint8_t>& model_kinds = model_parts_of(r->model)->slot_kinds;
  for (int32_t slot = 0; slot < slots; ++slot) {
    uint8_t type = loaded_run_slot_type(r, slot);
    run_slot_use use = run_slot_use_of(type);
    // Skipped slots still count in the result, which is the number of slots walked, not of values
    // written.
    if (mode == 2 && type != KIND_GAME) continue;
    if (use == SLOT_SERIES) {
      int n = read_run_slot_series(run, slot, series.data(), r->saved_times);
      // A series too short to reach the chosen time leaves the destination as it was.
      if (n > at) destination[slot] = series[static_cast<size_t>(at)];
    } else if (use == SLOT_SINGLE) {
      read_run_slot_series(run, slot, &destination[slot], 1);
      uint8_t model_type = static_cast<size_t>(slot) < model_kinds.size() ? model_kinds[slot] : 0;
      // A main slot whose type in the run differs from the model's is reported, but its value has
      // been taken all the same.
      if (model_type != type && slot < main_slots)
        report_numbered(LEVEL_ERROR, MSG_RUN_TYPE_DIFFERS, format_text("slot %d", slot).c_str(), time);
    }
  }
  // A stepped run taken back to this time goes on in its file from there.
  if (mode == 1) stepped_run_restart_at(r->path.c_str(), at + 1);
  return slots;
}

bool map_data_to_save_times(float* times, float* values, int32_t* count, uint8_t* bitmap, const float* axis,
                            int32_t axis_count, float time_step) {
  if (time_step == 0.0f || !axis || axis_count <= 0 || !count) {
    report_message(LEVEL_INTERNAL, "AT4114");
    return false;
  }
  // A point goes to the first axis point that, with this tolerance added, is not before it. With a
  // step of 1 and axis 0, 1, 2, a time of 0.3 marks point 0 and 0.5 marks point 1.
  float tolerance = time_step / 3;
  // The cursor only moves forward, so one pass is enough; both the times and the axis must be
  // ascending.
  int32_t cursor = 0;
  int32_t n = *count;
  int32_t i = 0;
  while (i < n) {
    float t = times[i];
    while (cursor < axis_count && t > axis[cursor] + tolerance) ++cursor;
    // Cutting the count here drops the later points too, which is right only because the times
    // ascend.
    if (cursor >= axis_count) {
      // Beyond the last axis point: nothing to mark, the point is dropped.
      n = i;
      break;
    }
    // With a step of 1, times 0.9 and 1.1 both fall on axis point 1, and 1.1 remains. The index
    // does not advance, so the point moved in is compared with its own successor and longer groups
    // shrink to their last member.
    if (i + 1 < n && times[i + 1] <= axis[cursor] + tolerance) {
      // The later point on the same axis point takes this one's place.
      std::memmove(times + i, times + i + 1, sizeof(float) * static_cast<size_t>(n - i - 1));
      std::memmove(values + i, values + i + 1, sizeof(float) * static_cast<size_t>(n - i - 1));
      --n;
      continue;
    }
    // Bits are added to what the bitmap holds, so the caller must clear it first. Axis point 10
    // sets bit 2 of byte 1. A kept point has an axis point to itself, so the packed values match
    // the set bits one to one.
    bitmap[cursor / 8] |= static_cast<uint8_t>(1u << (cursor % 8));
    ++i;
  }
  *count = n;
  return true;
}
