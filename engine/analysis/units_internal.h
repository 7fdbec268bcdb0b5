#pragma once
// What the parts of the units check share beyond its public interface.
#include <vector>

#include "engine/analysis/units_check.h"

// x matches y: the wildcard rule outside strict mode, else equal content;
// the outcome (normalised) or null.
const units_value* units_agree(const units_value* x, const units_value* y);
// Dimensionless by content (the wildcard rule does not apply); false for none.
bool units_is_dimensionless(const units_value* x);
// The format level of a model's expression records: references to split and
// special calls carry units from level 3 on.
inline int units_format_level(model_db) { return 3; }
// A built-in's display name for messages.
const char* units_function_name(model_db model, int32_t function);
// The arguments of a call's list in order ("," lists unpacked, as are the
// nested pairs of code 82).
std::vector<const expr_node*> units_call_arguments(const expr_node* list);
// Prints a line of expected units after its label message.
void print_expected_units(model_db model, int label_message, const units_value* units);
