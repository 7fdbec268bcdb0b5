#pragma once
// Constraints tested by a run in constraint mode: each element whose
// implication came out false is recorded with the time it failed at. The
// list lives from one clear to the next (the run set-up clears it).
#include <cstddef>
#include <cstdint>
#include <vector>

struct constraint_violation {
  int32_t variable;  // the Constraint
  int32_t element;   // element offset within it, 0 when unsubscripted
  float time;
};

// The constraint whose block is running (set by its first instruction).
extern uint32_t current_constraint;

void note_constraint_violation(uint32_t variable, int32_t element);
// The first 10,000 violations in order, and how many there were in all.
const std::vector<constraint_violation>& constraint_violations();
size_t constraint_violation_count();
void clear_constraint_violations();
