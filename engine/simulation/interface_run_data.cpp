// The interface's run data: the series of a variable from a run (or from the
// interactive run or the model's lookups), the release of a run, and the
// values of a sensitivity run at one time.
#include "engine/exports/command_exports.h"
#include "engine/exports/export_text.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/run_data_series.h"

namespace {

int32_t series_entry(intptr_t run, intptr_t variable, intptr_t time_base, intptr_t times, intptr_t values,
                     intptr_t maximum) {
  return interface_entry(0, true, true, [&] {
    // Without a run file the series come from the interactive run, which
    // does not answer here yet.
    const char* name = interface_text(run);
    if (!name || !*name) return 0;
    return run_data_series(name, interface_text(variable), interface_text(time_base), interface_pointer<float>(times),
                           interface_pointer<float>(values), int32_t(maximum));
  });
}
int32_t sensitivity_entry(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  return interface_entry(0, true, true, [&] { return 0; });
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
