// The value of a variable now: computed from its equations where it keeps
// no value of its own.
#include "engine/simulation/value_now.h"

#include <algorithm>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/run_changes.h"

void evaluate_variable_now(const char* name) {
  if (!name || !current_model) return;
  variable_slot v = resolve_reference_slot(current_model, name);
  if (!v.variable) return;
  // The values a command reads: the run's own while one is under way on
  // this model, else those the coming run starts from.
  if (run_phase > 3 && sim_model == current_model && sim_values) {
    std::vector<float> values(sim_values, sim_values + sim_slot_count);
    if (compute_variable_now(current_model, v.variable, values))
      std::copy(values.begin(), values.end(), sim_values);
    return;
  }
  if (!ensure_run_changes(0)) return;
  run_working_copies* changes = run_changes();
  // Outside a game the coming run starts from the initial values; a game
  // goes on from the values it has reached.
  if (changes) compute_variable_now(current_model, v.variable, changes->values, game_state == 0);
}

float variable_value_now(const char* name) {
  if (!name || !current_model) return na_value();
  variable_slot v = resolve_reference_slot(current_model, name);
  if (v.slot < 0 || v.kind < 1 || v.kind > 24) return na_value();
  const bool keeps_value = v.kind == KIND_CONSTANT || v.kind == 24 ||
                           (game_state != 0 && (v.kind == KIND_LEVEL || v.kind == KIND_TIME_BASE || v.kind == KIND_GAME));
  if (!keeps_value) evaluate_variable_now(name);
  return command_value(name);
}
