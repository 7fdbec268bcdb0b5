#pragma once
// Element loops as vectors: a block over the elements of subscripted
// variables whose instructions are all element-wise (loads, constants,
// arithmetic and the pure built-ins, element offsets from the block's own
// loop counters, exception masks) runs each instruction across a strip of
// elements at a time instead of entering the interpreter once per element.
// Every element sees the same float operations in the same order as in the
// block interpreter; a block that reads any cell it writes keeps the
// per-element path, so no element can see another's new value early.
#include <cstdint>
#include <memory>

#include "engine/equations/run_arena.h"

struct strip_block;
struct strip_block_deleter {
  void operator()(strip_block* b) const;
};
using strip_block_ptr = std::unique_ptr<strip_block, strip_block_deleter>;

// The strip form of the code_block at `block` (verified code), or null when
// the block is not element-wise. The element addresses are computed here,
// from the arena's element maps and masks as they are now.
strip_block_ptr prepare_strip_block(const run_arena& ar, uint32_t block);

// Runs every element of the block and stores its value; a non-finite value
// is reported as the block interpreter reports it, the elements before it
// stored and those after it not.
void run_strip_block(const strip_block& b);
