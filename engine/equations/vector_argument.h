#pragma once
// How a whole subscripted variable reaches a numeric built-in (solver, matrix
// inverse, allocation): the first element used, the variable's own storage and
// the shape of its dimensions. The interpreter's binding fills one from a
// vector-argument descriptor; tests fill them over plain arrays.
#include <cstdint>
#include <string>

#include "engine/equations/subscript_descriptors.h"

struct vector_arg {
  float* first = nullptr;       // first element used
  float* base = nullptr;        // first element of the whole variable
  uint32_t element_count = 0;   // elements of the whole variable
  uint16_t dimensions = 0;
  uint32_t sizes[MAX_DIMENSIONS] = {};     // outermost first
  int32_t families[MAX_DIMENSIONS] = {};   // family range of each dimension

  // The size of the last dimension (the element count for one dimension or
  // none).
  uint32_t length() const { return dimensions ? sizes[dimensions - 1] : element_count; }
  // Family of the dimension `back` places before the last (0 the last); 0 when
  // the vector has fewer dimensions.
  int32_t family_from_end(int back) const {
    return back < int(dimensions) ? families[dimensions - 1 - back] : 0;
  }
  // True when elements [first + lo, first + hi) lie within the variable.
  bool fits(int64_t lo, int64_t hi) const;
};

// Names the variable whose equation is being computed, for messages; set by
// the part that owns the model's variables (null: "?").
extern std::string (*builtin_slot_namer)(int32_t slot);
// Brings current_slot up to date and names its variable.
std::string builtin_current_variable();

// Abandons the evaluation of the current equation through the current
// recovery point, as a floating-point fault does.
[[noreturn]] void abandon_evaluation();

// Checks that elements [first + i, first + j) (either order) lie within the
// variable; otherwise reports message 1120 and abandons the evaluation.
void check_vector_argument(const vector_arg& v, int64_t i, int64_t j);

// True at the first evaluation of a run (Time still below the initial time
// by more than half a step), when the argument shapes are checked.
bool first_evaluation_of_run();

constexpr int MSG_VECTOR_TOO_SHORT = 1120;
