#pragma once
// The code verifier. The interpreters run code without any checks of their
// own, so every block is verified once, against the arena of its run, before
// it may run: every opcode is known and allowed where it stands, every
// operand and every address an instruction can form stays inside the arena
// (target cells inside the writable cells), jumps go forward to instruction
// starts of the same body, stack cells hold what their consumers expect, and
// no body needs more than 99 stack cells. A refused block is reported (stack
// depth: message 752; anything else is an internal fault at level 10).
#include <algorithm>
#include <cstdint>
#include <vector>
#include <utility>

#include "engine/equations/run_arena.h"

constexpr int MSG_STACK_TOO_DEEP = 752;

// The starts of the blocks verified for a run, in order. Code generation
// verifies blocks in the order it lays them out, so adding one is nearly
// always an append (a tree node per block cost more than its check).
class verified_blocks {
 public:
  void insert(uint32_t block) {
    if (starts_.empty() || starts_.back() < block) {
      starts_.push_back(block);
      return;
    }
    auto at = std::lower_bound(starts_.begin(), starts_.end(), block);
    if (*at != block) starts_.insert(at, block);
  }
  bool contains(uint32_t block) const { return std::binary_search(starts_.begin(), starts_.end(), block); }
  // The starts in order, and the same handed back (a record of code
  // verified before; the caller keeps them sorted).
  const std::vector<uint32_t>& starts() const { return starts_; }
  void assign(std::vector<uint32_t> starts) { starts_ = std::move(starts); }

 private:
  std::vector<uint32_t> starts_;
};

struct code_check {
  const run_arena* arena = &interp_arena;
  // Blocks already verified for this run; loop entries, simultaneous lists
  // and current-loop records may only name these, so verify the blocks they
  // name first.
  verified_blocks verified;
  // The deepest stack the last verified block (or any of its vector bodies)
  // reaches.
  int max_depth = 0;
};

// Counts verifications; whatever is derived from verified code is derived
// again when it changed.
extern uint64_t verified_code_generation;

// Verifies the code_block at arena offset `block`; true when it may run.
// A sound block is added to check.verified.
bool verify_code_block(code_check& check, uint32_t block);

// For code made by copying a verified block and changing only operands
// (codegen_shapes.cpp). Whether the verifier takes the block at `block` by
// its usual check (a header, then values, loads and targets up to the 0
// word, a value and a target left), which reads no operand but a load's
// address (inside the arena) and a target's (inside the writable cells),
// and the greatest depth it reaches.
bool usual_code_block(const run_arena& arena, uint32_t block, int* max_depth);
// What the usual check reads in each word of such a block.
enum usual_operand : uint8_t {
  USUAL_NOT,     // no operand: a header word, an opcode or the end
  USUAL_VALUE,   // an operand it does not read (a constant's bits)
  USUAL_LOAD,    // a load's address
  USUAL_TARGET,  // a target's address
};
// The block's words as the usual check reads them, one entry a word from
// `block` to its end word; false (nothing set) when it does not take the
// block.
bool usual_block_operands(const run_arena& arena, uint32_t block, std::vector<usual_operand>& out);
// Files a block as verify_code_block files a sound one, without checking
// it: for a copy of a usual block whose every load and target address was
// found inside the writable cells, which the usual check would take alike.
// Inline: a large model's copies file one or two blocks each.
inline void take_verified_block(code_check& check, uint32_t block, int max_depth) {
  ++verified_code_generation;
  check.max_depth = max_depth;
  check.verified.insert(block);
}
