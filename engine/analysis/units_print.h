#pragma once
// Units values written to the current document output.
#include <cstdint>

#include "engine/equations/units_values.h"

// The label (a leading newline is written first, then the label without
// it), the value ("Dimensionless" over the line when nothing is), a newline.
void print_units_value(const char* label, model_db model, const units_value* value);
// The units of `first` times those of `second` as text; the text of message
// 1812 when either variable is missing or has no units.
const char* units_product_text(model_db model, int32_t first, int32_t second);
