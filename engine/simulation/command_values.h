#pragma once
// Variable references in command arguments.
#include <cstdint>

#include "engine/foundation/model_db.h"

struct variable_slot {
  int32_t variable = 0;  // 0: the reference names no value
  uint8_t kind = 0;
  int32_t slot = -1;     // value slot of the element named; -1 when the subscripts do not fit
  // The variable's first place (value slot, lookup record or text slot)
  // plus the element's offset, unchecked against the value count; -1 when
  // the subscripts do not fit.
  int64_t place = -1;
};

// The variable and value slot that a reference ("name" or "name[a,b]", a
// range standing for its first selected element) names in `model`, through
// resolve_variable_reference in `mode`. `kind` is the value's kind (the
// slot's in a compiled model). A known name that resolves to no value gives
// its variable and kind with slot and place -1.
variable_slot resolve_reference_slot(model_db model, const char* text, int mode = 0);
