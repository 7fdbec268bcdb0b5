// The run store: recording the values of each saving time as the changes
// since the previous one, and reading them back while the run goes on.
#include "engine/simulation/run_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/thread_kept.h"
#include "engine/simulation/run_file_internal.h"

namespace {

constexpr int MSG_STORE_FULL = 1063;

run_store_t the_store;
uint64_t store_versions = 0;

uint32_t store_chunk_bytes(int32_t slots) {
  return slots <= 10000 ? static_cast<uint32_t>(std::max(100 * slots, 4096)) : 1000000u;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Creates the store for the live slots; false when its pool cannot hold the
// tables (nothing is kept).
bool create_store() {
  int32_t n = sim_slot_count;
  mem_pool* pool = pool_create(store_chunk_bytes(n));
  if (!pool) return false;
  run_store_t s;
  s.pool = pool;
  s.slot_count = n;
  s.saved_slots = static_cast<int32_t*>(pool_alloc(pool, sizeof(int32_t) * std::max(n, 1), true));
  s.position_of = static_cast<int32_t*>(pool_alloc(pool, sizeof(int32_t) * std::max(n, 1), true));
  s.last_saved = static_cast<float*>(pool_alloc(pool, sizeof(float) * std::max(n, 1), true));
  if (!s.saved_slots || !s.position_of || !s.last_saved) {
    pool_destroy(pool);
    return false;
  }
  for (int32_t slot = 0; slot < n; ++slot) {
    s.position_of[slot] = -1;
    if (store_saves_class(sim_save_class[slot])) {
      s.position_of[slot] = s.saved_slot_count;
      s.saved_slots[s.saved_slot_count++] = slot;
    }
  }
  s.version = ++store_versions;
  the_store = s;
  current_run_store = &the_store;
  return true;
}

// The lowest bit of each byte of a word.
constexpr uint64_t LOW_BITS = 0x0101010101010101ull;

// How many of the first `position` bytes of a change map have the bit of
// `mask` set: eight bytes at a time, the bit of each moved to the byte's
// lowest place and the bytes summed by a multiplication.
int32_t changes_before(const uint8_t* map, int32_t position, uint8_t mask) {
  const int shift = std::countr_zero(mask);
  int32_t d = 0;
  int32_t q = 0;
  for (; q + 8 <= position; q += 8) {
    uint64_t word;
    std::memcpy(&word, map + q, sizeof word);
    d += int32_t((((word >> shift) & LOW_BITS) * LOW_BITS) >> 56);
  }
  for (; q < position; ++q) d += (map[q] & mask) != 0;
  return d;
}

int fail_store() {
  abandon_run_store();
  return -1;
}

}  // namespace

run_store_t* current_run_store = nullptr;

bool store_saves_class(uint8_t save_class) {
  switch (save_class) {
    case 5: case 6: case 12: case 22: case 23: case 24:
      return false;
    default:
      return true;
  }
}

int run_store_record() {
  if (!sim_values || !sim_save_class || sim_slot_count <= 0) return -1;
  if (current_run_store && current_run_store->slot_count != sim_slot_count) free_run_store();
  if (!current_run_store && !create_store()) return fail_store();
  run_store_t& s = *current_run_store;
  int32_t count = s.saved_slot_count;

  auto* node = static_cast<store_node*>(pool_alloc(s.pool, sizeof(store_node), true));
  if (!node) return fail_store();
  store_node* previous = s.tail;
  if (previous && previous->mask < 128) {
    node->mask = previous->mask * 2;
    node->change_map = previous->change_map;
  } else {
    node->mask = 1;
    node->change_map = static_cast<uint8_t*>(pool_alloc(s.pool, static_cast<size_t>(std::max(count, 1)), true));
    if (!node->change_map) return fail_store();
  }

  // Changed values are gathered first, then copied into a pool array of
  // exactly their number. The gathering room is kept between saves, so a
  // run saving at every step allocates nothing a step once it has grown.
  // The last saved values follow in the same walk: a value whose bits did
  // not change needs no copy.
  static thread_kept<std::vector<float>> kept_changed;
  std::vector<float>& changed = kept_changed.get();
  if (changed.size() < size_t(count) + 1) changed.resize(size_t(count) + 1);
  float* __restrict gathered = changed.data();
  int32_t changes = 0;
  auto mask = static_cast<uint8_t>(node->mask);
  uint8_t* __restrict map = node->change_map;
  const int32_t* __restrict slots = s.saved_slots;
  float* __restrict last = s.last_saved;
  const float* __restrict live = sim_values;
  for (int32_t p = 0; p < count; ++p) {
    const int32_t slot = slots[p];
    const float value = live[slot];
    if (!same_bits(value, last[slot])) {
      map[p] |= mask;
      gathered[changes++] = value;
      last[slot] = value;
    }
  }
  if (changes == 0) {
    // Nothing differs from the last saving time. The value of the first
    // saved slot is kept as a change of its own, so that bits and values
    // stay in step for readers. At the first saving time the values are
    // compared with zero, and a run whose saved values all start at zero
    // (Time from 0, stocks from 0, the control values constants and so
    // not saved) is as it should be: only a later time that repeats the
    // last one means Time did not move.
    if (previous) report_message(LEVEL_INTERNAL, "NOT EVEN TIME CHANGING");
    if (count > 0) {
      map[0] |= mask;
      gathered[changes++] = sim_values[slots[0]];
    } else {
      gathered[changes++] = sim_time;
    }
  }
  node->values = static_cast<float*>(pool_alloc(s.pool, sizeof(float) * size_t(changes), true));
  if (!node->values) return fail_store();
  std::memcpy(node->values, gathered, sizeof(float) * size_t(changes));
  node->value_count = changes;
  node->next = nullptr;
  if (previous)
    previous->next = node;
  else
    s.head = node;
  s.tail = node;
  ++s.saved_time_count;
  s.version = ++store_versions;
  return 0;
}

void free_run_store() {
  if (!current_run_store) return;
  mem_pool* pool = current_run_store->pool;
  the_store = run_store_t{};
  current_run_store = nullptr;
  pool_destroy(pool);
}

void abandon_run_store() {
  free_run_store();
  report_numbered(LEVEL_RECOVER, MSG_STORE_FULL);
}

int32_t store_position_series(const run_store_t* store, int32_t position, float* destination, int32_t capacity) {
  if (!store || position < 0 || position >= store->saved_slot_count || !destination) return 0;
  // The run file just written gathered every position's points: a series
  // from them is one pass over its own values, where the walk below visits
  // every saving time's record (a Flexitune move's graph read its series
  // that way, a thousand records for each).
  int32_t gathered = 0;
  if (gathered_position_series(store, position, destination, capacity, &gathered)) return gathered;
  float current = 0.0f;
  int32_t written = 0;
  for (const store_node* node = store->head; node && written < capacity; node = node->next) {
    auto mask = static_cast<uint8_t>(node->mask);
    if (node->change_map[position] & mask) {
      // The value's place among this time's changes: the saved slots before
      // it whose bit is set in the same map with the same mask.
      const int32_t d = changes_before(node->change_map, position, mask);
      if (d < node->value_count) current = node->values[d];
    }
    destination[written++] = current;
  }
  return written;
}

int read_live_run_series(int32_t slot, float* destination, int32_t capacity, int query) {
  (void)query;
  if (!destination && run_phase == 0) return 0;
  if (direct_write) return direct_run_read_slot(slot, destination, capacity);
  const run_store_t* s = current_run_store;
  if (!s || slot < 0 || slot >= s->slot_count) return 0;
  if (!destination) return s->saved_time_count;
  if (capacity <= 0) return 0;
  uint8_t save_class = sim_save_class && slot < sim_slot_count ? sim_save_class[slot] : 0;
  float live = sim_values && slot < sim_slot_count ? sim_values[slot] : 0.0f;
  switch (save_class) {
    case 5: case 6: case 12: case 22:
      destination[0] = live;
      return 1;
    case 23: case 24: {
      int32_t n = std::min(capacity, s->saved_time_count);
      std::fill(destination, destination + n, live);
      return n;
    }
    default:
      return store_position_series(s, s->position_of[slot], destination, capacity);
  }
}
