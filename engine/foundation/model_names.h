#pragma once
// The names of many variables of one model at once.
#include <cstddef>
#include <cstdint>

#include "engine/foundation/model_db.h"

// var_name of each of `count` variables, with its length beside it: the
// model's words and its names' are found once (a table of a large model
// names a hundred thousand variables). Returns the end of the bytes the
// names lie in (a name may be read on to there), null when there are none.
const char* var_names(model_db model, const int32_t* indices, size_t count, const char** names, uint32_t* lengths);
