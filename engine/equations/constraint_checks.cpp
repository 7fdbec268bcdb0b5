// The record of failed constraints, kept for whoever asked for the run.
#include "engine/equations/constraint_checks.h"

#include "engine/equations/run_arena.h"

uint32_t current_constraint = 0;

namespace {

// A constraint that fails at every step of a long run would fill memory:
// the record keeps the first ones and counts the rest.
constexpr size_t KEPT_VIOLATIONS = 10000;
size_t violation_total = 0;

std::vector<constraint_violation>& record() {
  static std::vector<constraint_violation> violations;
  return violations;
}

}  // namespace

void note_constraint_violation(uint32_t variable, int32_t element) {
  const run_arena& ar = interp_arena;
  float time = ar.words && ar.value_vector ? ar.cells()[ar.value_vector] : 0.0f;
  ++violation_total;
  if (record().size() < KEPT_VIOLATIONS) record().push_back({int32_t(variable), element, time});
}

size_t constraint_violation_count() { return violation_total; }

const std::vector<constraint_violation>& constraint_violations() { return record(); }

void clear_constraint_violations() {
  record().clear();
  violation_total = 0;
}
