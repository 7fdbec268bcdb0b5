#pragma once
// The feedback loops through one variable: a depth-first search along the
// uses of each variable, paths in the direction of influence (the first
// path variable uses the workbench variable, each next one uses the one
// before, and the workbench variable uses the last).
#include <cstdint>
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

using loop_path = std::vector<int32_t>;

// Every loop through `variable`, loops found through later uses first, each
// path without the variable itself and with no variable twice. `found` is
// false when the search ended with no loop (only cycles elsewhere or paths
// cut by the depth limit).
std::vector<loop_path> find_loops_through(model_db model, int32_t variable, bool* found);
// 1 when some equation of `variable` refers to `cause` outside every
// initial-value part, else 0.
int is_dynamic_cause(int32_t cause, int32_t variable, model_db model);
// Whether the expression from `node` refers to `cause` outside
// initial-value parts.
int refers_dynamically(model_db model, const expr_span& span, const expr_node* node, int32_t cause);
// The loops whose every link but the last (back into the variable) is
// dynamic, in order, at most 32766.
std::vector<loop_path> dynamic_loops(model_db model, int32_t variable, const std::vector<loop_path>& loops);
