#pragma once
// The block that outside code taking part in a run (compiled-model
// libraries, the external function library) gets from the engine: 94
// pointer-sized slots between two marker words. Slots 1-20 hold the
// addresses of the run's live variables (so they always show the current
// run); slots 21-92 hold the engine functions such code may call, in a fixed
// order; a slot whose function the engine does not offer is 0.
//
// Slots 27 and 71 ask for the current step to end. They only record the
// request: the engine ends the step once the library's call has returned to
// it, so no exception ever crosses an outside library's frames.
#include <cstdint>

constexpr int GV_SLOTS = 94;
constexpr intptr_t GV_FIRST_MARKER = 0x47564231;  // "1BVG"
constexpr intptr_t GV_LAST_MARKER = 0x47564245;   // "EBVG"

// The block, filled on first use.
intptr_t* callback_block();
// Fills the slots whose functions forward to the engine's built-ins over
// whole variables, data queries, stateful built-ins and the interface's
// lists (callback_slots.cpp).
void fill_callback_slots(intptr_t* block);
// A library above the core (the DDE client of the shared library) offers
// the function of a slot; it replaces the stand-in that answers failure.
void callback_block_offer(int slot, intptr_t function);
// Brings the words that point into the current run (the lookup points, the
// text slots) up to date; called as a run starts and ends.
void refresh_callback_run_words();

// A whole subscripted variable handed to a vector slot (23, 24, 26, 28, 38,
// 45-47, 62, 66-70): the first element used, the variable's first element
// (null: the first used), its element count and the sizes of its dimensions,
// outermost first.
struct gv_vector {
  float* first;
  float* base;
  int32_t element_count;
  int32_t dimensions;
  int32_t sizes[8];
};

// The descriptors `trevik_alloc_simmem` fills, pointer-sized where they hold
// addresses. The first kind: an output of `length` floats and `count` arrays
// of `length` floats; the second: `count` arrays of `length` floats.
struct gv_output_descriptor {
  intptr_t reserved;
  float* output;
  float** arrays;
  int32_t count;
  int32_t length;
};
struct gv_array_descriptor {
  intptr_t reserved;
  float** arrays;
  int32_t length;
  int32_t count;
};

// Vector-argument table entry.
struct vecarg_entry {
  int32_t variable;
  float* first_value;
  const void* subscripts;
  const char* name;
};

extern "C" {
// Memory of the run's pool for `size` bytes (null for 0); the descriptors'
// arrays, when given, get blocks of their own.
void* trevik_alloc_simmem(gv_output_descriptor* first, gv_array_descriptor* second, int32_t size);
// Appends the variables to the vector-argument table: the index of the last
// entry added, -1 when none was (0 while a series of runs is under way).
int32_t add_vecarg_info(const int32_t* variables, int32_t count);
// Reports the text at the level; the reporter's answer.
int32_t trevik_error_message(int32_t level, const char* text);
}

// Empties the vector-argument table when a run ends: its entries point into
// that run's values, and the next run's library adds its own again.
void clear_vecarg_table();

// The request of slot 27 or 71 is `outside_step_end` (run_arena.h): the
// segment runners and the external-function instruction end the step when
// the outside call has returned.
