// The run a host throws away after its table, held in memory: the points the
// writer would have put in the file, the single values and the data series,
// read back as the loaded-run readers read them from the file.
#include "engine/simulation/run_held.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/run_file_format.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/series_bits.h"

namespace {

// A data slot's record: presence over the data times and the values.
struct held_data {
  int32_t slot;
  std::vector<uint8_t> bits;
  std::vector<float> values;
};

struct held_run_t {
  std::string path;
  model_db model = 0;
  int32_t slot_count = 0;
  int64_t saved_times = 0;
  int64_t data_times = 0;
  std::vector<float> data_axis;  // the data times, as the file's data axis
  // The store's points as the file's series records hold them, gathered
  // when first asked for, and each slot's place among them (the store's
  // own map, -1 for none). The store itself is kept while the run is
  // held: a table reads its saving times' records as they lie and never
  // needs the points (owned: the store once its run has handed it over).
  gathered_points points;
  bool gathered = false;
  const run_store_t* store = nullptr;
  run_store_t* owned = nullptr;
  std::vector<int32_t> position_of;
  // Per slot, the live value the file keeps for a slot stored once.
  std::vector<float> singles;
  std::vector<held_data> data;  // in slot order
};

std::string wanted_path;
held_run_t held;
uint64_t generation = 0;

void forget_held_model(model_db model) {
  if (held.model == model) drop_held_run();
}

// The points, gathered from the store the first time they are asked for.
// The store stays while the run is held (a table may be reading its
// records), but is no longer asked for past its run.
const gathered_points& held_points() {
  if (!held.gathered) {
    gather_points(held.store, held.saved_times, held.points);
    held.gathered = true;
  }
  return held.points;
}

// The slot types the file's readers take for a run without a save list:
// the model's slot kinds.
uint8_t held_slot_type(int32_t slot) {
  const std::vector<uint8_t>& kinds = model_parts_of(held.model)->slot_kinds;
  return slot >= 0 && slot < held.slot_count && static_cast<size_t>(slot) < kinds.size() ? kinds[size_t(slot)] : 0;
}

// A series record as the file holds it: its count, bitmap and values.
struct held_record {
  int64_t count = 0;
  const uint8_t* bits = nullptr;  // null: all clear
  const float* values = nullptr;
};

// The record of a series slot; false when the file gives it none (a slot
// without points, other than Time, which always has one).
bool series_record_of(int32_t slot, held_record* record) {
  const int32_t p = static_cast<size_t>(slot) < held.position_of.size() ? held.position_of[size_t(slot)] : -1;
  // A slot the store does not keep has no points: nothing is gathered for it.
  if (p < 0) {
    if (slot != 0) return false;
    *record = {};
    return true;
  }
  const gathered_points& points = held_points();
  const bool has = points.has(p);
  const int64_t count = has ? static_cast<int64_t>(points.count_of(size_t(p))) : 0;
  if (count == 0 && slot != 0) return false;
  *record = {count, has ? points.bits_of(size_t(p)) : nullptr, has ? points.values_of(size_t(p)) : nullptr};
  return true;
}

bool bit_of(const uint8_t* bits, int64_t t) { return bits && (bits[t / 8] >> (t % 8)) & 1; }

// A record over `points` times read into `destination`: a record with a
// value at every time (not of the data axis) is its values; otherwise a set
// bit takes the next value and a clear one repeats the last (on the data
// axis: NA), a value missing ending the series. The count written.
int expand_record(const held_record& record, int64_t points, bool data, float* destination, int32_t capacity) {
  const int64_t n = std::min<int64_t>(record.count, capacity);
  if (record.count == points && !data) {
    const int64_t kept = std::min<int64_t>(n, points);
    std::copy_n(record.values, kept, destination);
    return static_cast<int>(kept);
  }
  const int64_t e = std::min<int64_t>(points, capacity);
  if (!record.bits) {
    std::fill_n(destination, e, na_value());
    return static_cast<int>(e);
  }
  return static_cast<int>(expand_series_bits<false>(record.bits, record.values, n, e, data, destination));
}

}  // namespace

void hold_run_named(const char* run_name) { wanted_path = run_name && *run_name ? run_file_path(run_name) : ""; }

bool hold_run_instead_of_file(const char* path, const run_store_t* store) {
  drop_held_run();
  // The request is for the next run written, whatever it is.
  const std::string wanted = std::move(wanted_path);
  wanted_path.clear();
  if (wanted.empty() || !path || name_compare(wanted.c_str(), path) != 0) return false;
  if (!sim_model || !sim_values || vfile_holding_writes() || direct_run_file_open()) return false;
  const auto n = static_cast<int32_t>(model_word_of(sim_model, MDB_LEVEL_SLOTS) + model_word_of(sim_model, MDB_OTHER_SLOTS));
  // Time's record carries the run's time axis.
  if (n <= 0 || run_slot_use_of(run_slot_type(0)) != SLOT_SERIES) return false;
  // A save list makes the file a run of another kind, read by its own slot
  // types: such a run is written.
  const std::vector<uint8_t>& kinds = model_parts_of(sim_model)->slot_kinds;
  for (int32_t slot = 0; slot < n; ++slot)
    if (run_slot_type(slot) != (static_cast<size_t>(slot) < kinds.size() ? kinds[size_t(slot)] : 0)) return false;
  if (!add_model_free_hook(forget_held_model)) return false;
  held.path = path;
  held.model = sim_model;
  held.slot_count = n;
  held.saved_times = store ? store->saved_time_count : 0;
  held.data_times = static_cast<int64_t>(run_data_times().size());
  held.data_axis = run_data_times();
  // The points are gathered when something asks for them; the store is
  // kept past its run while the run is held.
  held.store = store;
  held.gathered = !store;
  run_store_wanted = [](const run_store_t* s) { return held.model && s && s == held.store; };
  run_store_kept = [](run_store_t* s) {
    held.owned = s;
    held.store = s;
  };
  if (store && store->position_of) held.position_of.assign(store->position_of, store->position_of + store->slot_count);
  held.singles.assign(size_t(n), 0.0f);
  std::copy_n(sim_values, std::min(n, sim_slot_count), held.singles.begin());
  for (int32_t slot = 0; slot < n; ++slot) {
    if (run_slot_use_of(run_slot_type(slot)) != SLOT_DATA) continue;
    held_data d{slot, {}, {}};
    if (run_data_series_of(slot, d.bits, d.values)) held.data.push_back(std::move(d));
  }
  ++generation;
  return true;
}

bool run_is_held(const char* path) {
  return held.model && path && name_compare(held.path.c_str(), path) == 0;
}

void drop_held_run() {
  if (held.owned) free_kept_run_store(held.owned);
  held = held_run_t{};
  ++generation;
}

uint64_t held_run_generation() { return generation; }

model_db held_run_model() { return held.model; }

int held_run_saved_count() { return held.model ? static_cast<int>(held.saved_times) : -1; }

const std::vector<float>* held_run_data_axis() { return held.model && held.data_times > 0 ? &held.data_axis : nullptr; }

bool held_slot_on_data_axis(int32_t slot) { return held.model && run_slot_use_of(held_slot_type(slot)) == SLOT_DATA; }

int held_run_time_count() {
  if (!held.model) return -1;
  return static_cast<int>(std::max(held.saved_times, held.data_times));
}

namespace {

// A slot's series by its type (held_slot_type's).
int held_series_of(int32_t slot, uint8_t type, float* destination, int32_t capacity) {
  switch (run_slot_use_of(type)) {
    case SLOT_SINGLE:
      std::fill(destination, destination + capacity, held.singles[size_t(slot)]);
      return capacity;
    case SLOT_SERIES: {
      held_record record;
      if (!series_record_of(slot, &record)) return 0;
      return expand_record(record, held.saved_times, false, destination, capacity);
    }
    case SLOT_DATA: {
      auto d = std::lower_bound(held.data.begin(), held.data.end(), slot,
                                [](const held_data& a, int32_t s) { return a.slot < s; });
      if (d == held.data.end() || d->slot != slot) return 0;
      // A record counting more values than data times is no record.
      if (static_cast<int64_t>(d->values.size()) > held.data_times) return 0;
      const held_record record{static_cast<int64_t>(d->values.size()), d->bits.data(), d->values.data()};
      return expand_record(record, held.data_times, true, destination, capacity);
    }
    default:
      return 0;
  }
}

}  // namespace

namespace {

// Time's series from the store, while its points are not gathered: what
// its record expanded gives (Time has a point at every saving time but
// where it did not move, which repeats its value); -1 when the store
// cannot say.
int held_time_from_store(float* destination, int32_t capacity) {
  if (!held.store || held.position_of.empty() || held.position_of[0] < 0) return -1;
  return store_position_series(held.store, held.position_of[0], destination, capacity);
}

}  // namespace

int read_held_slot_series(int32_t slot, float* destination, int32_t capacity) {
  if (!held.model || !destination || capacity <= 0) return 0;
  if (slot == 0)
    if (const int n = held_time_from_store(destination, capacity); n >= 0) return n;
  return held_series_of(slot, held_slot_type(slot), destination, capacity);
}

const run_store_t* held_run_rows() {
  return held.model && held.store && held.data_times == 0 ? held.store : nullptr;
}

void held_series_positions(const int32_t* slots, int32_t count, int32_t* position) {
  const std::vector<uint8_t>& kinds = model_parts_of(held.model)->slot_kinds;
  const size_t known = std::min({kinds.size(), static_cast<size_t>(held.slot_count), held.position_of.size()});
  const int32_t saved = held.store ? held.store->saved_slot_count : 0;
  for (int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<size_t>(slots[i]);
    position[i] = -1;
    if (slot >= known || run_slot_use_of(kinds[slot]) != SLOT_SERIES) continue;
    const int32_t p = held.position_of[slot];
    if (p >= 0 && p < saved) position[i] = p;
  }
}

int read_held_slots_series(const int32_t* slots, int32_t count, float* destination, int32_t times, int32_t* got,
                           uint8_t* single) {
  if (!held.model || !slots || !destination || !got || times <= 0) return 0;
  // The slots' kinds looked up once (held_slot_type's).
  const std::vector<uint8_t>& kinds = model_parts_of(held.model)->slot_kinds;
  int kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t slot = slots[i];
    const uint8_t type = slot >= 0 && slot < held.slot_count && size_t(slot) < kinds.size() ? kinds[size_t(slot)] : 0;
    float* to = destination + static_cast<size_t>(i) * static_cast<size_t>(times);
    if (single) single[i] = 0;
    if (single && run_slot_use_of(type) == SLOT_SINGLE) {
      *to = held.singles[size_t(slot)];
      single[i] = 1;
      got[i] = times;
    } else {
      got[i] = held_series_of(slot, type, to, times);
    }
    kept += got[i] > 0;
  }
  return kept;
}

held_series_finder held_series_finder_of(int32_t times, bool singles, bool points) {
  held_series_finder finder;
  if (held.model && times > 0 && points) held_points();
  if (!held.model || times <= 0 || (points && !held.points.values)) return finder;
  const std::vector<uint8_t>& kinds = model_parts_of(held.model)->slot_kinds;
  finder.kind = kinds.data();
  finder.known = std::min({kinds.size(), static_cast<size_t>(held.slot_count), held.position_of.size()});
  finder.position_of = held.position_of.data();
  finder.first = held.points.first.data();
  // A run that saved no time finds no series (a record of no values is not one).
  finder.places = !points || held.points.first.empty() || held.saved_times <= 0 ? 0 : held.points.first.size() - 1;
  finder.values = held.points.values.get();
  if (singles) {
    finder.singles = held.singles.data();
    finder.single_count = std::min(held.singles.size(), finder.known);
  }
  finder.saved = static_cast<size_t>(std::max<int64_t>(held.saved_times, 0));
  finder.times = times;
  finder.kept = static_cast<int32_t>(std::min<int64_t>(held.saved_times, times));
  return finder;
}

void held_series_in_place(const int32_t* slots, int32_t count, int32_t times, const float** at, int32_t* got) {
  const held_series_finder finder = held_series_finder_of(times, false);
  for (int32_t i = 0; i < count; ++i) {
    const held_series_finder::found found = finder.find(static_cast<size_t>(slots[i]));
    at[i] = found.at;
    if (found.at) got[i] = found.got;
  }
}

bool held_run_axis(std::vector<float>* saved, const std::vector<float>** singles) {
  if (!held.model) return false;
  saved->assign(static_cast<size_t>(held.saved_times), 0.0f);
  if (held_time_from_store(saved->data(), static_cast<int32_t>(held.saved_times)) == held.saved_times) {
    *singles = &held.singles;
    return true;
  }
  held_record record;
  if (!series_record_of(0, &record)) return false;
  // Time's record expanded over the saved times as the file's reader makes
  // its time axis.
  saved->assign(static_cast<size_t>(held.saved_times), 0.0f);
  int64_t next = 0;
  float current = na_value();
  for (int64_t t = 0; t < held.saved_times; ++t) {
    const bool set = record.count == held.saved_times || bit_of(record.bits, t);
    if (set && next < record.count) current = record.values[next++];
    (*saved)[size_t(t)] = current;
  }
  *singles = &held.singles;
  return true;
}
