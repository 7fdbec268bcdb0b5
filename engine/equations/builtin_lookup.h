#pragma once
// Lookups: tables of (x, y) points that a model uses as functions. The
// evaluation functions themselves are declared with the other built-ins in
// builtins.h; this header adds what the run set-up and the model files need:
// the stored form of a lookup record, the run's lookup value vector and the
// start state of the cached segment.
#include <cstdint>

#include "engine/equations/builtins.h"
#include "engine/foundation/memory.h"

// Stored form of a lookup record: nine words (five floats, four int32) and
// the 16-byte head node of the users list, little-endian.
constexpr uint32_t LOOKUP_RECORD_STORED_BYTES = 52;
// The lookup record that a stack cell names in the current run's arena, or
// null when the offset does not leave room for a whole record.
lookup_record* arena_lookup_at(float cell);
void lookup_record_decode(const uint8_t* bytes, lookup_record* record);
void lookup_record_encode(const lookup_record* record, uint8_t* bytes);

// The lookup value vector of the run: an append block of floats whose data
// starts at word 5; x_index and y_index of every record are word positions
// in it. The functions find it through its handle at every call, so the block
// may move while it grows. 0 (no vector) makes every lookup NA.
void set_lookup_value_block(handle_block block);
handle_block lookup_value_block();

// The points of one lookup, checked against the value vector: both runs lie
// within the block's used words and there is at least one point. A record
// that fails the check is NA for every lookup function, so that a damaged
// model never makes them read outside the vector.
struct lookup_points {
  const float* x;
  const float* y;
  int32_t n;
};
bool lookup_points_of(const lookup_record* lookup, lookup_points* points);

// The state a run starts from: segment 0 (width 4096 when the first two x
// values are equal). A lookup with a single point has no segment and starts
// beyond its last point instead. Records that fail the check are left alone.
void lookup_reset_cache(lookup_record* lookup);
