#pragma once
// The run store: the in-memory record of what changed at each saving time of
// the run being made, from which the run file is written when the run ends and
// from which the output reads the values saved so far while the run goes on.
//
// One store_node per saving time, in time order. A change map of one byte per
// saved slot (slots whose save class is saved, in slot order) is shared by
// eight consecutive saving times, the k-th of which uses mask 1 << k; a set
// bit means the slot's value differs from its value at the previous saving
// time, and the changed values follow in slot order. Records never move, so
// the list can be read while the run continues.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct mem_pool;

struct store_node {
  store_node* next;
  int32_t mask;         // 1, 2, 4 ... 128
  uint8_t* change_map;  // one byte per saved slot, shared by eight nodes
  float* values;        // the changed values, in slot order (at least one)
  int32_t value_count;
};

struct run_store_t {
  store_node* head = nullptr;
  store_node* tail = nullptr;
  int32_t saved_slot_count = 0;  // S, counted when the store is created
  int32_t saved_time_count = 0;
  // Everything below lives in the store's own pool, freed with it.
  mem_pool* pool = nullptr;
  int32_t slot_count = 0;         // N, the slot count when the store was created
  int32_t* saved_slots = nullptr;  // the S saved slots, in slot order
  int32_t* position_of = nullptr;  // per slot: its position among the saved slots, -1 none
  float* last_saved = nullptr;     // the values at the previous saving time (unset before the first)
  // Changes with every saving time recorded and every new store: what was
  // read from the store at one version holds while it stays.
  uint64_t version = 0;
};

// The store of the current run; null when there is none.
extern run_store_t* current_run_store;

// Whether the store keeps a slot of this save class (data, initial and
// constant classes are not saved over time).
bool store_saves_class(uint8_t save_class);

// Records the live values (sim_values, sim_save_class) as the next saving
// time, creating the store at the first save. 0 done; -1 the store could not
// grow (it is dropped and message 1063 reported at level 8, which returns to
// an armed recovery point).
int run_store_record();
// Destroys the store without a message.
void free_run_store();
// Destroys the store but keeps the memory its values filled for the next
// store (a Flexitune re-run of the same run); free_run_store lets it go.
void recycle_run_store();
// Keeps an eighth more room than the store's values fill now for the next
// store made in its memory (a Flexitune re-run, whose values may change more
// often than this run's): made and touched now, not in the middle of it.
void keep_store_values_ahead();
// Destroys the store and reports message 1063 at level 8.
void abandon_run_store();
// A store kept past its run by whoever reads it then (the run held in
// memory in place of its file, whose table reads the saving times' records
// as they lie). Where run_store_wanted says so of the current store,
// free_run_store and recycle_run_store hand it to run_store_kept, with the
// blocks its values fill, instead of destroying it; the next store starts
// on blocks of its own. Both filled by the keeper; free_kept_run_store
// destroys a store handed over.
extern bool (*run_store_wanted)(const run_store_t* store);
extern void (*run_store_kept)(run_store_t* store);
void free_kept_run_store(run_store_t* store);

// The values of every saved position at each saving time in turn, from a
// store's records: a saving time whose record holds every position is read
// where it lies, another is the time before with its changes.
class store_rows {
 public:
  explicit store_rows(const run_store_t* store);
  // The next saving time's values, one per saved position; null past the
  // last. Valid until the call after the next: a time made from its
  // changes is made in a room the time before does not lie in.
  const float* next();

 private:
  const store_node* node_;
  size_t count_;
  const float* row_ = nullptr;
  std::unique_ptr<float[]> rooms_[2];  // made at the first times read with changes
};
// The most positions store_rows takes at once where the processor allows:
// 16 (AVX-512), 8 (AVX2) or 1 (tests compare them).
extern int store_rows_lanes;
// The values of a slot saved so far during the current run (without a
// destination: the number of saving times).
int read_live_run_series(int32_t slot, float* destination, int32_t capacity, int query);

// The series of a saved position of a store, one value per saving time: a
// time at which the slot did not change repeats the previous value, and the
// first saving time reads 0 when the slot was 0 there (the store records
// changes against zero). Writes at most `capacity` values; the count written.
int32_t store_position_series(const run_store_t* store, int32_t position, float* destination, int32_t capacity);
