#pragma once
// Stateful built-in functions: delays, queues, conveyors, smoothing cascades,
// releases, rate of return and discounting keep one record per element from
// one time step to the next.
//
// The stateful instructions create a record in the initial-value code and
// advance it in the dynamic code; the integration step then turns each record
// into the value of the slot it drives (apply_function_states). A record's
// queue holds (time, value) pairs, earliest first; what the three numbers and
// the queue mean depends on the function code (the creating opcode, or the
// kinds 0 to 4 of the level forms). See docs/equations.md, "Stateful functions".
#include <cstdint>
#include <vector>

#include "engine/equations/builtins.h"
#include "engine/equations/vector_argument.h"

struct state_entry {
  float time;
  float value;
};

struct function_state {
  float a = 0;  // first parameter: delay time, period, start time, ...
  float b = 0;  // second parameter or running quantity
  float c = 0;  // the current output, or the pending quantity
  uint32_t reserved = 0;
  int32_t slot = 0;       // value slot of the element the record drives
  int16_t code = 0;       // function code
  int16_t length = 0;     // queue entries in use
  int16_t capacity = 0;   // queue entries allocated (queue.size())
  int16_t started = 0;    // 0 until the first advance; -1 for a set-up release
  std::vector<state_entry> queue;
};

// The level kinds of the delay forms.
enum state_level_kind : int16_t {
  STATE_FIXED_DELAY = 0,       // DELAY FIXED: due after the delay fixed at set-up
  STATE_INFORMATION_DELAY = 1, // DELAY INFORMATION
  STATE_MATERIAL_DELAY = 2,    // DELAY MATERIAL
  STATE_CONSTRAINED = 4,       // SINTEG: limits, quantum and target band
};

// What the creating and advancing calls take besides numbers: lookup records
// (profiles) and vectors (release profiles and quantities).
struct state_pointers {
  lookup_record* lookup1 = nullptr;
  lookup_record* lookup2 = nullptr;
  const vector_arg* vector1 = nullptr;
  const vector_arg* vector2 = nullptr;
};

// ---- the state table of the run ----
// Entries: one per state index, as many as the run arena's state_count. The
// table is made at the first record creation of a run.
function_state* state_record(int32_t index);
int32_t state_table_size();
// Destroys every record and the table (the end of a run, the start of the
// next). The kept copy survives.
void reset_function_states();
// The record for `index`, created (capacity `needed`) or reused and cleared
// completely, its capacity kept unless it is below `needed`. Null when the
// index is outside the table or the capacity is refused (message 742).
function_state* make_state_record(int32_t index, int16_t code, int32_t slot, int32_t needed);
// Makes room for one more entry; with a position >= 0 also inserts an entry
// (time, 0) there. False when the queue may not grow (message 742; the run is
// abandoned through the fault handler when one is bound).
bool grow_state_queue(function_state* record, int32_t position, float time);
// True when a queue of `entries` may exist; otherwise reports 742 and, in a
// run, abandons it.
bool state_capacity_allowed(int64_t entries);

// ---- creation and advance ----
// Creates the record and returns the function's initial output.
double init_function_state(int code, int32_t index, int32_t slot, double a, double b, double c,
                           const state_pointers& pointers = {});
// The fixed-size record of a constrained level (SINTEG): A = q, B = r,
// C = s, queue entry 0 = (t, u) at length 0. Returns p.
double init_simple_function_state(int16_t code, int32_t index, int32_t slot, double p, double q, double r,
                                  double s, double t, double u);
// Advances the record and returns its result (0 for the queued codes). A
// missing record reports "SPL1144" and gives 0.
double update_function_state(int32_t index, double x, double a, double b, double c,
                             const state_pointers& pointers = {});

// Turns every record into the value of its slot, in index order, after the
// levels of a time step are integrated (sim_time is the new time).
void apply_function_states();

// The cell of a value slot in the run arena, or null outside the value vector.
float* state_slot_cell(int32_t slot);
// Set while a game continues or a run resumes from a kept state: the
// accumulating releases then advance once per time step.
extern bool state_resuming;

// ---- queries (opcodes 137 to 144) ----
// The record driving the value slot `slot`, the first in index order; null
// when none.
const function_state* state_record_for_slot(int32_t slot);
// A query on the batch queue (133) or conveyor (134) that drives `slot`.
double query_function_state(int32_t slot, double a, double b, int query);

// ---- keeping the states of a run that continues ----
// Copies the current records into the kept copy (a game interval ends).
void keep_function_states();
// Drops the kept copy.
void drop_kept_function_states();
// Whether a kept copy exists.
bool kept_function_states_present();
// The kept records as bytes, for the run file (little-endian): a count, then
// per state index a presence word and, when present, the record's 28-byte
// head followed by its entries in use.
std::vector<uint8_t> encode_kept_function_states();
// The run's own records in the same form (one per state index of the run),
// the kept copy left alone: a run file keeps the state it ended in.
std::vector<uint8_t> encode_function_states();
// Reads records written by encode_kept_function_states into the kept copy;
// false (the kept copy unchanged) when the bytes are damaged or the count is
// not `expected_count`.
bool decode_kept_function_states(const uint8_t* bytes, size_t size, int32_t expected_count);
// With a loaded run (>= 0), reads its stored records through the run-file
// reader hook into the kept copy first; then installs the kept copy into the
// state table. 1 when the run has no records to keep or on success, 0 on
// failure.
int load_function_states(int32_t run);
// Reads the stored function states of a loaded run (the bytes of
// encode_kept_function_states); set by the run files. False when none.
extern bool (*function_state_run_reader)(int32_t run, std::vector<uint8_t>* bytes);

// ---- the interpreter's services ----
float state_family_service(uint32_t opcode, const uint32_t* operands, float* args, int count);
float query_family_service(uint32_t opcode, const uint32_t* operands, float* args, int count);
// Binds FAM_STATE and FAM_QUERY.
void bind_state_family();

// Messages.
constexpr int MSG_QUEUE_TOO_LONG = 742;
constexpr int MSG_QUEUE_LONG = 743;
constexpr int MSG_PROFILE_AREA = 744;
constexpr int MSG_QUANTITIES_DO_NOT_FIT = 745;
constexpr int MSG_RELEASE_PROFILE_ZERO = 746;
constexpr int MSG_ORDER_REDUCED = 747;
constexpr int MSG_QUEUE_OVERDRAWN = 748;
// Queues longer than this stop the run.
constexpr int32_t STATE_QUEUE_LIMIT = 32000;
// Queues longer than this are reported once.
constexpr int32_t STATE_QUEUE_WARNING = 5000;
