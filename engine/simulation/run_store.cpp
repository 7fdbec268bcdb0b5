// The run store: recording the values of each saving time as the changes
// since the previous one, and reading them back while the run goes on.
#include "engine/simulation/run_store.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/cpu_features.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/report.h"
#include "engine/simulation/run_file_internal.h"

namespace {

constexpr int MSG_STORE_FULL = 1063;

run_store_t the_store;
uint64_t store_versions = 0;

uint32_t store_chunk_bytes(int32_t slots) {
  return slots <= 10000 ? static_cast<uint32_t>(std::max(100 * slots, 4096)) : 1000000u;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The changed values of every saving time, in blocks that are kept while
// Flexitune re-runs the same run again and again: each store takes them
// from the start again, so a re-run neither allocates nor clears nor faults
// in the megabytes its values fill (calloc cleared each chunk it had freed a
// move before). A block never moves: the store's records point into it.
// Every value is written before it is read, so nothing is cleared.
struct value_block {
  float* values;
  size_t capacity;
};
struct value_blocks {
  std::vector<value_block> blocks;
  size_t current = 0;  // the block being filled
  size_t used = 0;     // values taken from it
};
value_blocks kept_values;

constexpr size_t VALUE_BLOCK_FLOATS = size_t(1) << 16;

void free_value_blocks() {
  for (const value_block& b : kept_values.blocks) mem_free(b.values);
  kept_values = value_blocks{};
}

// The floats of a new block for saving times of up to `n` values: about
// thirty saving times a block (a small model's run takes little).
size_t block_capacity(size_t n) { return std::max(n, std::min(VALUE_BLOCK_FLOATS, 32 * n)); }

// Room for at least `n` values at the end of the values taken so far; null
// when no block can be had. take_values(k) then keeps the first k of them.
float* room_for_values(size_t n) {
  value_blocks& v = kept_values;
  while (v.current < v.blocks.size()) {
    const value_block& b = v.blocks[v.current];
    if (b.capacity - v.used >= n) return b.values + v.used;
    ++v.current;
    v.used = 0;
  }
  const size_t capacity = block_capacity(n);
  // Not cleared: the pages a short run never fills stay untouched.
  const size_t bytes = sizeof(float) * capacity;
  auto* values = static_cast<float*>(mem_sized_alloc_unzeroed(bytes, uint32_t(bytes)));
  if (!values) return nullptr;
  v.blocks.push_back({values, capacity});
  v.current = v.blocks.size() - 1;
  v.used = 0;
  return values;
}

void take_values(size_t n) { kept_values.used += n; }

// Values held in the blocks before the one being filled, and in all of them.
size_t values_taken() {
  size_t taken = kept_values.used;
  for (size_t b = 0; b < kept_values.current && b < kept_values.blocks.size(); ++b)
    taken += kept_values.blocks[b].capacity;
  return taken;
}
size_t values_kept() {
  size_t kept = 0;
  for (const value_block& b : kept_values.blocks) kept += b.capacity;
  return kept;
}

// The saved slots in runs of neighbours (slot after slot, position after
// position): a run is compared, marked and copied as a whole. Made with the
// store.
struct slot_span {
  int32_t position;
  int32_t slot;
  int32_t length;
};
std::vector<slot_span> saved_spans;

// The save classes the store does not keep over time (data, initial and
// constant classes), as a mask tested inline in the pass over every slot.
constexpr uint32_t UNSAVED_CLASSES = uint32_t{1} << 5 | uint32_t{1} << 6 | uint32_t{1} << 12 | uint32_t{1} << 22 |
                                     uint32_t{1} << 23 | uint32_t{1} << 24;
inline bool saved_class(uint8_t save_class) { return save_class >= 32 || !((UNSAVED_CLASSES >> save_class) & 1); }

// Creates the store for the live slots; false when its pool cannot hold the
// tables (nothing is kept).
bool create_store() {
  int32_t n = sim_slot_count;
  mem_pool* pool = pool_create(store_chunk_bytes(n));
  if (!pool) return false;
  run_store_t s;
  s.pool = pool;
  s.slot_count = n;
  // The tables are written whole below (the saved slots up to their count),
  // the last saved values at the first saving time: none is cleared first.
  s.saved_slots = static_cast<int32_t*>(pool_alloc_unzeroed(pool, sizeof(int32_t) * std::max(n, 1), true));
  s.position_of = static_cast<int32_t*>(pool_alloc_unzeroed(pool, sizeof(int32_t) * std::max(n, 1), true));
  s.last_saved = static_cast<float*>(pool_alloc_unzeroed(pool, sizeof(float) * std::max(n, 1), true));
  if (!s.saved_slots || !s.position_of || !s.last_saved) {
    pool_destroy(pool);
    return false;
  }
  saved_spans.clear();
  const uint8_t* classes = sim_save_class;
  int32_t saved = 0;
  slot_span span{0, 0, 0};  // the run being made
  for (int32_t slot = 0; slot < n; ++slot) {
    if (!saved_class(classes[slot])) {
      s.position_of[slot] = -1;
      continue;
    }
    if (span.length > 0 && span.slot + span.length != slot) {
      saved_spans.push_back(span);
      span.length = 0;
    }
    if (span.length == 0) span = {saved, slot, 0};
    ++span.length;
    s.position_of[slot] = saved;
    s.saved_slots[saved++] = slot;
  }
  if (span.length > 0) saved_spans.push_back(span);
  s.saved_slot_count = saved;
  s.version = ++store_versions;
  kept_values.current = kept_values.used = 0;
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

// The changes of the live values since the last saving time (since zero at
// the first, FIRST: the last saved values are not read then, so they are
// never cleared), marked with `mask` and gathered; the last saved values
// take the live ones. A run of neighbouring slots is marked in one pass
// without a branch, then copied whole when all of it changed (a model whose
// values move at every step), else value by value by its marks; the last
// saved values take the whole run, as a value whose bits did not change is
// the same.
template <bool FIRST>
[[gnu::always_inline]] inline int32_t record_changes_in(float* __restrict gathered, uint8_t* __restrict map,
                                                        uint8_t mask, float* __restrict last,
                                                        const float* __restrict live) {
  int32_t changes = 0;
  for (const slot_span& span : saved_spans) {
    // The run's bounds in locals: the marks are bytes, which the compiler
    // must otherwise assume may overwrite them.
    const int32_t length = span.length;
    const float* __restrict now = live + span.slot;
    const float* __restrict before = last + span.slot;
    uint8_t* __restrict marks = map + span.position;
    int32_t changed = 0;
    for (int32_t i = 0; i < length; ++i) {
      const bool differs = FIRST ? std::bit_cast<uint32_t>(now[i]) != 0 : !same_bits(now[i], before[i]);
      marks[i] |= differs ? mask : uint8_t{0};
      changed += differs ? 1 : 0;
    }
    if (changed == length) {
      std::memcpy(gathered + changes, now, sizeof(float) * size_t(length));
    } else if (changed > 0) {
      float* __restrict to = gathered + changes;
      for (int32_t i = 0; i < length; ++i)
        if (marks[i] & mask) *to++ = now[i];
    }
    changes += changed;
    std::memcpy(last + span.slot, now, sizeof(float) * size_t(length));
  }
  return changes;
}

template <bool FIRST>
[[gnu::noinline]] int32_t record_changes(float* __restrict gathered, uint8_t* __restrict map, uint8_t mask,
                                         float* __restrict last, const float* __restrict live) {
  return record_changes_in<FIRST>(gathered, map, mask, last, live);
}
// The same where the processor has AVX2: eight values compared and marked
// a step where the baseline build takes four.
template <bool FIRST>
[[gnu::noinline, gnu::target("avx2")]] int32_t record_changes_avx2(float* __restrict gathered, uint8_t* __restrict map,
                                                                   uint8_t mask, float* __restrict last,
                                                                   const float* __restrict live) {
  return record_changes_in<FIRST>(gathered, map, mask, last, live);
}

int fail_store() {
  abandon_run_store();
  return -1;
}

}  // namespace

run_store_t* current_run_store = nullptr;

bool store_saves_class(uint8_t save_class) { return saved_class(save_class); }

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

  // Changed values go straight into the value blocks, room for all of them
  // taken first and only what changed kept. The last saved values follow in
  // the same walk: a value whose bits did not change needs no copy.
  float* __restrict gathered = room_for_values(size_t(count) + 1);
  if (!gathered) return fail_store();
  const auto mask = static_cast<uint8_t>(node->mask);
  static const bool avx2 = cpu_has_avx2();
  int32_t changes =
      avx2 ? (previous ? record_changes_avx2<false>(gathered, node->change_map, mask, s.last_saved, sim_values)
                       : record_changes_avx2<true>(gathered, node->change_map, mask, s.last_saved, sim_values))
           : (previous ? record_changes<false>(gathered, node->change_map, mask, s.last_saved, sim_values)
                       : record_changes<true>(gathered, node->change_map, mask, s.last_saved, sim_values));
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
      node->change_map[0] |= mask;
      gathered[changes++] = sim_values[s.saved_slots[0]];
    } else {
      gathered[changes++] = sim_time;
    }
  }
  take_values(size_t(changes));
  node->values = gathered;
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

void keep_store_values_ahead() {
  if (!current_run_store) return;
  value_blocks& v = kept_values;
  const size_t wanted = values_taken() + values_taken() / 8;
  size_t kept = values_kept();
  while (kept < wanted) {
    const size_t capacity = block_capacity(size_t(current_run_store->saved_slot_count) + 1);
    auto* values = static_cast<float*>(mem_alloc_try(sizeof(float) * capacity));
    if (!values) break;
    v.blocks.push_back({values, capacity});
    kept += capacity;
  }
  // Every value past the store's own is touched now (the rest of the block
  // being filled, which this run left untouched, and the blocks after it):
  // a page first written during a re-run is faulted in there, a few
  // milliseconds in the middle of a move. None of them is the store's.
  for (size_t b = v.current; b < v.blocks.size(); ++b) {
    const size_t from = b == v.current ? v.used : 0;
    if (from < v.blocks[b].capacity)
      std::memset(v.blocks[b].values + from, 0, sizeof(float) * (v.blocks[b].capacity - from));
  }
}

bool (*run_store_wanted)(const run_store_t* store) = nullptr;
void (*run_store_kept)(run_store_t* store) = nullptr;

namespace {

// A store handed over, with the blocks its values fill.
struct kept_store : run_store_t {
  std::vector<value_block> blocks;
};

// Hands the current store over when its keeper wants it; true when it did.
bool hand_over_store() {
  if (!current_run_store || !run_store_wanted || !run_store_kept || !run_store_wanted(current_run_store)) return false;
  auto* kept = new (std::nothrow) kept_store;
  if (!kept) return false;
  static_cast<run_store_t&>(*kept) = the_store;
  // Only the blocks up to the one being filled hold its values.
  const size_t used = std::min(kept_values.blocks.size(), kept_values.current + 1);
  kept->blocks.assign(kept_values.blocks.begin(), kept_values.blocks.begin() + static_cast<std::ptrdiff_t>(used));
  for (size_t b = used; b < kept_values.blocks.size(); ++b) mem_free(kept_values.blocks[b].values);
  kept_values = value_blocks{};
  the_store = run_store_t{};
  current_run_store = nullptr;
  run_store_kept(kept);
  return true;
}

}  // namespace

void free_kept_run_store(run_store_t* store) {
  if (!store) return;
  auto* kept = static_cast<kept_store*>(store);
  pool_destroy(kept->pool);
  for (const value_block& b : kept->blocks) mem_free(b.values);
  delete kept;
}

namespace {

// Positions from *at on: sixteen at a time, the changed ones of each
// sixteen (their bits of `mask` in the map) taking the next values in
// turn, the others those of `before` (null: zeros), while sixteen values
// are left; *at and *taken moved on past them.
__attribute__((target("avx512f,avx512bw,avx512vl,popcnt"))) void apply_changes_sixteen(
    float* current, const float* before, const uint8_t* map, uint8_t mask, const float* values, int32_t n,
    size_t count, size_t* at, int32_t* taken) {
  const __m128i bit = _mm_set1_epi8(static_cast<char>(mask));
  size_t p = *at;
  int32_t d = *taken;
  for (; p + 16 <= count && d + 16 <= n; p += 16) {
    const __mmask16 changed = _mm_test_epi8_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map + p)), bit);
    _mm512_storeu_ps(current + p, before ? _mm512_mask_expandloadu_ps(_mm512_loadu_ps(before + p), changed, values + d)
                                          : _mm512_maskz_expandloadu_ps(changed, values + d));
    d += _mm_popcnt_u32(changed);
  }
  *at = p;
  *taken = d;
}

// For each eight positions' changed bits: the place among the eight values
// taken of each changed position (its changed positions before it), a byte
// each; an unchanged position's byte is not read.
struct expand_places {
  uint64_t of[256];
  constexpr expand_places() : of() {
    for (unsigned m = 0; m < 256; ++m) {
      unsigned taken = 0;
      for (unsigned lane = 0; lane < 8; ++lane)
        if (m >> lane & 1) of[m] |= static_cast<uint64_t>(taken++) << (8 * lane);
    }
  }
};
constexpr expand_places eight_places;

// As apply_changes_sixteen, eight at a time with AVX2: the eight values
// from *taken moved to the changed positions' lanes by the table above.
__attribute__((target("avx2,popcnt"))) void apply_changes_eight(float* current, const float* before,
                                                                 const uint8_t* map, uint8_t mask, const float* values,
                                                                 int32_t n, size_t count, size_t* at, int32_t* taken) {
  const __m128i bit = _mm_set1_epi8(static_cast<char>(mask));
  const __m128i zero = _mm_setzero_si128();
  size_t p = *at;
  int32_t d = *taken;
  for (; p + 8 <= count && d + 8 <= n; p += 8) {
    const __m128i still =
        _mm_cmpeq_epi8(_mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(map + p)), bit), zero);
    const unsigned changed = ~static_cast<unsigned>(_mm_movemask_epi8(still)) & 0xFFu;
    const __m256i places = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight_places.of[changed])));
    const __m256 taken_values = _mm256_permutevar8x32_ps(_mm256_loadu_ps(values + d), places);
    const __m256 unchanged = _mm256_castsi256_ps(_mm256_cvtepi8_epi32(still));
    const __m256 kept = before ? _mm256_loadu_ps(before + p) : _mm256_setzero_ps();
    _mm256_storeu_ps(current + p, _mm256_blendv_ps(taken_values, kept, unchanged));
    d += _mm_popcnt_u32(changed);
  }
  *at = p;
  *taken = d;
}

}  // namespace

int store_rows_lanes = 16;

store_rows::store_rows(const run_store_t* store)
    : node_(store ? store->head : nullptr), count_(store ? static_cast<size_t>(std::max(store->saved_slot_count, 0)) : 0) {}

const float* store_rows::next() {
  const store_node* node = node_;
  if (!node) return nullptr;
  node_ = node->next;
  if (static_cast<size_t>(node->value_count) == count_) {
    row_ = node->values;
    return row_;
  }
  // The time before (zeros before the first: the store records changes
  // against zero) with this time's changes, in the store's order, made in
  // the room the time before does not lie in: that stays as it was, where
  // a copy of it cost as much as the changes.
  std::unique_ptr<float[]>& room = rooms_[rooms_[0] && row_ == rooms_[0].get() ? 1 : 0];
  // (Left unfilled: every position is written, and filling it cost as much
  // again.)
  if (!room) room.reset(new float[count_]);
  float* const current = room.get();
  const float* const before = row_;  // null: zeros
  const uint8_t* map = node->change_map;
  const auto mask = static_cast<uint8_t>(node->mask);
  const float* values = node->values;
  // Without a branch a position: most positions of such a time may
  // change, or few. Sixteen at a time where the processor has AVX-512, eight
  // where it has AVX2.
  const int32_t n = node->value_count;
  int32_t d = 0;
  size_t p = 0;
  static const bool sixteen = cpu_has_avx512bw() && CPU_FEATURE_ACTIVE(POPCNT);
  static const bool eight = cpu_has_avx2() && CPU_FEATURE_ACTIVE(POPCNT);
  if (sixteen && store_rows_lanes >= 16)
    apply_changes_sixteen(current, before, map, mask, values, n, count_, &p, &d);
  else if (eight && store_rows_lanes >= 8)
    apply_changes_eight(current, before, map, mask, values, n, count_, &p, &d);
  for (; p < count_; ++p) {
    const int32_t changed = (map[p] & mask) != 0;
    // (As the gathering reads it: a change without its value is 0.)
    const float value = d < n ? values[d] : 0.0f;
    current[p] = changed ? value : before ? before[p] : 0.0f;
    d += changed;
  }
  row_ = current;
  return row_;
}

void free_run_store() {
  if (hand_over_store()) return;
  free_value_blocks();
  recycle_run_store();
}

void recycle_run_store() {
  if (hand_over_store()) return;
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
