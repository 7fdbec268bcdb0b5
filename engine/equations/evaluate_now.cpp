// compute_variable_now: one variable's equations computed at once, outside a
// run (TEST compares a variable's value as its inputs stand now).
#include "engine/equations/codegen.h"
#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/vector_builtins.h"

#include <set>
#include <vector>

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
  interp_services_t services = interp_services;
  bool drop_states = false;  // the records made here go
  ~generation_scope() {
    if (drop_states) reset_function_states();
    interp_services = services;
    cg = std::move(generation);
    next_state_index = states;
    interp_arena = arena;
    current_target = target;
    current_element = element;
    current_slot = slot;
    init_phase = initial;
  }
};

// The variables a computed variable reads, in the order the run's start
// needs them (each after what it reads). A level reads only what its initial
// value reads; a cycle is cut where it closes.
void order_inputs(model_db model, int32_t variable, std::set<int32_t>& seen, std::vector<int32_t>& order);

void order_node_inputs(model_db model, const expr_node* node, std::set<int32_t>& seen, std::vector<int32_t>& order) {
  for (; node; node = node_next_sibling(node)) {
    uint16_t code = node_code(node);
    if (code == NC_REFERENCE || code == NC_SUBSCRIPTED) {
      int32_t input = node_symbol(node);
      if (model_valid_index(model, input)) {
        uint8_t kind = var_kind_of(model, input);
        if (kind == KIND_LEVEL || kind == KIND_AUXILIARY || kind == KIND_INITIAL)
          order_inputs(model, input, seen, order);
      }
    } else if (code < NODE_FIRST_OPERAND_CODE) {
      order_node_inputs(model, node_first_child(node), seen, order);
    }
  }
}

void order_inputs(model_db model, int32_t variable, std::set<int32_t>& seen, std::vector<int32_t>& order) {
  if (!seen.insert(variable).second) return;
  for (const equation_view& view : variable_equations(model, variable)) {
    const expr_node* right = view.right;
    if (!right) continue;
    if (view.code == NC_LEVEL_ROOT && node_code(right) == NC_INTEG) {
      // INTEG(rate, initial): only the initial value counts at the start.
      const expr_node* rate = node_first_child(right);
      right = rate ? node_next_sibling(rate) : nullptr;
    }
    order_node_inputs(model, right, seen, order);
  }
  order.push_back(variable);
}

}  // namespace

bool compute_variable_now(model_db model, int32_t variable, std::vector<float>& values, bool from_start) {
  if (!model || !model_valid_index(model, variable)) return false;
  model_parts* parts = model_parts_of(model);
  if (!parts || values.size() != parts->values.size() || values.empty()) return false;
  std::vector<int32_t> order{variable};
  if (from_start) {
    order.clear();
    std::set<int32_t> seen;
    order_inputs(model, variable, seen, order);
  }
  generation_scope scope;
  // The stateful functions (and the vector functions they may take) are
  // made and run as at a run's start, so that the code passes the
  // verifier outside a run too.
  bind_state_family();
  bind_vector_family();
  code_pool pool;
  begin_code_generation(model, pool);
  for (int32_t v : order) generate_variable_code(model, v);
  // A stateful function's value between steps is its record's: in a run or
  // a game the value the variable holds stands. At the start of a run its
  // record is made afresh, in a table of its own made here (none lives
  // outside a run) and dropped after.
  const bool stateful = next_state_index != 0;
  if (stateful && (!from_start || state_table_size() != 0)) return false;
  scope.drop_states = stateful;
  for (size_t slot = 0; slot < values.size(); ++slot) pool.value_cell(uint32_t(slot)) = values[slot];
  interp_arena = pool.view();
  init_phase = from_start;
  bool computed = false;
  for (int32_t v : order)
    for (const equation_code& code : generated_equations()) {
      if (code.variable != v) continue;
      uint32_t block = from_start && code.two_part ? code.init_block : code.block;
      if (!block) continue;
      interpret_code_block(block);
      computed = computed || v == variable;
    }
  if (!computed) return false;
  const uint32_t first = var_record(model, variable)[VR_SLOT];
  const uint32_t count = variable_element_count(model, variable);
  for (uint32_t i = 0; i < count && size_t(first) + i < values.size(); ++i)
    values[first + i] = pool.value_cell(first + i);
  return true;
}
