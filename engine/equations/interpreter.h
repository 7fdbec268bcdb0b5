#pragma once
// The interpreters of instruction code and the runners of the code segments.
// Code must have passed verify_code_block (code_verify.h) against the current
// run arena: the interpreters themselves check nothing.
#include <cstdint>

#include "engine/equations/run_arena.h"

// Runs the code_block at arena offset `block` once per element and stores each
// element's value in its target cell.
void interpret_code_block(uint32_t block);

// Runs the vector_block whose aggregation-kind word is at `at` with the
// enclosing block's loop counters; stores the result in its vector_results
// slot and returns the address of the block's terminating 0 word, or null
// when the block met an invalid opcode (the enclosing block then stops).
const uint32_t* interpret_vector_block(const uint32_t* at, int32_t* block_counters);

// Instruction SIMULTANEOUS: runs the null-terminated list of blocks at arena
// offset `list` until the settle cells change by no more than 0.001 (or 0.001
// times their value); after 100 rounds reports message 1054.
void iterate_simultaneous_blocks(uint32_t list);

void update_current_slot();

// Runs the blocks of a segment's list in order, through a derived form of
// their code that is rebuilt whenever the list or the verified code changed.
void run_segment_list(segment_kind kind);
// Off: every list runs block by block through interpret_code_block, which
// the derived form must equal bit for bit (tests compare the two).
extern bool fast_segment_runs;
// Off: the derived form's strips and the fixed-step methods' level updates
// go four elements an instruction even where the processor has AVX2, which
// takes them eight at a time (tests compare the two widths).
extern bool strip_wide_lanes;

// Segment runners: the bound compiled-model entry, else every block of the
// segment's list in order.
void exec_comp_rate();
void exec_comp_delay();
void exec_comp_tstep();
void exec_comp_aux();
void exec_comp_init();
void exec_comp_reinit();
void exec_init_time();
void exec_init_tstep();

// Re-runs the blocks of the current-loop list (for external solvers): 1 after
// running them, 0 when there is none, -1 when a fault abandoned them.
extern "C" int trevik_execute_curloop();

constexpr int MSG_SIMULTANEOUS_UNSETTLED = 1054;
