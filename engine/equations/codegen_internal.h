#pragma once
// What the code generator's files share: the generation state, the emitting
// helpers and the routines of the recursive walk.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/equations/codegen.h"
#include "engine/foundation/expr.h"

// Reference modes: what a variable reference produces.
constexpr int REF_VALUE = 0, REF_VECTOR = 1, REF_ADDRESS = 3;

struct kept_view_table;
struct equation_view;

// A word of an equation's code that holds one of its cells or numbers, as
// the walk notes it for the equation's shape (codegen_shapes.cpp): where it
// is, the record's node it comes from (its number in the record) and what
// it holds.
enum code_shape_word : uint8_t {
  SHAPE_CELL,       // the value cell of the variable a reference node names
  SHAPE_BITS,       // a number node's bits
  SHAPE_OWN_VALUE,  // the value cell of the equation's variable
  SHAPE_OWN_RATE,   // its rate cell
};
struct code_shape_note {
  uint32_t at;
  uint32_t node;
  uint8_t kind;
};

struct codegen_state {
  model_db model = 0;
  code_pool* pool = nullptr;
  // The model's words, found again for each equation (nothing in an
  // equation's generation adds to the model's block, so they stay put).
  const uint32_t* words = nullptr;
  // The thread's table of kept equation views (thread_kept_views), found
  // once a generation: each variable's equations are read through it.
  const kept_view_table* kept_views = nullptr;
  std::vector<equation_code> filed;
  // The equation being generated.
  expr_span span{};
  int32_t variable = 0;
  // The block being emitted lies at the end of the pool's words from here
  // on (block_open); what else the pool takes while it is open goes before
  // it (append_in_block).
  size_t block_start = 0;
  bool block_open = false;
  int ref_mode = REF_VALUE;
  int na_mode = 0;
  const expr_node* vector_nodes[VECTOR_RESULT_SLOTS] = {};
  uint32_t vector_count = 0;
  const expr_node* fallback_call = nullptr;
  bool state_used = false;
  // Set when the equation holds a form that cannot run; its blocks are not filed.
  bool refused = false;
  bool marker_pending = false;
  // Set while the walk generates the first equation of a shape: the words
  // it puts there that hold the equation's cells and numbers are noted, and
  // anything the shape cannot repeat spoils it.
  std::vector<code_shape_note>* notes = nullptr;
  bool notes_spoiled = false;
};
extern codegen_state cg;

// Code goes straight to the end of the pool, where file_block verifies it.
inline void emit(uint32_t word) { cg.pool->words.push_back(word); }
inline void emit_float(float value) { emit(std::bit_cast<uint32_t>(value)); }
inline void emit_const(float value) {
  emit(OP_CONST);
  emit_float(value);
}
// A skip word to patch later: the number of words from behind it. Its
// place is counted from the block's start, which moves when the pool takes
// words before the block.
inline size_t emit_skip() {
  emit(0);
  return cg.pool->words.size() - 1 - cg.block_start;
}
inline void patch_skip(size_t at) {
  std::vector<uint32_t>& words = cg.pool->words;
  const size_t place = cg.block_start + at;
  words[place] = static_cast<uint32_t>(words.size() - place - 1);
}
// Words the pool takes while a block is emitted (texts, masks, a call's
// storage): they go before the block, which moves behind them, so the pool
// holds the same words in the same places as when each block was built
// aside and appended whole. Their offset.
uint32_t append_in_block(const uint32_t* data, size_t count);
uint32_t append_text_in_block(const char* text);

// The shape's note of the word just emitted (cg.notes set), from `node`
// (null for the equation's own cells).
void note_shape_word(const expr_node* node, uint8_t kind);
inline void note_word(const expr_node* node, code_shape_word kind) {
  if (cg.notes) note_shape_word(node, kind);
}
inline void spoil_shape() {
  if (cg.notes) cg.notes_spoiled = true;
}
// Before the walk generates an equation: true when its code was made from
// its shape's words instead (the blocks emitted, verified and set in
// `code`). Otherwise the walk generates it, and code_shape_generated is told
// its code after (`clean`: no message, nothing refused), which keeps it as
// its shape's words or checks them against it.
bool code_from_shape(const equation_view& view, equation_code& code);
void code_shape_generated(const equation_code& code, bool clean);
// The generator's loop's run of copies: between start_shape_run and
// end_shape_run the table's generation is known to stand.
void start_shape_run();
void end_shape_run();
// Forgets every shape: a generation starts without any.
void forget_code_shapes();

// The steps of the walk. `cg.span` is always the span of a view that
// variable_equations handed out, and every node the walk reaches is reached
// from that view's root: its record passed expr_check_record (view_of in
// compile_equations.cpp) or the load's file check with the same walk
// (expr_check_walk, whose marks let finish_views make the view) after the
// store last changed, so every link reached from the root lies inside the
// record and points forward. There the plain steps find exactly the nodes
// the bounds-checked ones would, and the bounds are not tested again at
// every step. Nor is a pass-through node stepped over before a step: every
// node the walk holds is a view's root or side, or came from a step, all of
// them past such nodes already.
inline const expr_node* step_to(const expr_node* node, int32_t offset) {
  return offset == 0 ? nullptr : skip_passthrough_nodes(node + int64_t{offset} * EXPR_NODE_WORDS);
}
inline const expr_node* first_operand(const expr_node* node) {
  return node ? step_to(node, node_child_offset(node)) : nullptr;
}
inline const expr_node* second_operand(const expr_node* node) {
  return node ? step_to(node, node_sibling_offset(node)) : nullptr;
}
// The items of a left-nested "," list, in order.
std::vector<const expr_node*> list_items(const expr_node* list);

// model_record_at for model words whose used count is `used`, in fewer
// steps (the generator's walk of the list and every reference of every
// copy of a shape ask it): a record starts MDB_FIRST_RECORD words into the
// block's first page, in steps of a record, and at each later page's
// start, and never crosses a page.
constexpr uint32_t FIRST_PAGE_PHASE = MDB_FIRST_RECORD % VAR_RECORD_WORDS;
constexpr uint32_t FIRST_PAGE_CROSSING = HBLOCK_PAGE_WORDS - VAR_RECORD_WORDS + FIRST_PAGE_PHASE;
static_assert(HBLOCK_PAGE_WORDS % VAR_RECORD_WORDS == 0 && FIRST_PAGE_PHASE != 0 &&
              (VAR_RECORD_WORDS & (VAR_RECORD_WORDS - 1)) == 0);
inline bool model_record_within(uint32_t used, uint32_t at) {
  return int32_t(at) >= int32_t(MDB_FIRST_RECORD) && uint64_t{at} + VAR_RECORD_WORDS <= used &&
         (at & (VAR_RECORD_WORDS - 1)) == (at < HBLOCK_PAGE_WORDS ? FIRST_PAGE_PHASE : 0) && at != FIRST_PAGE_CROSSING;
}

// Cells.
inline uint32_t value_cell_of(int32_t variable) { return cg.pool->arena.value_vector + cg.words[variable + VR_SLOT]; }
inline uint32_t rate_cell_of(int32_t variable) { return cg.pool->arena.rate_vector + cg.words[variable + VR_SLOT]; }
// The equation's own cells, noted for its shape.
inline void emit_own_value_cell() {
  emit(value_cell_of(cg.variable));
  note_word(nullptr, SHAPE_OWN_VALUE);
}
inline void emit_own_rate_cell() {
  emit(rate_cell_of(cg.variable));
  note_word(nullptr, SHAPE_OWN_RATE);
}
uint32_t element_map(int32_t range_slot);
uint32_t except_mask(uint32_t mask_descriptor);

// The walk.
void i_expout(const expr_node* node);
void subscript_offset_code(const expr_node* reference);
// The element-offset instructions of a reference: none for one without
// subscripts (most are), without a call.
inline void i_subout(const expr_node* reference) {
  if (reference && node_code(reference) == NC_REFERENCE) return;
  subscript_offset_code(reference);
}
void generate_reference(const expr_node* node);
// The usual reference, emitted inline: a name without subscripts, read as a
// value, of a variable whose kind has a value slot. False (nothing emitted)
// for every other, which generate_reference takes; it emits the same words
// for this one.
inline bool emit_plain_load(const expr_node* node) {
  if (node_code(node) != NC_REFERENCE || cg.ref_mode != REF_VALUE) return false;
  const int32_t symbol = node_symbol(node);
  if (!model_record_at(cg.words, symbol)) return false;
  const uint32_t* record = cg.words + symbol;
  const uint8_t kind = reinterpret_cast<const uint8_t*>(record)[VR_KIND_BYTE];
  constexpr uint32_t VALUE_KINDS = 1u << KIND_DATA | 1u << KIND_LEVEL | 1u << KIND_TIME_BASE | 1u << KIND_AUXILIARY |
                                   1u << KIND_INITIAL | 1u << KIND_CONSTANT | 1u << KIND_CONSTANT_EQ;
  if (kind >= 32 || !(VALUE_KINDS >> kind & 1u)) return false;
  const bool constant = kind == KIND_CONSTANT || kind == KIND_CONSTANT_EQ;
  emit(constant || cg.na_mode == 0 ? OP_LOAD : cg.na_mode == 1 ? OP_LOAD_NA : OP_VLOAD_NA);
  emit(cg.pool->arena.value_vector + record[VR_SLOT]);
  note_word(node, SHAPE_CELL);
  return true;
}
void generate_call(const expr_node* node);
void generate_arguments(const expr_node* node, const uint32_t* function);
void generate_and_or(const expr_node* node);
void generate_elmcount(const expr_node* node);
void generate_vector_blocks(const expr_node* node);
void i_chk_vfunct(const expr_node* node);
void collect_summation_ranges(const expr_node* node);

// Refuses the equation being generated with a numbered message naming its
// variable.
void refuse_equation(int message);
