#pragma once
// The range a model text declares for a variable after its units
// ("[0,100]"): kept in words 12 and 13 of the variable's record as float bits,
// so the model file carries it with the record. 0 in a word means no bound
// (a bound of 0 is stored as -0, the same number).
#include <cstdint>

#include "engine/foundation/model_db.h"

// Sets the declared bounds; a missing value (NA) leaves that bound undeclared.
void set_declared_range(model_db model, int32_t variable, float minimum, float maximum);
// The declared bounds, NA where none; false when the variable declares
// neither (or is no variable of the model).
bool declared_range(model_db model, int32_t variable, float* minimum, float* maximum);
// Whether the record `w` (a variable's record) holds a bound in either word:
// a record without one declares no range, so a walk over every variable can
// pass it by without declared_range's checks.
inline bool record_holds_bound(const uint32_t* w) { return (w[VR_WORD_12] | w[VR_WORD_13]) != 0; }
