#pragma once
// The units of an equation's variables, for reports about that equation.
#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"

// Writes "name  --> units" for the variable the equation defines (the root's
// first operand, through an ":EXCEPT:") and for every variable it
// references, each once, through docprintf. The walk options of the tree
// build decide which parts of stocks and delays count; callers set them.
void print_cause_chain(model_db model, const expr_span& span, const expr_node* equation);
