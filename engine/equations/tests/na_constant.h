#pragma once
// The engine's NA for the equation tests' tables of expected values.
#include "engine/foundation/na_value.h"

inline const float NA = na_value();
