// Vector arguments of the numeric built-ins and their shared failure paths.
#include "engine/equations/vector_argument.h"

#include <algorithm>

#include "engine/equations/interpreter.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/report.h"

// Checks that a built-in's vector argument stays inside its variable, and on failure reports the
// variable being computed and throws to the current recovery point.
std::string (*builtin_slot_namer)(int32_t slot) = nullptr;

bool vector_arg::fits(int64_t lo, int64_t hi) const {
  if (lo > hi) std::swap(lo, hi);
  if (!first || !base) return false;
  // The range counts from first, not base: with first at element 2 of 5, the range 0 to 3 fits and
  // 0 to 4 does not.
  int64_t at = first - base;
  return at + lo >= 0 && at + hi <= int64_t(element_count);
}

std::string builtin_current_variable() {
  update_current_slot();
  if (!builtin_slot_namer) return "?";
  return builtin_slot_namer(current_slot);
}

void abandon_evaluation() { throw engine_recovery{LEVEL_RECOVER}; }

void check_vector_argument(const vector_arg& v, int64_t i, int64_t j) {
  if (v.fits(i, j)) return;
  report_numbered(LEVEL_ERROR, MSG_VECTOR_TOO_SHORT, builtin_current_variable().c_str(), double(sim_time));
  abandon_evaluation();
}

bool first_evaluation_of_run() { return sim_time - sim_dt / 2 < sim_initial_time; }
