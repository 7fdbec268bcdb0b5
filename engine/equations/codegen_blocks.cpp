// generate_variable_code: the code blocks of one variable's equations, each
// headed by its loops, addressed to its target cells, verified and filed.
#include <cstring>

#include "engine/equations/codegen_internal.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/equations/subscript_check.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_loops.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

void refuse_equation(int message) {
  if (!cg.refused) report_numbered(LEVEL_ERROR, message, var_name(cg.model, cg.variable));
  cg.refused = true;
}

namespace {

struct equation_parts {
  uint16_t root = 0;
  const expr_node* left = nullptr;
  const expr_node* right = nullptr;
};

bool gets_code(uint16_t root) {
  switch (root) {
    case NC_LEVEL_ROOT: case NC_ASSIGN_ONCE_ROOT: case NC_TIME_BASE_ROOT: case NC_AUXILIARY_ROOT:
    case NC_INITIAL_ROOT: case NC_AUXILIARY_ROOT_65: case NC_GAME_ROOT: case NC_REINITIAL_ROOT:
    case NC_SAMPLED_LEVEL_ROOT:
    case NC_CONSTRAINT_ROOT:  // only generated for runs that test constraints
      return true;
    default:
      return false;
  }
}

const expr_node* strip_except(const expr_node* left) {
  return left && node_code(left) == NC_EXCEPT ? first_operand(left) : left;
}

// Header (loops and limits), the left side's element offset and the
// exception masks.
void generate_block_header(const equation_parts& eq) {
  subscript_loop_set& loops = subscript_loop_sets[LOOP_SET_LEFT_SIDE];
  // A left side without subscripts or exceptions (most are; a view's left
  // side lies inside its record) has no loops, no offset and no mask.
  if (eq.left && node_code(eq.left) == NC_REFERENCE) {
    loops = {};
    emit(0);
    return;
  }
  int32_t symbols[MAX_DIMENSIONS] = {};
  int32_t count = collect_subscripts(cg.model, cg.span, eq.left, symbols, nullptr, false);
  if (count < 0) {
    count = 0;
    cg.refused = true;
  }
  loops = {};
  loops.count = count;
  for (int32_t i = 0; i < count; ++i) loops.loops[i] = subscript_loop{symbols[i], 0};
  int32_t filled = 0;
  if (eq.root == NC_AUXILIARY_ROOT_65 && eq.right && node_code(eq.right) >= NODE_FIRST_OPERAND_CODE &&
      model_valid_index(cg.model, node_symbol(eq.right)))
    filled = static_cast<int32_t>(var_record(cg.model, node_symbol(eq.right))[VR_WORD_11]);
  emit(static_cast<uint32_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t limit = is_subscript_range(cg.model, symbols[i]) ? range_element_count(cg.model, symbols[i]) : 1;
    emit(static_cast<uint32_t>(i >= count - filled || limit < 1 ? 1 : limit));
  }
  i_subout(eq.left);
  if (eq.left && node_code(eq.left) == NC_EXCEPT)
    for (uint32_t mask : equation_except_masks(cg.model, cg.span, eq.left, variable_descriptor(cg.model, cg.variable))) {
      emit(OP_EXCEPT);
      emit(except_mask(mask));
    }
}

// Whether a node of the equation's record is a vector function's call: a
// record without one (most are) gives the pre-pass nothing to make, and a
// look along its nodes costs less than the pre-pass's walk of the tree.
bool record_has_vector_call(const expr_span& span) {
  if (!span.record || span.size_bytes < EXPR_HEADER_BYTES) return true;
  const expr_node* node = span.record + EXPR_HEADER_WORDS;
  const size_t nodes = (span.size_bytes - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  // Four nodes a test, their codes compared as lanes (a node's code is the
  // low half of its first word, lanes 0 and 4 of its two nodes' eight):
  // most records have no vector call and are read to the end.
  typedef uint16_t lanes __attribute__((vector_size(16)));
  constexpr lanes codes = {0xffff, 0, 0, 0, 0xffff, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= nodes; i += 4) {
    lanes a, b;
    std::memcpy(&a, node + i * EXPR_NODE_WORDS, sizeof a);
    std::memcpy(&b, node + (i + 2) * EXPR_NODE_WORDS, sizeof b);
    constexpr uint16_t one = NC_VECTOR_CALL, other = NC_VECTOR_CALL_162;
    const lanes hit = lanes((a == one) | (a == other) | (b == one) | (b == other)) & codes;
    uint64_t half[2];
    std::memcpy(half, &hit, sizeof half);
    if (half[0] | half[1]) return true;
  }
  for (; i < nodes; ++i) {
    const uint16_t code = node_code(node + i * EXPR_NODE_WORDS);
    if (code == NC_VECTOR_CALL || code == NC_VECTOR_CALL_162) return true;
  }
  return false;
}

// Whether the record of the equation being generated holds a vector call:
// looked for once for both of its blocks.
bool equation_has_vector_call = true;

void vector_pre_pass(const expr_node* expression) {
  cg.vector_count = 0;
  if (!equation_has_vector_call) return;
  int saved = cg.na_mode;
  if (cg.na_mode == 1) cg.na_mode = 2;
  generate_vector_blocks(expression);
  cg.na_mode = saved;
  cg.vector_count = 0;
}

// The block starts at the end of the pool's words.
void open_block() {
  cg.block_start = cg.pool->words.size();
  cg.block_open = true;
}

// Ends the block emitted into the arena and verifies it there; 0 when the
// equation was refused (its words leave the arena) or the code is not sound
// (they stay, as a refused block's always did).
uint32_t file_block() {
  emit(OP_END);
  cg.block_open = false;
  code_pool& pool = *cg.pool;
  if (cg.refused) {
    pool.words.resize(cg.block_start);
    return 0;
  }
  const uint32_t at = static_cast<uint32_t>(cg.block_start);
  pool.view();
  if (!verify_code_block(pool.check, at)) {
    report_numbered(LEVEL_ERROR, MSG_CODE_REFUSED, var_name(cg.model, cg.variable));
    return 0;
  }
  return at;
}

uint32_t dynamic_block(const equation_parts& eq) {
  open_block();
  generate_block_header(eq);
  uint16_t right = eq.right ? node_code(eq.right) : 0;
  bool na = cg.na_mode != 0;
  if (eq.root == NC_CONSTRAINT_ROOT) {
    // The block tests the implication; it has no cell of its own.
    emit(OP_CONSTRAINT);
    emit(static_cast<uint32_t>(cg.variable));
  } else if (eq.root == NC_LEVEL_ROOT) {
    emit(na ? OP_TARGET_NA : OP_TARGET);
    emit_own_rate_cell();
  } else {
    emit(na ? OP_TARGET_NA : OP_TARGET);
    emit_own_value_cell();
  }
  const expr_node* expression = eq.right;
  if ((eq.root == NC_LEVEL_ROOT && right != NC_CALL_159) || right == NC_SIMULTANEOUS || right == NC_ACTIVE_INITIAL ||
      right == NC_SAMPLE_IF_TRUE)
    expression = first_operand(eq.right);
  vector_pre_pass(expression);
  if (eq.root == NC_AUXILIARY_ROOT_65) {
    // The target's descriptor is the first argument of the function that
    // fills it.
    cg.ref_mode = REF_VECTOR;
    generate_reference(strip_except(eq.left));
    cg.ref_mode = REF_VALUE;
  }
  i_expout(expression);
  if (cg.na_mode) emit(OP_NA_IF_NONE);
  if (game_state != 0 && eq.root == NC_GAME_ROOT) emit(OP_GAME_HOLD);
  if (eq.root == NC_SAMPLED_LEVEL_ROOT) emit(OP_KEEP_IF);
  if (eq.root == NC_CONSTRAINT_ROOT) {
    emit(OP_CONSTRAINT_CHECK);
    return file_block();
  }
  if (eq.root == NC_LEVEL_ROOT && right != NC_INTEG && right != NC_SINTEG) emit_own_rate_cell();
  if (eq.root == NC_AUXILIARY_ROOT && right == NC_CALL_160) emit_own_value_cell();
  if (flexitune_state != 0 && eq.root != NC_LEVEL_ROOT) emit(OP_FLEX_HOLD);
  return file_block();
}

// The state instruction that starts a delay's record: kind, state index and
// the value cell follow it.
void state_start(uint32_t op, uint32_t kind) {
  spoil_shape();
  emit(op);
  emit(kind);
  emit(static_cast<uint32_t>(next_state_index));
  cg.state_used = true;
}

uint32_t initial_block(const equation_parts& eq) {
  init_phase = true;
  int saved_na = cg.na_mode;
  cg.na_mode = 0;
  open_block();
  generate_block_header(eq);
  emit(OP_TARGET);
  emit_own_value_cell();
  uint16_t right = node_code(eq.right);
  bool stateful_call = right == NC_CALL_160 || (right == NC_CALL_159 && eq.root == NC_LEVEL_ROOT);
  vector_pre_pass(stateful_call ? eq.right : second_operand(eq.right));
  if (right == NC_CALL_160 || (eq.root == NC_LEVEL_ROOT && right != NC_INTEG)) {
    std::vector<const expr_node*> items = list_items(second_operand(eq.right));
    auto item = [&](size_t i) {
      if (i < items.size())
        i_expout(items[i]);
      else
        emit_const(0.0f);
    };
    switch (right) {
      case NC_DELAY_MATERIAL:
        emit_const(1.0f);
        item(0);
        item(1);
        state_start(OP_STATE_INIT, 2);
        break;
      case NC_DELAY_INFORMATION:
        emit_const(1.0f);
        item(0);
        emit_const(0.0f);
        state_start(OP_STATE_INIT, 1);
        break;
      case NC_SINTEG:
        for (size_t i = 0; i < 6; ++i) item(i);
        state_start(OP_STATE_INIT6, 4);
        break;
      case NC_CALL_159:
      case NC_CALL_160:
        i_expout(eq.right);
        break;
      default:
        item(0);
        item(1);
        emit_const(0.0f);
        state_start(OP_STATE_INIT, 0);
        break;
    }
    emit_own_value_cell();
  } else {
    i_expout(second_operand(eq.right));
  }
  if (flexitune_state != 0) emit(OP_FLEX_HOLD);
  uint32_t block = file_block();
  init_phase = false;
  cg.na_mode = saved_na;
  return block;
}

// Generates the equation `view` (whose parts are `eq`) by the walk and
// files its code, which has its variable, record and root set already.
[[gnu::noinline]] void walk_equation(model_db model, const equation_view& view, const equation_parts& eq,
                                     equation_code code) {
  uint32_t errors_before = error_count();
  cg.refused = false;
  cg.ref_mode = REF_VALUE;
  cg.fallback_call = nullptr;
  cg.na_mode = eq.root == NC_ASSIGN_ONCE_ROOT ? 1 : 0;
  equation_has_vector_call = record_has_vector_call(cg.span);

  code.block = dynamic_block(eq);
  uint16_t right = node_code(eq.right);
  code.two_part = eq.root == NC_LEVEL_ROOT || right == NC_ACTIVE_INITIAL || right == NC_SIMULTANEOUS ||
                  right == NC_SAMPLE_IF_TRUE || right == NC_CALL_160;
  if (code.two_part) {
    bool dynamic_refused = cg.refused;
    code.init_block = initial_block(eq);
    // One half of a pair never runs without the other.
    if (dynamic_refused || cg.refused || !code.block || !code.init_block) code.block = code.init_block = 0;
  }
  cg.na_mode = 0;
  cg.filed.push_back(code);
  code_shape_generated(code, error_count() == errors_before && !cg.refused);
  if (error_count() > errors_before) log_equation(model, view.record);
}

// Generates the equations `views` of `variable` (its look-up's) and files
// their code; `words` are the model's. Whether the walk generated one (the
// subscript loops are cleared after it; a copy of a shape's words leaves
// them as they were). Inline: the generator's loop makes most equations
// of a large model here, as copies of their shape's words.
[[gnu::always_inline]] inline bool generate_equations(model_db model, int32_t variable, const equation_list& views,
                                                      const uint32_t* words) {
  cg.state_used = false;
  ordering_take_views(variable, views);
  // Nothing in an equation's generation adds to the model's block, so the
  // words found for the variable stay put for all of its equations.
  cg.words = words;
  bool walked = false;
  for (const equation_view& view : views) {
    cg.span = view.span;
    cg.variable = variable;
    equation_parts eq{view.code, view.left, view.right};
    const expr_node* root = view.root;
    if (view.code == NC_TEST_INPUT_ROOT) [[unlikely]] {
      // The equation that stands behind a test input's name.
      const expr_node* named = first_operand(root);
      root = second_operand(root);
      if (!root || !named) continue;
      cg.variable = node_symbol(strip_except(named));
      eq = {node_code(root), first_operand(root), second_operand(root)};
    }
    if (!gets_code(eq.root) || !eq.left || !eq.right) continue;
    equation_code code;
    code.variable = cg.variable;
    code.record = view.record;
    code.root = eq.root;
    // An equation of a shape met before, made from its words.
    if (view.code != NC_TEST_INPUT_ROOT && code_from_shape(view, code)) [[likely]] {
      cg.filed.push_back(code);
      continue;
    }
    walked = true;
    walk_equation(model, view, eq, code);
  }
  if (cg.state_used) next_state_index += static_cast<int32_t>(variable_element_count(model, variable));
  return walked;
}

void clear_subscript_loops() {
  subscript_loop_sets[LOOP_SET_LEFT_SIDE] = {};
  subscript_loop_sets[LOOP_SET_SUMMATION] = {};
}

}  // namespace

void generate_variable_code(model_db model, int32_t variable) {
  if (cg.model != model || !cg.pool) {
    report_message(LEVEL_INTERNAL, "Code generation was not started for this model");
    return;
  }
  generate_equations(model, variable,
                     cg.kept_views ? kept_equations(*cg.kept_views, model, variable) : variable_equations(model, variable),
                     hblock_words(model));
  clear_subscript_loops();
}

void generate_code_of_kinds(model_db model, uint32_t kinds) {
  // The list's walk of for_each_variable, each record's kind read where
  // its record check found it. Most variables of a large model get code,
  // one equation each: the records filed take room for them at once, and
  // the pool for a block or two each of the usual size (some 20 words a
  // variable of the list; each growth of the pool on the way copied every
  // word it held).
  const std::vector<int32_t> list = variable_list_copy(model);
  cg.filed.reserve(cg.filed.size() + list.size());
  if (cg.pool) cg.pool->words.reserve(cg.pool->words.size() + 20 * list.size());
  const uint32_t* w = hblock_words(model);
  // kept_equations' look-up, with what is the same for every variable
  // found once: code generation changes no store (the equations' store
  // stays where it is and its generation stays), so a chain stands when
  // its variable, head and generation are the ones found here.
  const kept_view_table* kept = cg.model == model && cg.pool ? cg.kept_views : nullptr;
  if (kept && (kept->depth <= 0 || kept->model != model)) kept = nullptr;
  const uint32_t generation = expr_store_generation();
  const uint32_t* store = w ? hblock_words(w[MDB_EQUATIONS]) : nullptr;
  // The subscript loops are cleared after each variable, as
  // generate_variable_code clears them: after one the walk generated, the
  // rest finding them clear already.
  bool loops_clear = false;
  start_shape_run();
  for (int32_t v : list) {
    if (!w || !model_record_within(w[HBLOCK_USED_WORD], static_cast<uint32_t>(v))) continue;
    // The ordering's hand-over takes the list's records from this walk.
    ordering_note_record(w, v);
    const uint32_t* record = w + static_cast<uint32_t>(v);
    const uint8_t kind = record_kind(record);
    if (record[VR_NAME] == 0 || kind >= 32 || !(kinds >> kind & 1u)) continue;
    const uint32_t at = static_cast<uint32_t>(v) / VAR_RECORD_WORDS;
    const equation_chain* chain = kept && at < kept->count ? &kept->chains[at] : nullptr;
    if (chain && kept_chain_stands_at(*chain, v, record[VR_EQUATION], generation, store)) [[likely]] {
      const bool walked = generate_equations(model, v, equation_list(chain->views, chain->count), w);
      if (walked || !loops_clear) {
        clear_subscript_loops();
        loops_clear = true;
      }
      // A variable's generation adds nothing to the model's block, but the
      // words are found again after the walk, as for_each_variable finds
      // them after each visit (a copy of a shape's words reads no more
      // than the model's records).
      if (walked) w = hblock_words(model);
    } else {
      generate_variable_code(model, v);
      loops_clear = true;
      w = hblock_words(model);
    }
  }
  end_shape_run();
}
