// compute_variable_now: one variable's equations computed at once, outside a
// run (TEST compares a variable's value as its inputs stand now).
#include "engine/equations/builtin_lookup.h"
#include "engine/equations/codegen.h"
#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/ordering.h"
#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The random draws of a computation. At the start of a coming run they come
// from streams seeded afresh, as the run seeds them; in a run or a game a
// value drawn stands as drawn (a draw now would be another number, and would
// take it from the run's streams), so none is made: the variable keeps it.
bool draws_allowed = false;
bool drew = false;

float random_draw_now(uint32_t opcode, const uint32_t* operands, float* args, int count) {
  drew = true;
  return draws_allowed ? random_family_service(opcode, operands, args, count) : na_value();
}

bool simultaneous_member(model_db model, int32_t variable) {
  for (const equation_view& view : variable_equations(model, variable))
    if (view.code == NC_AUXILIARY_ROOT && view.right && node_code(view.right) == NC_SIMULTANEOUS) return true;
  return false;
}

// The run's test of a settled round of a simultaneous block.
constexpr int SIMULTANEOUS_ROUNDS = 100;
constexpr double SETTLE_TOLERANCE = 0.001;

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
  float time = sim_time, step = sim_dt, time_hi = sim_time_hi, time_lo = sim_time_lo;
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
    sim_time = time;
    sim_dt = step;
    sim_time_hi = time_hi;
    sim_time_lo = time_lo;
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
    // INTEG(rate, initial): only the initial value, its second operand,
    // counts at the start.
    if (view.code == NC_LEVEL_ROOT && node_code(right) == NC_INTEG) right = second_operand(right);
    order_node_inputs(model, right, seen, order);
  }
  order.push_back(variable);
}

}  // namespace

bool compute_variable_now(model_db model, int32_t variable, std::vector<float>& values, bool from_start) {
  if (!model || !model_valid_index(model, variable)) return false;
  model_parts* parts = model_parts_of(model);
  if (!parts || values.size() != parts->values.size() || values.empty()) return false;
  // At the start the clock stands at INITIAL TIME with steps of TIME STEP
  // (which the stateful functions read as they start), each computed first
  // where it is an equation.
  const int32_t clock[] = {symtab_lookup(model, NAME_INITIAL_TIME), symtab_lookup(model, NAME_TIME_STEP)};
  std::vector<int32_t> order{variable};
  if (from_start) {
    order.clear();
    std::set<int32_t> seen;
    for (int32_t control : clock)
      if (model_valid_index(model, control) && var_kind_of(model, control) == KIND_AUXILIARY)
        order_inputs(model, control, seen, order);
    order_inputs(model, variable, seen, order);
  }
  // A member of a simultaneous set keeps its value in a run or a game: it
  // is what the set settled to, which another round would move.
  if (!from_start && simultaneous_member(model, variable)) return false;
  generation_scope scope;
  // The stateful functions (and the vector functions they may take) are
  // made and run as at a run's start, so that the code passes the
  // verifier outside a run too.
  bind_state_family();
  bind_vector_family();
  interp_services.family[FAM_RANDOM] = random_draw_now;
  draws_allowed = from_start;
  drew = false;
  if (from_start) reseed_random_streams(RANDOM_MODEL);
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
  // The lookups start without a remembered segment, as a run's do.
  auto* lookups = reinterpret_cast<lookup_record*>(interp_arena.words + interp_arena.lookup_records);
  for (uint32_t i = 0; i < interp_arena.lookup_count; ++i) lookup_reset_cache(&lookups[i]);
  init_phase = from_start;
  auto set_clock = [&] {
    if (!from_start) return;
    float at[2] = {sim_time, sim_dt};
    for (int i = 0; i < 2; ++i)
      if (model_valid_index(model, clock[i])) {
        const uint32_t slot = var_record(model, clock[i])[VR_SLOT];
        if (slot < values.size()) at[i] = pool.value_cell(slot);
      }
    sim_time = at[0];
    sim_dt = at[1];
    sim_time_hi = sim_time + sim_dt / 2;
    sim_time_lo = sim_time - sim_dt / 2;
    pool.value_cell(0) = sim_time;  // Time
  };
  // Elsewhere the clock stands where the values do (the queries on queues
  // read it).
  if (!from_start) {
    sim_time = values[0];
    if (model_valid_index(model, clock[1])) {
      const uint32_t slot = var_record(model, clock[1])[VR_SLOT];
      if (slot < values.size()) sim_dt = values[slot];
    }
    sim_time_hi = sim_time + sim_dt / 2;
    sim_time_lo = sim_time - sim_dt / 2;
  } else {
    set_clock();
  }
  // At the start every member of a simultaneous set takes its initial guess;
  // once the last of a set's members is reached, the set is solved as the
  // run's initial pass solves it: its members' equations in the run's order,
  // round after round until no value moves.
  std::vector<std::vector<int32_t>> sets;
  if (from_start && std::any_of(order.begin(), order.end(), [&](int32_t v) { return simultaneous_member(model, v); }))
    sets = simultaneous_sets(model);
  std::vector<int32_t> reached;
  auto solve_sets_completed_by = [&](int32_t v) {
    reached.push_back(v);
    for (const std::vector<int32_t>& set : sets) {
      if (std::find(set.begin(), set.end(), v) == set.end()) continue;
      if (!std::all_of(set.begin(), set.end(), [&](int32_t m) {
            return std::find(reached.begin(), reached.end(), m) != reached.end();
          }))
        continue;
      init_phase = false;
      std::vector<uint32_t> cells;
      for (int32_t m : set) {
        const uint32_t first = var_record(model, m)[VR_SLOT];
        for (uint32_t i = 0; i < variable_element_count(model, m); ++i) cells.push_back(first + i);
      }
      std::vector<float> before(cells.size());
      for (int round = 0; round < SIMULTANEOUS_ROUNDS; ++round) {
        for (size_t i = 0; i < cells.size(); ++i) before[i] = pool.value_cell(cells[i]);
        for (int32_t m : set)
          for (const equation_code& code : generated_equations())
            if (code.variable == m && code.block) interpret_code_block(code.block);
        bool settled = true;
        for (size_t i = 0; i < cells.size() && settled; ++i) {
          const double change = std::fabs(double(pool.value_cell(cells[i])) - double(before[i]));
          settled = !(change > SETTLE_TOLERANCE && change > SETTLE_TOLERANCE * std::fabs(double(before[i])));
        }
        if (settled) break;
      }
      init_phase = true;
    }
  };
  bool computed = false;
  for (int32_t v : order) {
    const bool member = from_start && simultaneous_member(model, v);
    for (const equation_code& code : generated_equations()) {
      if (code.variable != v) continue;
      uint32_t block = from_start && code.two_part ? code.init_block : code.block;
      if (!block) continue;
      interpret_code_block(block);
      // What is not a level shows its first step's value at the start (an
      // accumulation has taken its first flow), as the run's table does; a
      // member of a simultaneous set its settled value (below).
      if (block != code.block && code.root != NC_LEVEL_ROOT && code.block && !member) {
        init_phase = false;
        interpret_code_block(code.block);
        init_phase = true;
      }
      computed = computed || v == variable;
    }
    if (member) solve_sets_completed_by(v);
    if (v == clock[0] || v == clock[1]) set_clock();
  }
  // A drawn value stands as drawn in a run or a game.
  if (!computed || (drew && !draws_allowed)) return false;
  const uint32_t first = var_record(model, variable)[VR_SLOT];
  const uint32_t count = variable_element_count(model, variable);
  for (uint32_t i = 0; i < count && size_t(first) + i < values.size(); ++i)
    values[first + i] = pool.value_cell(first + i);
  return true;
}
