#pragma once
// A run whose file nobody keeps (a host's scratch run, printed as a table
// and thrown away): it stays in memory, as its file would have given it
// back, instead of being written and read again. Writing the model part and
// the series, reading them back and the memory both touch cost a short run
// more than the run itself.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"
#include "engine/simulation/run_file_internal.h"

struct run_store_t;

// The next run file written is held instead, when it is that of `run_name`
// (resolved as run names are) and of a plain run (no save list, no stepped
// or minimal-memory file, no sensitivity block); a run of any other name or
// kind writes its file as before, and the request goes with it. An empty
// name asks nothing.
void hold_run_named(const char* run_name);
// Called where the run file `path` would be written from `store` and the
// live values: true when the run is held instead (the displayed runs learn
// its times from it), false when the file is to be written.
bool hold_run_instead_of_file(const char* path, const run_store_t* store);
// Whether `path` (as run_file_path gives it) is the held run.
bool run_is_held(const char* path);
// Lets the held run go.
void drop_held_run();
// A number that moves on whenever a run is held or let go: what was made of
// the held run under one number is of the run held now while the number
// stays (a table kept between a host's two requests).
uint64_t held_run_generation();

// What a reader of the held run sees, as the loaded-run readers give it
// from its file: the model it ran, the header's larger count of saved and
// data times, the series of one slot or of many (loaded_runs.h).
model_db held_run_model();
int held_run_time_count();
// Time's saved count (-1 when no run is held); the data axis (null when the
// run has no data times), which a data slot's series spreads over; whether
// a slot's series is on it.
int held_run_saved_count();
const std::vector<float>* held_run_data_axis();
bool held_slot_on_data_axis(int32_t slot);
int read_held_slot_series(int32_t slot, float* destination, int32_t capacity);
int read_held_slots_series(const int32_t* slots, int32_t count, float* destination, int32_t times, int32_t* got,
                           uint8_t* single);
// Where the held run's series lie, looked up slot by slot with the lists
// read once, through plain pointers (a large model's table looks up a
// hundred thousand slots, and a call for each cost more than the look-up).
struct held_series_finder {
  const uint8_t* kind = nullptr;  // the slots' kinds (held_slot_type's)
  size_t known = 0;  // slots with a kind and a place
  const int32_t* position_of = nullptr;
  const size_t* first = nullptr;  // per place, its first point
  size_t places = 0;  // 0 when the run saved no time
  const float* values = nullptr;
  const float* singles = nullptr;  // null: slots of one value are not found
  size_t single_count = 0;
  size_t saved = 0;
  int32_t times = 0, kept = 0;

  // How the run keeps a slot of each kind (run_slot_use_of).
  static constexpr std::array<run_slot_use, 256> uses = [] {
    std::array<run_slot_use, 256> u{};
    for (size_t k = 0; k < u.size(); ++k) u[k] = run_slot_use_of(static_cast<uint8_t>(k));
    return u;
  }();

  // The values of a slot below `known` the run keeps a series of, where
  // they lie, when it has a value at every saved time (expand_record's
  // copy of such a record); else null.
  const float* series_at(size_t slot) const {
    const auto p = static_cast<size_t>(position_of[slot]);
    if (p >= places) return nullptr;  // none (-1) or past the points
    const size_t at = first[p];
    return first[p + 1] - at == saved ? values + at : nullptr;
  }
  // The value of a slot below `known` the run keeps one value of; null
  // when it is not found so.
  const float* single_at(size_t slot) const { return slot < single_count ? singles + slot : nullptr; }

  // The values of `slot` where they lie, as read_held_slots_series would
  // copy them for a reader of `times` values a series: a series with a
  // value at every saved time (`got` values), or the one value of a slot
  // the run keeps one of (`single`, `got` `times`). Null for any other slot
  // (a data series, one with gaps), which is read so.
  struct found {
    const float* at;
    int32_t got;
    bool single;
  };
  found find(size_t slot) const {
    if (slot >= known) return {nullptr, 0, false};
    switch (uses[kind[slot]]) {
      case SLOT_SERIES:
        return {series_at(slot), kept, false};
      case SLOT_SINGLE:
        return {single_at(slot), times, true};
      default:
        return {nullptr, 0, false};
    }
  }
};

// The finder of the run held now for a reader of `times` (above 0) values
// a series, which finds slots of one value too when `singles`: only for a
// reader that never fills such a column out where it lies. Without
// `points` the run's points are not gathered and no series is found (a
// reader of its store's rows takes each series slot at its position,
// `position_of`). One that finds nothing when no run is held.
held_series_finder held_series_finder_of(int32_t times, bool singles, bool points = true);

// For each of `count` slots whose series has a value at every saved time,
// its values in place (as read_held_slots_series would copy them, their
// count in got[i]), valid while the run is held; null for any other slot
// (a single value, data, a series with gaps), which is read as above.
void held_series_in_place(const int32_t* slots, int32_t count, int32_t times, const float** at, int32_t* got);
// The held run's store while its points are not gathered and the run has
// no data times, else null: a table reads its saving times' values row by
// row (store_rows, run_store.h), each series slot at its position among
// them (held_series_positions: -1 for a slot of another kind, or none).
const run_store_t* held_run_rows();
void held_series_positions(const int32_t* slots, int32_t count, int32_t* position);
// Time's saved values as the file's time axis gives them, and the single
// values as the file's model part keeps them (one per slot); false when no
// run is held.
bool held_run_axis(std::vector<float>* saved, const std::vector<float>** singles);
