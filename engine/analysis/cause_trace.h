#pragma once
// Cause tracing of one variable element: the one equation of the current
// model that defines the element, and every variable that equation refers
// to, written one per line into the current document (each line tagged
// with its variable). Array functions over "!" ranges write one line per
// combination of elements.
#include <cstdint>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/var_reference.h"

// Traces the element a reference text names ("name" or "name[e1,e2]").
// `dynamic` writes the causes of the dynamic part of stock-like equations,
// `initial` those of their initial part and of initial equations. Result 1
// when the equation was found and traced; 0 for an unknown name (no
// message) or when no equation defines the element (message 223). With
// `initial` -1 nothing is written and the result is the position (from 0)
// of the defining equation in the variable's chain, -1 when there is none.
int mark_equation_causes(const char* reference, int initial, int dynamic);
// Writes every reference an expression makes, from `node` along its chain
// of operands, as lines of the document.
void c_expout(model_db model, const expr_span& span, const expr_node* node);
// Writes one referenced variable as a line "name[e1,e2]" (elements only for
// a subscripted reference), or stores the name and elements in `record`
// when one is given. An element or a range used as a number is reported at
// level 0 and writes nothing.
void print_cause_reference(const expr_span& span, const expr_node* node, model_db model, var_reference* record);
// Expands the array functions of an expression: every combination of the
// "!" ranges of the arguments, the last range fastest, writes the
// arguments' references for that combination.
void trace_array_functions(model_db model, const expr_span& span, const expr_node* node);
