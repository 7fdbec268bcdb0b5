// A variable's series from a run file, for the programming interface.
#include "engine/simulation/run_data_series.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"

// Opens the run, reads one variable's series into scratch buffers, squeezes out the NA points in
// place and copies what fits to the caller. The run is not closed on these paths; a later call
// with an empty variable name closes it.
int32_t run_data_series(const char* run_name, const char* variable, const char* time_base, float* times,
                        float* values, int32_t maximum) {
  if (!run_name || !*run_name) return 0;
  if (!variable || !*variable) {
    // An empty variable releases the run.
    int loaded = find_loaded_run(run_name);
    if (loaded >= 0) close_loaded_run(loaded);
    return 0;
  }
  int run = open_run_file(run_name);
  if (run < 0) return 0;
  if (!time_base || !*time_base) time_base = "Time";
  // The larger of the two counts bounds the points, so a lookup with more points than the run has
  // saved times still fits; the extra one keeps the buffers from being empty.
  const size_t room = size_t(std::max(run_saved_time_count(run), run_point_capacity(run))) + 1;
  std::vector<float> v(room), t(room);
  int n = get_run_series(variable, time_base, run, v.data(), t.data(), nullptr, nullptr, nullptr);
  n = std::clamp(n, 0, int(room));
  // NA points are not handed out.
  int kept = 0;
  for (int k = 0; k < n; ++k)
    if (!is_na(v[size_t(k)])) {
      v[size_t(kept)] = v[size_t(k)];
      t[size_t(kept)] = t[size_t(k)];
      ++kept;
    }
  // This tests n and not kept: a stored payoff series made up of NA points gives 0 rather than the
  // run's single payoff.
  if (n == 0 && name_compare(variable, "payoff") == 0) {
    const loaded_run* r = get_loaded_run(run);
    const run_time_axis* axis = r ? loaded_run_main_axis(r) : nullptr;
    if (!r || !axis || axis->values.empty()) return 0;
    if (maximum > 0 && times && values) {
      times[0] = axis->values.back();
      values[0] = r->payoff;
    }
    return 1;
  }
  if (maximum <= 0) return kept;
  int copied = std::min(kept, int(maximum));
  if (times) std::copy_n(t.begin(), copied, times);
  if (values) std::copy_n(v.begin(), copied, values);
  return copied;
}
