#pragma once
// Selection marks of subscript elements set from lists of names and from a
// span of positions, the marks the element dialogs set.
#include <cstdint>

#include "engine/foundation/model_db.h"

// Marks each name of the comma-separated list: every element of a range, or
// the element itself. Unknown names (1709) and other kinds (1708) are
// reported at level 5 and skipped. The list is cut in place at its commas.
// The number of names marked.
int mark_variable_list(model_db model, char* list);
// Selects exactly the elements of `range` at positions first to last
// (0-based, inclusive); nothing when last <= first or first is beyond the
// range.
void select_element_span(model_db model, int32_t range, int32_t first, int32_t last);
// Recounts the selected elements of every range in the model's range table.
void recount_selected_elements(model_db model);
