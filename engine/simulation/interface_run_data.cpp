// The interface's run data: the series of a variable from a run (or from the
// interactive run or the model's lookups), the release of a run, and the
// values of a sensitivity run at one time.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_data_series.h"
#include "engine/simulation/run_values.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/sensitivity_at_time.h"

namespace {

// Copies series and sensitivity values into arrays the caller owns, and closes loaded runs. The
// exports only reorder their arguments for two entries. The series entry chooses its work by which
// names are empty: a run and a variable read a stored run, a variable alone reads the current
// model, and a run alone is released. The sensitivity entry reads one value per simulation through
// a shared buffer. For the current model and for sensitivity runs, a maximum of 0 or less returns
// the available count, so the caller can size its arrays and call again.
constexpr uint32_t FIRST_SLOT_TYPE_WITHOUT_VALUES = 26;

// The buffer both entries share; it only grows.
std::vector<float>& shared_values() {
  static std::vector<float> buffer;
  return buffer;
}
std::vector<float>& shared_times() {
  static std::vector<float> buffer;
  return buffer;
}
void grow_shared(size_t n) {
  // Growing can move the storage, so pointers into these buffers must be taken after this call.
  if (shared_values().size() < n) shared_values().resize(n);
  if (shared_times().size() < n) shared_times().resize(n);
}

// Copies the smaller of the two counts and returns it: with 100 points available and a maximum of
// 30, 30 are copied. Either output may be null and is then skipped, though the count is still
// returned.
int32_t hand_out(const float* times, const float* values, int32_t available, float* times_out, float* values_out,
                 int64_t maximum) {
  if (maximum <= 0) return available;
  const int32_t n = int32_t(std::min<int64_t>(available, maximum));
  if (times_out) std::memcpy(times_out, times, sizeof(float) * size_t(n));
  if (values_out) std::memcpy(values_out, values, sizeof(float) * size_t(n));
  return n;
}

// The current model's data: a lookup's points while a run is set up or
// Flexitune is on; a variable's series of the interactive run.
int32_t current_series(const char* variable, const char* time_base, float* times_out, float* values_out,
                       int64_t maximum) {
  const bool interactive = flexitune_state == 2;
  // Outside the interactive run, a run of this same model must have reached phase 4; a run of
  // another model does not count.
  if (!interactive && !(run_phase >= 4 && sim_model == current_model)) return 0;
  const variable_slot v = resolve_reference_slot(current_model, variable);
  if (v.variable == 0) return 0;
  if (v.kind == KIND_LOOKUP) {
    std::vector<float> x, y;
    const model_parts* parts = model_parts_of(current_model);
    if (v.place < 0) return 0;
    // The working copy's points are tried first, so changes made for the coming run win over the
    // points stored in the model.
    if (!working_lookup_points(int32_t(v.place), &x, &y) &&
        !lookup_record_points(parts->lookup_records, model_word_of(current_model, MDB_LOOKUP_POINTS), v.place, &x,
                              &y))
      return 0;
    return hand_out(x.data(), y.data(), int32_t(x.size()), times_out, values_out, maximum);
  }
  // Lookups were answered above in both states; a variable's series can be had only in the
  // interactive run and only for kinds 1 to 25.
  if (!interactive || v.kind < 1 || v.kind > 25 || v.slot < 0) return 0;
  // The interactive series are offered against Time alone, so another time base gives 0 and not a
  // series on the wrong axis.
  if (time_base && *time_base && name_compare(time_base, "Time") != 0) return 0;
  const float* times = nullptr;
  const float* values = nullptr;
  const int n = flexitune_series_pointers(v.slot, &times, &values);
  if (n <= 0) return 0;
  return hand_out(times, values, n, times_out, values_out, maximum);
}

// Closes a loaded run that no displayed run holds.
void release_run(const char* run_name) {
  const int run = find_loaded_run(run_name);
  if (run < 0) return;
  const char* path = loaded_run_path(run);
  for (const std::string& shown : displayed_runs()) {
    const int listed = find_loaded_run(shown.c_str());
    // A displayed run is matched by its loaded index or by its path, so it stays open even when
    // its listed name leads to no loaded index.
    if (listed == run || (path && name_compare(shown.c_str(), path) == 0)) return;
  }
  close_loaded_run(run);
}

int32_t series_entry(intptr_t run, intptr_t variable, intptr_t time_base, intptr_t times, intptr_t values,
                     intptr_t maximum) {
  return interface_entry(0, true, true, [&]() -> int32_t {
    const char* r = interface_text(run);
    const char* v = interface_text(variable);
    const char* b = interface_text(time_base);
    if (!r) r = "";
    if (!b || !*b) b = "Time";
    float* t_out = interface_pointer<float>(times);
    float* v_out = interface_pointer<float>(values);
    if (v && *v) {
      // The limit is brought into the 32-bit range first: a negative maximum becomes 0, and one
      // too large becomes INT32_MAX.
      if (*r) return run_data_series(r, v, b, t_out, v_out, int32_t(std::clamp<int64_t>(maximum, 0, INT32_MAX)));
      return current_series(v, b, t_out, v_out, maximum);
    }
    // A run without a variable is a request to release it. The result is 0 whether or not a run
    // was closed.
    if (*r) release_run(r);
    return 0;
  });
}

int32_t sensitivity_entry(intptr_t variable, intptr_t run_name, intptr_t values, intptr_t time, intptr_t time_base,
                          intptr_t maximum) {
  return interface_entry(0, true, true, [&]() -> int32_t {
    const char* name = interface_text(run_name);
    const char* v = interface_text(variable);
    if (!name || !v) return 0;
    const int run = open_run_file(name);
    if (run < 0) return 0;
    const char kind = loaded_run_kind(run);
    if (kind != 'S' && kind != 's') return 0;
    uint8_t head[36];
    if (!run_sensitivity_header(run, head)) return 0;
    int32_t simulations;
    // The simulation count is the header's first four bytes; copying them avoids reading an
    // integer through a byte array.
    std::memcpy(&simulations, head, sizeof simulations);
    if (maximum <= 0) return simulations;
    if (simulations <= 0) return 0;
    const float* at = interface_pointer<const float>(time);
    // The buffer is sized for all simulations, not for maximum, because the read below is given
    // the full count as its limit. With 200 simulations and a maximum of 50, 200 floats are
    // reserved and at most 50 handed out.
    grow_shared(size_t(simulations));
    const char* b = interface_text(time_base);
    // Without a time pointer the read is given NA as its time, and without a time base it uses
    // Time.
    const int32_t n = read_sensitivity_at_time(run, v, b ? b : "Time", at ? *at : na_value(),
                                               shared_values().data(), simulations);
    if (n <= 0) return 0;
    const int32_t copied = int32_t(std::min<int64_t>(n, maximum));
    float* out = interface_pointer<float>(values);
    // A null output writes nothing but still returns the count that would have been copied.
    if (out) std::memcpy(out, shared_values().data(), sizeof(float) * size_t(copied));
    return copied;
  });
}

}  // namespace

DELVO_EXPORT int32_t b8e4k2l1(intptr_t run, intptr_t time_base, intptr_t, intptr_t variable, intptr_t,
                              intptr_t times, intptr_t maximum, intptr_t values) {
  return series_entry(run, variable, time_base, times, values, maximum);
}
DELVO_EXPORT int32_t m2s0i8e3(intptr_t, intptr_t variable, intptr_t, intptr_t times, intptr_t maximum, intptr_t run,
                              intptr_t time_base, intptr_t values) {
  return series_entry(run, variable, time_base, times, values, maximum);
}
DELVO_EXPORT int32_t m3k1q9e4(intptr_t variable, intptr_t, intptr_t values, intptr_t run, intptr_t time,
                              intptr_t maximum, intptr_t, intptr_t time_base) {
  return sensitivity_entry(variable, run, values, time, time_base, maximum);
}
DELVO_EXPORT int32_t z8e6w2t7(intptr_t variable, intptr_t run, intptr_t values, intptr_t, intptr_t time,
                              intptr_t time_base, intptr_t maximum, intptr_t) {
  return sensitivity_entry(variable, run, values, time, time_base, maximum);
}
