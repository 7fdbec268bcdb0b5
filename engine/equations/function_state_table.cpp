// The state table of a run: one record per state index, made at the first
// record creation, and the growth of the records' queues.
#include <algorithm>
#include <memory>

#include "engine/equations/run_arena.h"
#include "engine/equations/state_internal.h"
#include "engine/foundation/report.h"

namespace {

// Holds the stateful functions' records for the current run, plus a second kept set that outlives
// it. Both are vectors indexed by state index, where a null pointer means that no record was
// created. make_state_record sizes the run's table on first use and replaces the record at an
// index; the queue helpers then grow, extend and shorten that record's queue while its length
// stays within its capacity. keep_function_states or decode_kept_function_states fills the kept
// set, and load_function_states copies it back into the run's table.
std::vector<std::unique_ptr<function_state>> table;
// Tells a table not yet made from one made for a run without states. It also decides whether
// state_record_for_slot searches the run's records or the kept ones.
bool table_made = false;

}  // namespace

bool state_resuming = false;

std::string state_variable_name(int32_t slot) {
  if (!builtin_slot_namer) return "?";
  return builtin_slot_namer(slot);
}

function_state* state_record(int32_t index) {
  if (index < 0 || size_t(index) >= table.size()) return nullptr;
  return table[size_t(index)].get();
}

int32_t state_table_size() { return int32_t(table.size()); }

// Clearing table_made lets the next creation size the table from the arena of the next run.
// state_resuming is cleared too, so a caller that resumes has to set it after this call.
void reset_function_states() {
  table.clear();
  table.shrink_to_fit();
  table_made = false;
  state_resuming = false;
}

// Takes 64 bits so that a huge computed capacity is tested before init_function_state narrows it.
// The false return matters when no handler is bound or the handler comes back.
bool state_capacity_allowed(int64_t entries) {
  if (entries <= STATE_QUEUE_LIMIT) return true;
  report_numbered(LEVEL_ERROR, MSG_QUEUE_TOO_LONG);
  if (interp_services.fpe_handler) interp_services.fpe_handler();
  return false;
}

function_state* make_state_record(int32_t index, int16_t code, int32_t slot, int32_t needed) {
  if (!table_made) {
    table.resize(interp_arena.state_count);
    table_made = true;
  }
  if (index < 0 || size_t(index) >= table.size()) {
    report_message(LEVEL_INTERNAL, "SPL1143");
    return nullptr;
  }
  if (needed < 1) needed = 1;
  if (!state_capacity_allowed(needed)) return nullptr;
  std::unique_ptr<function_state>& slot_record = table[size_t(index)];
  int32_t capacity = needed;
  if (slot_record && slot_record->capacity > capacity) capacity = slot_record->capacity;
  // The fresh object resets every field at once. It also frees the previous record, so a pointer
  // obtained earlier for this index must not be used any more.
  slot_record = std::make_unique<function_state>();
  function_state* r = slot_record.get();
  r->queue.assign(size_t(capacity), state_entry{0, 0});
  r->capacity = int16_t(capacity);
  r->code = code;
  r->slot = slot;
  return r;
}

bool grow_state_queue(function_state* r, int32_t position, float time) {
  if (r->length >= r->capacity) {
    // Past this test the length is at most 31999, so the new capacity is at most 32004 and still
    // fits its 16-bit field.
    if (r->length > STATE_QUEUE_LIMIT - 1) {
      report_numbered(LEVEL_ERROR, MSG_QUEUE_TOO_LONG);
      if (interp_services.fpe_handler) interp_services.fpe_handler();
      return false;
    }
    int32_t capacity = r->length + 5;
    // Both conditions hold at one growth step only. Growing by fives from 5, length 5000 asks for
    // 5005 and warns; length 5005 asks for 5010 and stays silent.
    if (capacity > STATE_QUEUE_WARNING && r->length <= STATE_QUEUE_WARNING)
      report_numbered(LEVEL_WARNING, MSG_QUEUE_LONG, state_variable_name(r->slot).c_str());
    r->queue.resize(size_t(capacity), state_entry{0, 0});
    r->capacity = int16_t(capacity);
  }
  if (position >= 0) {
    if (position > r->length) position = r->length;
    // Moves from the back so that no entry is overwritten before it is copied. Inserting at
    // position 1 into times 2, 6, 8 gives 2, new, 6, 8, and the caller then fills in the new
    // value.
    for (int32_t i = r->length; i > position; --i) r->queue[size_t(i)] = r->queue[size_t(i - 1)];
    r->queue[size_t(position)] = state_entry{time, 0};
    ++r->length;
  }
  return true;
}

bool state_append(function_state* r, float time, float value) {
  // Position -1 asks for room only; the entry and the length are written here, after the queue can
  // no longer be reallocated.
  if (!grow_state_queue(r, -1, time)) return false;
  r->queue[size_t(r->length)] = state_entry{time, value};
  ++r->length;
  return true;
}

// Capacity stays as it is, and old contents remain behind the new length. Dropping 2 of 5 entries
// moves entries 2, 3 and 4 to 0, 1 and 2.
void state_drop_front(function_state* r, int32_t count) {
  if (count <= 0) return;
  if (count > r->length) count = r->length;
  for (int32_t i = count; i < r->length; ++i) r->queue[size_t(i - count)] = r->queue[size_t(i)];
  r->length = int16_t(r->length - count);
}

float* state_slot_cell(int32_t slot) {
  const run_arena& ar = interp_arena;
  // Comparing the two vector starts first keeps the unsigned subtraction from wrapping. With the
  // value vector at 100 and the rate vector at 140, slots 0 to 39 pass and slot 5 is cell 105.
  if (!ar.words || slot < 0 || ar.rate_vector <= ar.value_vector || uint32_t(slot) >= ar.rate_vector - ar.value_vector)
    return nullptr;
  return ar.cells() + ar.value_vector + uint32_t(slot);
}

// ---- kept copy ----

namespace {

std::vector<std::unique_ptr<function_state>> kept;
bool kept_present = false;

// Copies the queue along with the numbers, so a run can advance its record without touching the
// kept one.
std::unique_ptr<function_state> copy_of(const function_state& r) { return std::make_unique<function_state>(r); }

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Carries the bit pattern rather than a converted number, so a stored value comes back exactly.
uint32_t fbits(float f) { return __builtin_bit_cast(uint32_t, f); }
float bitsf(uint32_t w) { return __builtin_bit_cast(float, w); }

// Five 32-bit words (a, b, c, reserved, slot) and four 16-bit ones (code, length, capacity,
// started): 20 + 8.
constexpr size_t RECORD_HEAD_BYTES = 28;

// Entries in use; at least the first, which constrained levels and
// discounting use at length 0.
// The profile releases keep what is left of the current period in the
// entry past their periods.
int32_t stored_entries(const function_state& r) {
  // A release of 3 periods with capacity 4 stores 4 entries, the last being the remainder.
  // encode_records and the decoder both call this, so a change here alters the stored format.
  if ((r.code == 160 || r.code == 161) && r.length < r.capacity) return r.length + 1;
  return r.length > 0 ? r.length : r.capacity > 0 ? 1 : 0;
}

}  // namespace

void keep_function_states() {
  kept.clear();
  for (const auto& r : table) kept.push_back(r ? copy_of(*r) : nullptr);
  // One entry per state index, also before the run made its table.
  if (kept.size() < size_t(interp_arena.state_count)) kept.resize(size_t(interp_arena.state_count));
  kept_present = true;
}

bool kept_function_states_present() { return kept_present; }

const function_state* state_record_for_slot(int32_t slot) {
  // Between a game's intervals no run holds records: the state the game
  // stands at is the kept one, which the next interval goes on from.
  const auto& records = !table_made && kept_present ? kept : table;
  for (const auto& r : records)
    if (r && r->slot == slot) return r.get();
  return nullptr;
}

void drop_kept_function_states() {
  kept.clear();
  kept_present = false;
}

namespace {

std::vector<uint8_t> encode_records(const std::vector<std::unique_ptr<function_state>>& records, size_t count) {
  std::vector<uint8_t> out;
  // Indices past the end of the vector are written as absent. A run that has not made its table
  // yet thus still stores state_count entries, the count the decoder insists on.
  put32(out, uint32_t(std::max(records.size(), count)));
  for (size_t i = 0; i < std::max(records.size(), count); ++i) {
    const function_state* r = i < records.size() ? records[i].get() : nullptr;
    put32(out, r ? 1u : 0u);
    if (!r) continue;
    put32(out, fbits(r->a));
    put32(out, fbits(r->b));
    put32(out, fbits(r->c));
    put32(out, r->reserved);
    put32(out, uint32_t(r->slot));
    put16(out, uint16_t(r->code));
    put16(out, uint16_t(r->length));
    put16(out, uint16_t(r->capacity));
    put16(out, uint16_t(r->started));
    for (int32_t i = 0; i < stored_entries(*r); ++i) {
      put32(out, fbits(r->queue[size_t(i)].time));
      put32(out, fbits(r->queue[size_t(i)].value));
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> encode_kept_function_states() { return encode_records(kept, 0); }

std::vector<uint8_t> encode_function_states() { return encode_records(table, size_t(interp_arena.state_count)); }

bool decode_kept_function_states(const uint8_t* bytes, size_t size, int32_t expected_count) {
  if (!bytes || size < 4) return false;
  uint32_t count = get32(bytes);
  if (expected_count < 0 || count != uint32_t(expected_count)) return false;
  std::vector<std::unique_ptr<function_state>> read;
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    // at never exceeds size, because each step forward follows a check like this one; the unsigned
    // difference therefore cannot wrap.
    if (size - at < 4) return false;
    uint32_t present = get32(bytes + at);
    at += 4;
    if (present > 1) return false;
    if (!present) {
      read.push_back(nullptr);
      continue;
    }
    if (size - at < RECORD_HEAD_BYTES) return false;
    auto r = std::make_unique<function_state>();
    const uint8_t* p = bytes + at;
    r->a = bitsf(get32(p));
    r->b = bitsf(get32(p + 4));
    r->c = bitsf(get32(p + 8));
    r->reserved = get32(p + 12);
    r->slot = int32_t(get32(p + 16));
    r->code = int16_t(get16(p + 20));
    r->length = int16_t(get16(p + 22));
    r->capacity = int16_t(get16(p + 24));
    r->started = int16_t(get16(p + 26));
    at += RECORD_HEAD_BYTES;
    // Has to come before stored_entries and the allocation, which rely on a sensible length and
    // capacity. The bound leaves room for the five entries a growth step adds.
    if (r->length < 0 || r->capacity < r->length || r->capacity > STATE_QUEUE_LIMIT + 5) return false;
    int32_t entries = stored_entries(*r);
    // Dividing the remaining bytes by the 8 of an entry avoids a product that could overflow.
    if ((size - at) / 8 < size_t(entries)) return false;
    r->queue.assign(size_t(r->capacity), state_entry{0, 0});
    for (int32_t e = 0; e < entries; ++e, at += 8)
      r->queue[size_t(e)] = state_entry{bitsf(get32(bytes + at)), bitsf(get32(bytes + at + 4))};
    read.push_back(std::move(r));
  }
  // Leftover bytes count as damage too. The kept set is replaced only after this last check, so
  // each failure above leaves it as it was.
  if (at != size) return false;
  kept = std::move(read);
  kept_present = true;
  return true;
}

bool (*function_state_run_reader)(int32_t run, std::vector<uint8_t>* bytes) = nullptr;

int load_function_states(int32_t run) {
  int32_t count = int32_t(interp_arena.state_count);
  if (run >= 0) {
    std::vector<uint8_t> bytes;
    // Without stored bytes a run that has no states still succeeds; one that has states cannot go
    // on.
    if (!function_state_run_reader || !function_state_run_reader(run, &bytes))
      return count == 0 ? 1 : 0;
    if (!decode_kept_function_states(bytes.data(), bytes.size(), count)) return 0;
  }
  if (count == 0) return 1;
  // Nothing was kept, which is no failure: the table stays as it stands.
  if (!kept_present) return 1;
  if (kept.size() != size_t(count)) return 0;
  table.clear();
  table.resize(size_t(count));
  table_made = true;
  // Copied rather than moved, so the same kept state can be installed again later.
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i]) table[i] = copy_of(*kept[i]);
  return 1;
}
