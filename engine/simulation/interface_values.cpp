// The interface's current values: by name into a double or a float's bits,
// by value offset into double or float arrays, and the offset of a name.
#include <cstring>
#include <string>

#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/control_variables.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/value_now.h"
#include "engine/equations/sim_state.h"

namespace {

// The vector current values come from: the live run's while a simulation of
// the current model is under way, else the working values of the next run,
// made when there are none. Null when neither can be had.
const float* value_vector(int64_t* count) {
  if (run_phase >= 4 && sim_model == current_model && sim_values) {
    *count = sim_slot_count;
    return sim_values;
  }
  if (!run_changes() && !ensure_run_changes(0)) return nullptr;
  const run_working_copies* changes = run_changes();
  if (!changes) return nullptr;
  *count = int64_t(changes->values.size());
  return changes->values.data();
}

bool readable_kind(uint8_t kind) {
  switch (kind) {
    case KIND_LEVEL: case KIND_TIME_BASE: case KIND_AUXILIARY: case KIND_GAME: case KIND_INITIAL:
    case KIND_CONSTANT: case KIND_CONSTANT_EQ:
      return true;
    default:
      return false;
  }
}

// A name that is one whole reference: "rate/100" or "rate + 1" name no
// element (read as "rate" they would show rate's own value).
bool whole_reference(const char* text) {
  std::string copy = text;
  var_reference record{};
  return parse_variable_reference(copy.data(), &record, false, false) && !record.text_follows;
}

// A control value given by an equation (SAVEPER = TIME STEP): between runs
// its slot holds no number, so it is computed as the coming run starts it.
bool control_equation(const variable_slot& v) {
  if (v.kind != KIND_AUXILIARY || (run_phase >= 4 && sim_model == current_model)) return false;
  for (const control_variable_def& control : CONTROL_VARIABLES)
    if (symtab_lookup(current_model, control.name) == v.variable) return true;
  return false;
}

// The current value of a variable element by name; false when it cannot be read.
bool value_by_name(const char* name, float* value) {
  if (!name || !current_model || !whole_reference(name)) return false;
  const variable_slot v = resolve_reference_slot(current_model, name);
  if (v.slot < 0 || !readable_kind(v.kind)) return false;
  if (control_equation(v)) {
    *value = variable_value_now(name);
    return true;
  }
  int64_t count = 0;
  const float* values = value_vector(&count);
  if (!values || v.slot >= count) return false;
  *value = values[v.slot];
  return true;
}

double as_double(float value) {
  if (!is_na(value)) return double(value);
  const uint64_t bits = uint64_t(ENGINE_NA_DOUBLE_HIGH) << 32;
  double na;
  std::memcpy(&na, &bits, sizeof na);
  return na;
}

int32_t double_by_name_entry(intptr_t out, intptr_t name) {
  return interface_entry(0, true, true, [&] {
    float value;
    double* destination = interface_pointer<double>(out);
    if (!destination || !value_by_name(interface_text(name), &value)) return 0;
    *destination = as_double(value);
    return 1;
  });
}

int32_t bits_by_name_entry(intptr_t out, intptr_t name) {
  return interface_entry(0, true, true, [&] {
    float value;
    int32_t* destination = interface_pointer<int32_t>(out);
    if (!destination || !value_by_name(interface_text(name), &value)) return 0;
    std::memcpy(destination, &value, sizeof value);
    return 1;
  });
}

// Values by offset: NA for an offset of 0 or beyond the vector.
template <class T>
int32_t values_by_offset_entry(intptr_t count, intptr_t offsets, intptr_t out) {
  return interface_entry(0, true, true, [&] {
    const int32_t* from = interface_pointer<const int32_t>(offsets);
    T* to = interface_pointer<T>(out);
    if (count <= 0 || !from || !to) return 0;
    int64_t n = 0;
    const float* values = value_vector(&n);
    if (!values) return 0;
    for (intptr_t i = 0; i < count; ++i) {
      const int32_t offset = from[i];
      const float value = offset >= 1 && offset <= n ? values[offset - 1] : na_value();
      if constexpr (sizeof(T) == sizeof(double))
        to[i] = as_double(value);
      else
        to[i] = value;
    }
    return int32_t(count);
  });
}

int32_t offset_entry(intptr_t name) {
  return interface_entry(0, true, false, [&] {
    const char* text = interface_text(name);
    if (!text || !current_model || !whole_reference(text)) return 0;
    const variable_slot v = resolve_reference_slot(current_model, text);
    if (v.slot < 0 || v.kind < 1 || v.kind > 25) return 0;
    return v.slot + 1;
  });
}

}  // namespace

DELVO_EXPORT int32_t b1l3j9g2(intptr_t, intptr_t double_out, intptr_t, intptr_t name) {
  return double_by_name_entry(double_out, name);
}
DELVO_EXPORT int32_t i3d7e8h1(intptr_t, intptr_t, intptr_t double_out, intptr_t name) {
  return double_by_name_entry(double_out, name);
}
DELVO_EXPORT int32_t o0n2e3p5(intptr_t, intptr_t name, intptr_t, intptr_t bits_out) {
  return bits_by_name_entry(bits_out, name);
}
DELVO_EXPORT int32_t z8w3m2q6(intptr_t, intptr_t, intptr_t name, intptr_t bits_out) {
  return bits_by_name_entry(bits_out, name);
}
DELVO_EXPORT int32_t h1k2m3x8(intptr_t, intptr_t count, intptr_t offsets, intptr_t doubles) {
  return values_by_offset_entry<double>(count, offsets, doubles);
}
DELVO_EXPORT int32_t m1w8q9c4(intptr_t offsets, intptr_t, intptr_t count, intptr_t doubles) {
  return values_by_offset_entry<double>(count, offsets, doubles);
}
DELVO_EXPORT int32_t x7c3e2w5(intptr_t count, intptr_t floats, intptr_t offsets, intptr_t) {
  return values_by_offset_entry<float>(count, offsets, floats);
}
DELVO_EXPORT int32_t l7e4p3w8(intptr_t offsets, intptr_t floats, intptr_t count, intptr_t) {
  return values_by_offset_entry<float>(count, offsets, floats);
}
DELVO_EXPORT int32_t f6e8u2m3(intptr_t, intptr_t name, intptr_t, intptr_t) { return offset_entry(name); }
DELVO_EXPORT int32_t o2s9f4e1(intptr_t, intptr_t, intptr_t name, intptr_t) { return offset_entry(name); }
