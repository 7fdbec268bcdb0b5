#pragma once
// Loops over the elements of subscripted variables: the engine-wide loop sets
// that the ordering and the code generator load, `find_for`, and element
// loops that visit the elements a subscript list covers.
#include <cstdint>

#include "engine/foundation/model_db.h"

struct subscript_loop {
  int32_t range;
  int32_t position;  // index in the range's own element list
};
struct subscript_loop_set {
  int32_t count;
  subscript_loop loops[8];
};
constexpr int LOOP_SET_LEFT_SIDE = 0;
constexpr int LOOP_SET_SUMMATION = 1;
// 0: the left-side loops of the equation being ordered or compiled;
// 1: the summation loops ("!" ranges) of a vector function's argument.
extern subscript_loop_set subscript_loop_sets[2];

// With `element_flag`, the element of `range` that the current loop position
// selects (0 on failure); without it, 1 when a loop was found. `slot_out`
// gets the range's first range slot plus the number of the mapping through
// which the loop was found (0 when the range itself is a loop), `loop_out`
// the loop's index. Either may be null.
int32_t find_for(model_db model, int32_t range, int loop_set, int32_t* slot_out, int32_t* loop_out, int element_flag);

// An element loop over a subscript list: ranges run over their elements,
// elements stay fixed, the last dimension moves fastest.
struct element_loop {
  int32_t count = 0;
  int32_t symbols[8] = {};
  int32_t sizes[8] = {};
  int32_t positions[8] = {};
};
// False when the list is longer than 8, names something that is neither a
// range nor an element, or a range has no elements (nothing to visit).
bool element_loop_start(model_db model, int32_t count, const int32_t* symbols, element_loop* loop);
// The element that dimension `d` stands at.
int32_t element_loop_element(model_db model, const element_loop& loop, int32_t d);
// The flat element number of the current elements under a descriptor; -1
// when a dimension lies outside it.
int64_t element_loop_flat(model_db model, const element_loop& loop, uint32_t descriptor);
// Steps to the next combination; false after the last one.
bool element_loop_next(element_loop* loop);
// Loads the ranges of the loop, with their current positions, into a loop set.
void element_loop_to_set(model_db model, const element_loop& loop, int loop_set);
