#pragma once
// What the analysis tools' variable scopes ask of the sketch, which the
// sketch window installs while it is linked in.
#include <cstddef>
#include <cstdint>

// The sketch marks the variables of its current view (only the selected
// ones when `selected_only`) into `marked` (one byte per record word of the
// model); null until the sketch provides it, and then no variable is marked.
struct variable_scope_services {
  void (*mark_sketch_variables)(bool selected_only, uint8_t* marked, size_t size);
};
extern variable_scope_services variable_scope_links;
