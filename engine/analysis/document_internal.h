#pragma once
// What the Document tool's files share: the texts of a variable record and
// the tests of what the documentation lists.
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"

// The variable's comment ("" none; read inside the comment store).
const char* document_comment(model_db model, int32_t variable);
// Listable: a text variable, or a variable with an equation that is not one
// of the engine's hidden variables; never Time.
bool document_listable(model_db model, int32_t variable);
// The model's groups (kind 138), alphabetical.
std::vector<int32_t> document_groups(model_db model);
// The variables of the model in alphabetical order (the sorted variable
// list, live records only).
std::vector<int32_t> document_alphabetical(model_db model);
// The variables a variable's equations reference (depth 1, the engine's
// hidden variables looked through), ordered; uses likewise from the stored
// users.
std::vector<int32_t> document_causes(model_db model, int32_t variable);
std::vector<int32_t> document_uses(model_db model, int32_t variable);
