#pragma once
// The subscripts of references: collecting them, and checking a reference
// against its variable's descriptor (left sides create the descriptors).
#include <cstdint>
#include <vector>

#include "engine/foundation/expr.h"

// The left-side subscripts of the equation being checked (filled by
// check_equation_lhs on a left side), and whether it is a ":=" equation.
struct left_side_subscript_list {
  int32_t count;
  int32_t symbols[8];
};
extern left_side_subscript_list left_side_subscripts;
extern int32_t checking_assign_once_equation;

// The symbols of a reference's subscripts into `out` (room for 8) and, when
// given, their node codes (149, or 151 for "!"). The count; 0 for an
// unsubscripted reference; -1 on error (reported). An ":EXCEPT:" node stands
// for its child. With `repeat_check` a range named twice is an error.
int32_t collect_subscripts(model_db model, const expr_span& span, const expr_node* reference, int32_t* out,
                           uint16_t* codes, bool repeat_check);

// Checks a reference: on a left side (`left_side` set) it gives the variable
// its descriptor and makes the masks of its ":EXCEPT:" lists (their
// descriptors in `masks`, when given, one per list in order); on a right side
// it checks "!" ranges and that every range is a left-side subscript or
// mapped to one. Returns -1 when the subscripts could not be collected, the
// variable when its kind is above 25 and it is no range or element (a
// lookup, text, test input, constraint or built-in), else 0.
int32_t check_equation_lhs(model_db model, const expr_span& span, const expr_node* reference, bool left_side,
                           std::vector<uint32_t>* masks = nullptr);
