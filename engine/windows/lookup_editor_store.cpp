// The editor's points into the working copies of the coming run and, during
// Flexitune, into the prepared run. Arrays that already hold the points are
// written in place; grown arrays reuse the old ones when these end the block,
// so that dragging points about does not pile up copies in the store.
#include "engine/windows/lookup_editor_store.h"

#include <algorithm>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/memory_internal.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/run_changes.h"
#include "engine/windows/lookup_editor_state.h"

namespace {

constexpr uint8_t RERUN_ON_RELEASE = 16;
constexpr int32_t LIVE_SPARE = 10;
constexpr uint32_t POINT_STORE_BYTES = 1600;

// The room of the prepared run's arrays of the edited lookup (0: unknown,
// the record's count).
int32_t run_capacity = 0;

bool shared_with_another(const lookup_record* records, size_t count, size_t self) {
  for (size_t i = 0; i < count; ++i)
    if (i != self && (records[i].x_index == records[self].x_index || records[i].y_index == records[self].y_index))
      return true;
  return false;
}

// The points into `r` over `block`: `room` is what its arrays hold (updated).
bool place_points(handle_block block, lookup_record* r, bool shared, int32_t* room, const std::vector<float>& x,
                  const std::vector<float>& y, int32_t room_wanted) {
  const int32_t n = int32_t(x.size());
  uint32_t* w = hblock_words(block);
  if (!w || n < 1) return false;
  const int64_t used = w[HB_USED_WORD];
  const int32_t have = std::max(*room, r->point_count);
  const bool own_inside = !shared && r->x_index >= int32_t(HBLOCK_HEADER_WORDS) &&
                          r->y_index >= int32_t(HBLOCK_HEADER_WORDS) && int64_t(r->x_index) + have <= used &&
                          int64_t(r->y_index) + have <= used;
  if (!(own_inside && have >= n)) {
    room_wanted = std::max(room_wanted, n);
    // Arrays of their own that end the block make room for the new ones.
    if (own_inside && r->y_index == r->x_index + have && int64_t(r->y_index) + have == used)
      hblock_truncate(block, uint32_t(r->x_index));
    uint32_t at = hblock_alloc(block, uint32_t(2 * room_wanted) * 4, false);
    if (!at) return false;
    r->x_index = int32_t(at);
    r->y_index = int32_t(at) + room_wanted;
    *room = room_wanted;
    w = hblock_words(block);
  } else {
    *room = have;
  }
  auto* f = reinterpret_cast<float*>(w);
  std::copy(x.begin(), x.end(), f + r->x_index);
  std::copy(y.begin(), y.end(), f + r->y_index);
  r->point_count = n;
  return true;
}

// Into the working copies: their record bytes and point block.
bool put_working(int32_t record, const std::vector<float>& x, const std::vector<float>& y, int32_t* room,
                 int32_t room_wanted) {
  run_working_copies* c = run_changes();
  if (!c) return false;
  return put_lookup_points(c->lookup_records, c->lookup_words, record, x, y, room_wanted, room) != 0;
}

// Into the prepared run's records, over the block the run reads.
void put_prepared_run(int32_t record, const std::vector<float>& x, const std::vector<float>& y) {
  const run_arena& a = interp_arena;
  handle_block block = lookup_value_block();
  if (!a.words || !block || record < 0 || uint32_t(record) >= a.lookup_count) return;
  auto* records = reinterpret_cast<lookup_record*>(a.words + a.lookup_records);
  lookup_record* r = &records[record];
  if (place_points(block, r, shared_with_another(records, a.lookup_count, size_t(record)), &run_capacity, x, y,
                   int32_t(x.size()) + LIVE_SPARE))
    lookup_reset_cache(r);
}

}  // namespace

int put_lookup_points(std::vector<uint8_t>& records, std::vector<uint32_t>& words, int32_t record,
                      const std::vector<float>& x, const std::vector<float>& y, int32_t room_wanted, int32_t* room) {
  const size_t count = records.size() / LOOKUP_RECORD_BYTES;
  if (record < 0 || size_t(record) >= count || x.empty() || x.size() != y.size()) return 0;
  std::vector<lookup_record> decoded(count);
  for (size_t i = 0; i < count; ++i) lookup_record_decode(records.data() + i * LOOKUP_RECORD_BYTES, &decoded[i]);
  handle_block block = words.empty() ? hblock_create(POINT_STORE_BYTES, POINT_STORE_BYTES, false) : block_of_words(words);
  if (!block) return 0;
  int32_t scratch_room = 0;
  bool done = place_points(block, &decoded[size_t(record)], shared_with_another(decoded.data(), count, size_t(record)),
                           room ? room : &scratch_room, x, y, room_wanted);
  if (done) {
    words = block_words(block);
    lookup_record_encode(&decoded[size_t(record)], records.data() + size_t(record) * LOOKUP_RECORD_BYTES);
  }
  hblock_destroy(block);
  return done ? 1 : 0;
}

bool lookup_live_active() { return flexitune_state == 2; }

bool lookup_rerun_on_release() {
  return current_model && (model_parts_of(current_model)->settings.model_flags & RERUN_ON_RELEASE) != 0;
}

void store_lookup_live(bool request) {
  lookup_editor_state& e = lookup_editor;
  if (!lookup_live_active() || e.count() < 2 || run_phase >= 5 || e.record < 0) return;
  if (!put_working(e.record, e.x, e.y, &e.live_capacity, e.count() + LIVE_SPARE)) return;
  put_prepared_run(e.record, e.x, e.y);
  if (request) interactive_run_request(2);
}

int write_back_lookup() {
  lookup_editor_state& e = lookup_editor;
  if (e.record < 0 || e.count() < 1) return 0;
  if (!ensure_run_changes(0)) return 0;
  if (!put_working(e.record, e.x, e.y, &e.live_capacity, e.count())) return 0;
  if (lookup_live_active()) {
    put_prepared_run(e.record, e.x, e.y);
    interactive_run_request(0);
  }
  return 1;
}

bool read_working_lookup(int32_t record, std::vector<float>* x, std::vector<float>* y) {
  return working_lookup_points(record, x, y);
}

bool read_base_lookup(int32_t record, std::vector<float>* x, std::vector<float>* y) {
  if (!current_model) return false;
  return lookup_record_points(model_parts_of(current_model)->lookup_records,
                              model_word_of(current_model, MDB_LOOKUP_POINTS), record, x, y);
}

void forget_lookup_run_capacity() { run_capacity = 0; }
