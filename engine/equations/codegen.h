#pragma once
// Code generation: turns the expression trees of a variable's equations into
// code blocks of the stack machine (opcodes.h), inside one run arena.
//
// A generation starts with begin_code_generation, which lays out the arena of
// the coming run in a code_pool (value and rate cells, vector_results, lookup
// records, text slots, descriptors), builds the element maps of every
// subscript range, and resets the state count. generate_variable_code then
// files one equation_code record per equation that gets code. Every block is
// verified against the pool's arena as soon as it is emitted there; a block
// that fails, or an equation that cannot be computed, is refused with a
// numbered message and filed with block 0, so it never runs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/equations/code_verify.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/model_db.h"

// The arena of one run while its code is generated. Everything code names is
// an offset into `words`; the vector may grow (and move) while code is
// added, so `arena` is refreshed by view() before it is read.
struct code_pool {
  std::vector<uint32_t> words;
  run_arena arena;                   // the layout; words/size set by view()
  std::vector<uint32_t> range_maps;  // per range slot: offset of its element map (0 none)
  std::map<uint32_t, uint32_t> masks;  // mask descriptor -> offset of its byte mask
  uint32_t descriptors_used = 0;
  // Words of the layout before the element maps (start_code_layout).
  uint32_t prefix_words = 0;
  code_check check;

  // The arena as the verifier and the interpreters read it.
  run_arena& view();
  // Appends words (aligned to whole words); returns their offset.
  uint32_t append(const uint32_t* data, size_t count);
  uint32_t append_text(const char* text);
  float& value_cell(uint32_t slot) { return reinterpret_cast<float&>(words[arena.value_vector + slot]); }
  float& rate_cell(uint32_t slot) { return reinterpret_cast<float&>(words[arena.rate_vector + slot]); }
};

// Room for vector-argument descriptors in a pool.
constexpr uint32_t CODEGEN_DESCRIPTOR_CAPACITY = 256;

// The code of one equation. Two-part equations (levels, ACTIVE INITIAL,
// SIMULTANEOUS, SAMPLE IF TRUE, stateful calls) have an initial-value block
// besides the dynamic one.
struct equation_code {
  int32_t variable = 0;
  uint32_t record = 0;  // the expression record
  uint16_t root = 0;    // its root code
  uint32_t block = 0;   // arena offset of the dynamic block; 0 refused
  uint32_t init_block = 0;
  bool two_part = false;
};

// The rate cell of level slot s is rate_vector + s (cell 0 unused), so rate
// and value cells of a level share their slot number.
void begin_code_generation(model_db model, code_pool& pool);
// The first part of it: the arena laid out (up to the element maps) and the
// generation state reset, no element maps yet.
void start_code_layout(model_db model, code_pool& pool);
// Files `filed` as the records of a generation (code taken from a record of
// an earlier one).
void adopt_generated_equations(std::vector<equation_code> filed);
// The element maps of every range and mapping (called by
// begin_code_generation; again after ranges change).
void build_subscript_maps(model_db model);
// Generates every equation of the variable and files their code.
void generate_variable_code(model_db model, int32_t variable);
// The records filed since begin_code_generation, in generation order.
const std::vector<equation_code>& generated_equations();
// The state index that the next stateful equation or call receives.
extern int32_t next_state_index;

// A text of the block at `block` derived from the opcode table, one
// instruction per line: cells are shown by their place (V3 value slot 3, R1
// rate slot 1, VR0 vector result 0, M2 element map of range slot 2), floats
// with %g, skips as numbers; nested vector blocks as "VECTOR kind slot M
// counts" ... "END".
std::string code_block_text(const code_pool& pool, uint32_t block);

// Messages of generation.
constexpr int MSG_FALLBACK_NOT_CONSTANT = 738;
constexpr int MSG_VECTOR_WITHOUT_RANGE = 739;
constexpr int MSG_TOO_MANY_VECTOR_FUNCTIONS = 740;
constexpr int MSG_BAD_MAPPING_ENTRY = 741;
constexpr int MSG_TEST_CONDITION_REFUSED = 2710;
constexpr int MSG_TEST_MARKER_REFUSED = 2711;
constexpr int MSG_CODE_REFUSED = 2712;
constexpr int MSG_NO_VALUE = 471;

// Computes `variable`'s equations once over `values` (one float per value
// slot, slot 0 Time), outside any run: in a code pool of its own, so that
// the code of a run under way is not touched. Its elements' values are
// written back into `values`. An equation that keeps a state (a delay, a
// smooth) has none outside a run and is not computed. False when nothing
// was computed. With `from_start` the values are those a coming run starts
// from: a level takes its initial value, and the levels and auxiliaries the
// variable depends on are computed first as the run's start computes them.
bool compute_variable_now(model_db model, int32_t variable, std::vector<float>& values, bool from_start = false);
