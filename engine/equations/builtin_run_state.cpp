// Per-run state of the built-in functions.
#include "engine/equations/builtin_run_state.h"

#include "engine/equations/allocation.h"
#include "engine/equations/function_state.h"
#include "engine/equations/data_function.h"
#include "engine/equations/matrix_inverse.h"
#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/solver.h"
#include "engine/equations/vector_builtins.h"

// Repeats the four resets that end_builtin_run makes, so a run starts with them done even when the
// one before it never reached its end call.
void begin_builtin_run(int keep_random) {
  bind_random_family();
  bind_state_family();
  reset_function_states();
  bind_vector_family();
  bind_data_family();
  reset_solver_workspace();
  reset_matrix_workspace();
  reset_allocation_workspace();
  // Zero restarts the streams with argument 1; any other value skips the call.
  if (!keep_random) reset_random_streams(1);
}

// Leaves the family bindings and random streams out of its resets, so a later begin_builtin_run
// with nonzero keep_random does not restart the streams either.
void end_builtin_run() {
  reset_function_states();
  reset_solver_workspace();
  reset_matrix_workspace();
  reset_allocation_workspace();
}
