// compute_variable_now: one variable's equations computed at once, outside a
// run (TEST compares a variable's value as its inputs stand now).
#include "engine/equations/codegen.h"
#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/interpreter.h"

namespace {

// What generating and running code changes of the engine's shared state,
// put back when the computation ends however it ends.
struct generation_scope {
  codegen_state generation = cg;
  int32_t states = next_state_index;
  run_arena arena = interp_arena;
  uint32_t target = current_target;
  int32_t element = current_element;
  int32_t slot = current_slot;
  bool initial = init_phase;
  ~generation_scope() {
    cg = std::move(generation);
    next_state_index = states;
    interp_arena = arena;
    current_target = target;
    current_element = element;
    current_slot = slot;
    init_phase = initial;
  }
};

}  // namespace

bool compute_variable_now(model_db model, int32_t variable, std::vector<float>& values) {
  if (!model || !model_valid_index(model, variable)) return false;
  model_parts* parts = model_parts_of(model);
  if (!parts || values.size() != parts->values.size() || values.empty()) return false;
  generation_scope scope;
  code_pool pool;
  begin_code_generation(model, pool);
  generate_variable_code(model, variable);
  if (next_state_index != 0) return false;
  std::vector<uint32_t> blocks;
  for (const equation_code& code : generated_equations())
    if (code.variable == variable && code.block) blocks.push_back(code.block);
  if (blocks.empty()) return false;
  for (size_t slot = 0; slot < values.size(); ++slot) pool.value_cell(uint32_t(slot)) = values[slot];
  interp_arena = pool.view();
  init_phase = false;
  for (uint32_t block : blocks) interpret_code_block(block);
  const uint32_t first = var_record(model, variable)[VR_SLOT];
  const uint32_t count = variable_element_count(model, variable);
  for (uint32_t i = 0; i < count && size_t(first) + i < values.size(); ++i)
    values[first + i] = pool.value_cell(first + i);
  return true;
}
