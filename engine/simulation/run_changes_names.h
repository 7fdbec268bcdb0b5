#pragma once
// Names and places of the elements of a variable, for the change files: the
// flat offsets a reference names and the written name of one element.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

// The flat offsets within `variable` (in element order) that the subscripts
// name: an element names itself, a range or a family all its elements, no
// subscripts every element. Empty when they do not fit the variable.
std::vector<int64_t> reference_element_offsets(model_db model, int32_t variable, char* const* subscripts,
                                               int32_t count);
// "name" or "name[e1,e2]" for the element at `offset` of `variable`.
std::string element_reference_name(model_db model, int32_t variable, int64_t offset);
