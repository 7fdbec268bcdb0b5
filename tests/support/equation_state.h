#pragma once
// Puts the equation engine's process-wide working state back as a fresh
// process has it, so that one test's model leaves nothing for the next.
#include "engine/equations/builtin_lookup.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_loops.h"

namespace delvo_test {

inline void forget_equation_state() {
  set_lookup_value_block(0);
  subscript_loop_sets[0] = {};
  subscript_loop_sets[1] = {};
  left_side_subscripts = {};
  checking_assign_once_equation = 0;
}

}  // namespace delvo_test
