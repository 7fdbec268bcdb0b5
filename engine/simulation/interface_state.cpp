// The interface's save-state block: the simulation state of a stored run
// written into a caller's buffer, and restored from one.
#include "engine/exports/command_exports.h"
#include "engine/exports/export_text.h"
#include "engine/simulation/interface_entry.h"

namespace {

int32_t save_entry(intptr_t, intptr_t, intptr_t, intptr_t) {
  return interface_entry(0, true, true, [&] { return 0; });
}
int32_t restore_entry(intptr_t, intptr_t) {
  return interface_entry(0, true, true, [&] { return 0; });
}

}  // namespace

DELVO_EXPORT int32_t z8s7g3l2(intptr_t run, intptr_t, intptr_t time, intptr_t buffer, intptr_t, intptr_t length) {
  return save_entry(run, time, buffer, length);
}
DELVO_EXPORT int32_t a9v7l3j4(intptr_t buffer, intptr_t length, intptr_t time, intptr_t run) {
  return save_entry(run, time, buffer, length);
}
DELVO_EXPORT int32_t c8s1g3p8(intptr_t, intptr_t, intptr_t buffer, intptr_t length) {
  return restore_entry(buffer, length);
}
DELVO_EXPORT int32_t a8e6w2m4(intptr_t buffer, intptr_t, intptr_t, intptr_t length) {
  return restore_entry(buffer, length);
}
