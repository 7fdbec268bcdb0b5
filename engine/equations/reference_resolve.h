#pragma once
// The value that a reference written by a user names: "name" or
// "name[element, ...]" resolved in a model to the variable's kind and the
// index of the value (a value slot; a lookup record for lookups; a text slot
// for text variables).
#include <cstdint>

#include "engine/foundation/model_db.h"
#include "engine/foundation/var_reference.h"

// Modes of resolve_variable_reference.
enum : int {
  RESOLVE_PLAIN = 0,    // find the value
  RESOLVE_CHANGE = 1,   // the value is to be changed: constants that data use are refused (1922)
  RESOLVE_LOOKUPS = 2,  // as 1, and a variable defined WITH LOOKUP stands for its lookup
};

// Resolves `text` (or, when `text` is null, the parsed `record`) in `model`.
// The number of subscripts must match the variable's dimensions; each names
// an element of that dimension's family or, with `allow_ranges`, a range,
// which stands for its first selected element (none selected fails). Test
// Inputs and Constraints give index 0. In a compiled model the kind is the
// kind of the value slot, else the variable's own. The kind, or 0 when the
// reference names no value; `value_index` and `variable` (when given) are
// set on success.
int resolve_variable_reference(model_db model, const char* text, const var_reference* record, int32_t* value_index,
                               bool allow_ranges, int mode, int32_t* variable = nullptr);
