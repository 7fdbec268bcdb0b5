// Lookup records: stored form, the value vector, and evaluation by linear
// interpolation through a cached segment, which is the hot path of every
// simulation step.
#include "engine/equations/builtin_lookup.h"

#include <bit>
#include <cfloat>

#include "engine/equations/run_arena.h"
#include "engine/foundation/chunk_file.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_db.h"

static_assert(LOOKUP_RECORD_STORED_BYTES == LOOKUP_RECORD_BYTES);
static_assert(LOOKUP_RECORD_STORED_BYTES == 4 * LOOKUP_RECORD_WORDS);

namespace {

const double NA = std::bit_cast<float>(NA_BITS);
// The width of the end states: any positive number works, because their rise
// is 0; the run set-up also uses it for a first segment of zero width.
constexpr float END_STATE_WIDTH = 4096.0f;

handle_block value_block = 0;

float get_float(const uint8_t* p) { return std::bit_cast<float>(get_le32(p)); }
int32_t get_int(const uint8_t* p) { return static_cast<int32_t>(get_le32(p)); }

void cache_segment(lookup_record* lk, const lookup_points& p, int32_t k) {
  lk->cached_index = k;
  lk->cached_x0 = p.x[k];
  lk->cached_x1 = p.x[k + 1];
  lk->cached_y0 = p.y[k];
  lk->cached_width = p.x[k + 1] - p.x[k];
  lk->cached_rise = p.y[k + 1] - p.y[k];
}

void cache_below_first(lookup_record* lk, const lookup_points& p) {
  lk->cached_index = -1;
  lk->cached_x0 = -FLT_MAX;
  lk->cached_x1 = p.x[0];
  lk->cached_y0 = p.y[0];
  lk->cached_width = END_STATE_WIDTH;
  lk->cached_rise = 0.0f;
}

void cache_beyond_last(lookup_record* lk, const lookup_points& p) {
  lk->cached_index = p.n - 1;
  lk->cached_x0 = p.x[p.n - 1];
  lk->cached_x1 = FLT_MAX;
  lk->cached_y0 = p.y[p.n - 1];
  lk->cached_width = END_STATE_WIDTH;
  lk->cached_rise = 0.0f;
}

}  // namespace

void lookup_record_decode(const uint8_t* b, lookup_record* r) {
  r->cached_y0 = get_float(b + 0);
  r->cached_width = get_float(b + 4);
  r->cached_rise = get_float(b + 8);
  r->cached_x0 = get_float(b + 12);
  r->cached_x1 = get_float(b + 16);
  r->x_index = get_int(b + 20);
  r->y_index = get_int(b + 24);
  r->cached_index = get_int(b + 28);
  r->point_count = get_int(b + 32);
  for (int i = 0; i < 4; ++i) r->users[i] = get_le32(b + 36 + 4 * i);
}

void lookup_record_encode(const lookup_record* r, uint8_t* b) {
  put_le32(b + 0, std::bit_cast<uint32_t>(r->cached_y0));
  put_le32(b + 4, std::bit_cast<uint32_t>(r->cached_width));
  put_le32(b + 8, std::bit_cast<uint32_t>(r->cached_rise));
  put_le32(b + 12, std::bit_cast<uint32_t>(r->cached_x0));
  put_le32(b + 16, std::bit_cast<uint32_t>(r->cached_x1));
  put_le32(b + 20, static_cast<uint32_t>(r->x_index));
  put_le32(b + 24, static_cast<uint32_t>(r->y_index));
  put_le32(b + 28, static_cast<uint32_t>(r->cached_index));
  put_le32(b + 32, static_cast<uint32_t>(r->point_count));
  for (int i = 0; i < 4; ++i) put_le32(b + 36 + 4 * i, r->users[i]);
}

void set_lookup_value_block(handle_block block) { value_block = block; }
handle_block lookup_value_block() { return value_block; }

bool lookup_points_of(const lookup_record* lk, lookup_points* p) {
  if (!lk || value_block == 0) return false;
  const uint32_t* w = hblock_words(value_block);
  if (!w) return false;
  int64_t used = w[HB_USED_WORD];
  int64_t n = lk->point_count;
  auto fits = [&](int64_t first) { return first >= HBLOCK_HEADER_WORDS && first + n <= used; };
  if (n < 1 || !fits(lk->x_index) || !fits(lk->y_index)) return false;
  p->x = reinterpret_cast<const float*>(w + lk->x_index);
  p->y = reinterpret_cast<const float*>(w + lk->y_index);
  p->n = lk->point_count;
  return true;
}

void lookup_reset_cache(lookup_record* lk) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return;
  if (p.n < 2) {
    cache_beyond_last(lk, p);
    return;
  }
  cache_segment(lk, p, 0);
  if (p.x[0] == p.x[1]) lk->cached_width = END_STATE_WIDTH;
}

double lookup_interpolate(lookup_record* lk, double x) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  if (x < lk->cached_x0) {
    int32_t i = lk->cached_index;
    int32_t k = -1;
    if (i > p.n - 1) i = p.n - 1;  // a cache from a record of another size
    for (int32_t j = i - 1; j >= 0; --j) {
      if (x >= p.x[j]) {
        k = j;
        break;
      }
    }
    // Below every point (including a cache that was already below-first,
    // which only an x below the largest negative float reaches).
    if (k < 0) {
      cache_below_first(lk, p);
      return p.y[0];
    }
    cache_segment(lk, p, k);
  } else if (x > lk->cached_x1) {
    int32_t i = lk->cached_index + 1;
    if (i < 0) i = 0;
    while (i < p.n && x > p.x[i]) ++i;
    if (i >= p.n) {
      cache_beyond_last(lk, p);
      return p.y[p.n - 1];
    }
    // i is at least 1 here unless the cache did not match the points
    if (i == 0) {
      cache_below_first(lk, p);
      return p.y[0];
    }
    cache_segment(lk, p, i - 1);
  }
  return (x - lk->cached_x0) / lk->cached_width * lk->cached_rise + lk->cached_y0;
}

double lookup_extrapolate(lookup_record* lk, double x) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  int32_t n = p.n;
  // With one point, or two equal x values at an end, there is no slope to
  // carry on with: the end value is held as interpolation holds it.
  if (n >= 2 && x < p.x[0] && p.x[1] > p.x[0])
    return p.y[0] - (double{p.y[1]} - p.y[0]) * (p.x[0] - x) / (double{p.x[1]} - p.x[0]);
  if (n >= 2 && x > p.x[n - 1] && p.x[n - 1] > p.x[n - 2])
    return p.y[n - 1] + (double{p.y[n - 1]} - p.y[n - 2]) * (x - p.x[n - 1]) / (double{p.x[n - 1]} - p.x[n - 2]);
  return lookup_interpolate(lk, x);
}

lookup_record* arena_lookup_at(float cell) {
  uint32_t offset = cell_offset(cell);
  const run_arena& ar = interp_arena;
  if (offset == 0 || offset >= ar.size || ar.size - offset < LOOKUP_RECORD_WORDS) return nullptr;
  return reinterpret_cast<lookup_record*>(ar.words + offset);
}
