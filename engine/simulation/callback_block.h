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
void* trevik_alloc_simmem(void* first, void* second, int32_t size);
// Appends the variables to the vector-argument table: the index of the last
// entry added, -1 when none was (0 while a series of runs is under way).
int32_t add_vecarg_info(const int32_t* variables, int32_t count);
// Reports the text at the level; the reporter's answer.
int32_t trevik_error_message(int32_t level, const char* text);
}

// The request of slot 27 or 71 is `outside_step_end` (run_arena.h): the
// segment runners and the external-function instruction end the step when
// the outside call has returned.
