// The interface's variable attributes, each a string list.
#include "engine/exports/command_exports.h"
#include "engine/exports/export_text.h"
#include "engine/simulation/interface_entry.h"

namespace {

int32_t attribute_entry(intptr_t, intptr_t, intptr_t, intptr_t) {
  return interface_entry(-1, true, true, [&] { return -1; });
}

}  // namespace

DELVO_EXPORT int32_t r7e6m4w3(intptr_t attribute, intptr_t buffer, intptr_t name, intptr_t length) {
  return attribute_entry(attribute, buffer, name, length);
}
DELVO_EXPORT int32_t q9d7c8x1(intptr_t buffer, intptr_t length, intptr_t attribute, intptr_t name, intptr_t) {
  return attribute_entry(attribute, buffer, name, length);
}
