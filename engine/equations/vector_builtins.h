#pragma once
// Built-ins over whole subscripted variables: element access by a computed
// index, a vector used as a lookup table over evenly spaced x values, the
// shift register, sort order and rank, and reordering by an index vector.
// Arguments are vector_args (vector_argument.h); the interpreter's binding
// (bind_vector_family) builds them from vector-argument descriptors.
#include <cstdint>

#include "engine/equations/vector_argument.h"

// The element at offset round(i) (half away from zero) from the first element
// used; outside the variable: message 1121 and NA.
double vector_element_at(const vector_arg& v, double i);

// The vector as a table over n evenly spaced points from x_min to x_max.
// Modes (rounded): 0 and others interpolate holding the ends, 1 integral,
// 2 backward step, 3 interpolate and extrapolate, 4 forward step, 5 inverse,
// 6 slope, 7 integral extrapolated, 8 inverse extrapolated, 9 slope
// extrapolated. A vector that cannot serve as a table reports 2352 and
// abandons the evaluation.
double vector_lookup(const vector_arg& v, double x, double x_min, double x_max, double mode);
// The x at which the (monotone) values take the value y; NA outside the
// table unless `extrapolate`.
double vector_lookup_invert(double y, double x_min, double x_max, double dx, int n, bool extrapolate,
                            const float* values);

// Between time steps and when c is not 0: shifts the first n elements up by
// one place, the input entering at 0; gives the element shifted out, or with
// `accumulate` adds it to the last element and gives 0. Otherwise 0.
double shift_vector_on_condition(const vector_arg& v, double c, double n, double accumulate, double input);

// Sort order (rank 0: R[k] the index of the k-th smallest) or ranks (rank 1:
// R[i] the place, from 1, of element i) of V, descending for direction <= 0.
// Gives R[0], or NA after messages 1122 to 1125.
double vector_sort_order(const vector_arg& r, const vector_arg& v, double direction, int rank);

// R[i] = S[round(O[i])]. Gives R[0], or NA after messages 1126 to 1129, or
// 1121 when an order value names no element of S (R is then left as it was).
double vector_reorder(const vector_arg& r, const vector_arg& s, const vector_arg& o);

// Binds the vector, allocation, solver and matrix built-ins to the
// interpreter (interp_services.family[FAM_VECTOR_FN]).
void bind_vector_family();
// The interpreter's service for those instructions (args: the stack cells;
// descriptor cells hold arena offsets).
float vector_family_service(uint32_t opcode, const uint32_t* operands, float* args, int count);
// Fills a vector_arg from the descriptor at arena offset `descriptor`; false
// when the offset names no descriptor of the current run arena.
bool vector_arg_from_descriptor(uint32_t descriptor, vector_arg* out);

constexpr int MSG_VECTOR_ELEMENT_OUTSIDE = 1121;
constexpr int MSG_SORT_RESULT_SCALAR = 1122;
constexpr int MSG_SORT_SOURCE_SCALAR = 1123;
constexpr int MSG_SORT_LENGTHS = 1124;
constexpr int MSG_SORT_FIT = 1125;
constexpr int MSG_REORDER_RESULT_SCALAR = 1126;
constexpr int MSG_REORDER_SOURCE_SCALAR = 1127;
constexpr int MSG_REORDER_LENGTHS = 1128;
constexpr int MSG_REORDER_FIT = 1129;
constexpr int MSG_BAD_VECTOR_LOOKUP = 2352;
