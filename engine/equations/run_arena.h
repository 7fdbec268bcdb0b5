#pragma once
// The run arena and the engine-wide state that instruction code reads and
// writes.
//
// One run keeps everything that code addresses in one array of 32-bit words:
// the value and rate cells, vector_results, the lookup records, the text slots
// and texts, the vector-argument descriptors, the element maps and exception
// masks, and the code itself. Code names all of it by word offsets into that
// array, so code words stay 32 bits on a 64-bit machine, the array may move
// while code is generated, and the verifier can bound every access. Offset 0
// is never used and means "none".
#include <cstdint>
#include <vector>
#include "engine/foundation/na_value.h"

#include "engine/equations/opcodes.h"

struct run_arena {
  uint32_t* words = nullptr;
  uint32_t size = 0;  // words
  // The cells that code may make its target (value_vector, rate_vector,
  // vector_results): [cells_begin, cells_end).
  uint32_t cells_begin = 0, cells_end = 0;
  uint32_t value_vector = 0;    // slot 0, Time
  uint32_t rate_vector = 0;
  uint32_t vector_results = 0;  // VECTOR_RESULT_SLOTS cells
  uint32_t constraint_cell = 0; // receives the truth of a constraint being tested
  // Cells that simultaneous equations must settle: [settle_begin, settle_end).
  uint32_t settle_begin = 0, settle_end = 0;
  uint32_t lookup_records = 0, lookup_count = 0;  // LOOKUP_RECORD_WORDS each
  uint32_t text_slots = 0, text_slot_count = 0;   // each word: offset of a text
  uint32_t descriptors = 0, descriptor_count = 0; // 4 words each
  uint32_t state_count = 0;                        // function_state records

  float* cells() const { return reinterpret_cast<float*>(words); }
  const char* text(uint32_t offset) const { return reinterpret_cast<const char*>(words + offset); }
};

// The arena of the current run; the interpreters read it on entry.
extern run_arena interp_arena;

// A stack cell that carries an arena offset (a lookup record, a text, a
// descriptor) holds the offset's bits, not a number.
inline uint32_t cell_offset(float cell) { return __builtin_bit_cast(uint32_t, cell); }

// A vector-argument descriptor: four words in the arena.
enum vector_descriptor_word : uint32_t { VD_CURRENT = 0, VD_FIRST_CELL = 1, VD_SUBSCRIPTS = 2, VD_VARIABLE = 3 };

// ---- shared machine state ----
extern uint32_t current_target;   // arena offset of the cell being computed, 0 none
extern int32_t current_element;   // the element offset that formed it
extern int32_t current_slot;
extern int32_t data_ref_count;
extern int32_t data_valid_count;
extern float data_fallback;
extern bool init_phase;
extern int32_t game_state;
extern int32_t flexitune_state;
extern bool fault_trap_armed;
extern bool rate_flag;
extern bool save_list_kept;        // the run keeps a save list
// Set by outside code (through the callback block) that asks for the current
// step to end; acted on once its call has returned to the engine.
extern bool outside_step_end;
extern uint32_t current_loop_list; // arena offset of the current-loop list, 0 none


// ---- services of other parts of the engine ----
// A service replaces `count` stack cells starting at `args` by its result;
// `operands` are the instruction's operand words. It reads lookup, text and
// descriptor cells as arena offsets.
using interp_service = float (*)(uint32_t opcode, const uint32_t* operands, float* args, int count);

struct interp_services_t {
  interp_service family[FAM_COUNT] = {};
  // Reports the save-list entries that needed the NA cell (initial values).
  void (*na_load_report)(uint32_t cell) = nullptr;
  // True when the cell is held by the Flexitune selection.
  bool (*flexitune_held)(uint32_t cell) = nullptr;
  // Sets the rates of held levels to 0 after the rate segment.
  void (*flexitune_hold_rates)() = nullptr;
  // Reports a non-finite result during a run and abandons it (throws).
  void (*fpe_handler)() = nullptr;
  // Checks a selection that found no element (count 0) or several.
  void (*external_function_check)(int action, int flags, int count) = nullptr;
};
extern interp_services_t interp_services;

// ---- segments ----
enum segment_kind : int {
  SEG_RATE,
  SEG_DELAY,
  SEG_TSTEP,
  SEG_AUX,
  SEG_INIT,
  SEG_REINIT,
  SEG_INIT_TIME,
  SEG_INIT_TSTEP,
  SEG_SETUP,  // the ":=" list, run by the derived-data computation
  SEG_COUNT
};
// Each list holds arena offsets of code blocks; an empty list is "none" (the
// delay list may be absent). Whoever changes a list calls
// segment_lists_changed(): the runners' derived forms of the lists are kept
// by that count instead of comparing whole lists at every run.
extern std::vector<uint32_t> segment_lists[SEG_COUNT];
extern uint64_t segment_lists_generation;
inline void segment_lists_changed() { ++segment_lists_generation; }
// Entries of a bound compiled-model library; all null when none is bound.
// A bound library's segment entry (its result is not read).
using compiled_entry = int32_t (*)();
extern compiled_entry compiled_entries[SEG_INIT_TSTEP + 1];
extern int (*compiled_execute_curloop)();

// Clears the shared state and services; the arena is left alone.
void reset_interp_state();
