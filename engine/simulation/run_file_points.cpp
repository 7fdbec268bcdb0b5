// The points of a run store gathered for the column layout: the store keeps
// each saving time's changes together, the file each position's points.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/cpu_features.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"

namespace {

// The number of set bits of each byte value (the build targets processors
// without a population count instruction).
constexpr auto bits_in_byte = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[size_t(b)] = uint8_t((b & 1) + table[size_t(b >> 1)]);
  return table;
}();

typedef float four_floats __attribute__((vector_size(16)));

// Four rows of four values turned into four columns.
inline void transpose(four_floats& a, four_floats& b, four_floats& c, four_floats& d) {
  const four_floats ab_low = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const four_floats ab_high = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const four_floats cd_low = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const four_floats cd_high = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(ab_low, cd_low, 0, 1, 4, 5);
  b = __builtin_shufflevector(ab_low, cd_low, 2, 3, 6, 7);
  c = __builtin_shufflevector(ab_high, cd_high, 0, 1, 4, 5);
  d = __builtin_shufflevector(ab_high, cd_high, 2, 3, 6, 7);
}

// The same eight by eight block on eight-wide registers (where the
// processor has AVX2): time k's eight values of positions p .. p + 7 are
// one load, the block turned by the usual eight by eight transpose, and
// each position's eight times one store; half the shuffles and loads of
// the four-wide turn.
__attribute__((target("avx2"))) void place_block_wide(const float* const* changed, const int32_t* d, uint8_t** at) {
  __m256 r[8];
  for (int k = 0; k < 8; ++k) r[k] = _mm256_loadu_ps(changed[k] + d[k]);
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  // s0: times 0-3 of positions 0 and 4 (low and high halves), s1 of 1 and
  // 5, s2 of 2 and 6, s3 of 3 and 7; s4 .. s7 the same for times 4-7.
  const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)), s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)), s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0)), s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0)), s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 out[8] = {_mm256_permute2f128_ps(s0, s4, 0x20), _mm256_permute2f128_ps(s1, s5, 0x20),
                         _mm256_permute2f128_ps(s2, s6, 0x20), _mm256_permute2f128_ps(s3, s7, 0x20),
                         _mm256_permute2f128_ps(s0, s4, 0x31), _mm256_permute2f128_ps(s1, s5, 0x31),
                         _mm256_permute2f128_ps(s2, s6, 0x31), _mm256_permute2f128_ps(s3, s7, 0x31)};
  for (int i = 0; i < 8; ++i) {
    _mm256_storeu_ps(reinterpret_cast<float*>(at[i]), out[i]);
    at[i] += sizeof out[i];
  }
}

}  // namespace

gathered_points gather_points(const run_store_t* store, int64_t times) {
  gathered_points out;
  gather_points(store, times, out);
  return out;
}

void gather_points(const run_store_t* store, int64_t times, gathered_points& out) {
  count_points(store, times, out);
  if (!store) return;
  // Every point is written exactly once: the room is not cleared. A room
  // grown for more points has some over: the next re-run's changes differ a
  // little, and a fresh room costs more than the gathering.
  const size_t count = out.first.size() - 1;
  const size_t points = std::max<size_t>(out.first[count], 1);
  if (points > out.values_room) {
    const size_t most = std::max<size_t>(count * static_cast<size_t>(std::max<int64_t>(times, 1)), points);
    out.values_room = std::min(points + points / 8, most);
    out.values.reset(new float[out.values_room]);
  }
  out.offset.resize(count);
  for (size_t p = 0; p < count; ++p) out.offset[p] = out.first[p] * sizeof(float);
  place_points(store, times, out, reinterpret_cast<uint8_t*>(out.values.get()));
}

void count_points(const run_store_t* store, int64_t times, gathered_points& out) {
  // In one walk to count and one to copy (a series per position, grown
  // point by point, cost more in allocation than the writing of the file).
  // A change map's byte holds the bits of eight consecutive saving times,
  // the k-th time of a group under bit k: the byte of a position is its
  // bitmap byte for the group as it stands, so the first walk copies and
  // counts bytes, one a position and group. The first time always has a
  // point (the store records changes against zero).
  out.bitmap_bytes = 0;
  out.bits.clear();
  out.first.clear();
  out.in_file = 0;
  out.file_at = 0;
  out.store = store;
  out.store_version = store ? store->version : 0;
  out.times = times;
  if (!store) return;
  const auto count = static_cast<size_t>(std::max(store->saved_slot_count, 0));
  out.bitmap_bytes = run_bitmap_bytes(times);
  out.bits.assign(count * out.bitmap_bytes, 0);
  out.first.assign(count + 1, 0);
  // Eight groups at a time: a position's bytes of them are neighbours in
  // its bitmap, written together (written one a group, a position's bytes
  // were a bitmap apart and each went to a line of its own).
  uint8_t* __restrict bits = out.bits.data();
  size_t* __restrict counts = out.first.data() + 1;
  const size_t stride = out.bitmap_bytes;
  int64_t t = 0;
  for (const store_node* node = store->head; node && t < times;) {
    const auto group = static_cast<size_t>(t / 8);
    const uint8_t* maps[8];
    uint8_t present[8] = {};
    size_t groups = 0;
    for (; groups < 8 && node && t < times; ++groups) {
      // The times of this group that the store holds and the file wants.
      maps[groups] = node->change_map;
      for (; node && t < times && node->change_map == maps[groups]; node = node->next, ++t)
        present[groups] |= static_cast<uint8_t>(node->mask);
    }
    const uint8_t first_time = group == 0 ? 1 : 0;
    for (size_t p = 0; p < count; ++p) {
      uint8_t bytes[8];
      size_t points = 0;
      for (size_t g = 0; g < groups; ++g) {
        bytes[g] = static_cast<uint8_t>((maps[g][p] & present[g]) | (g == 0 ? first_time : 0));
        points += bits_in_byte[bytes[g]];
      }
      std::memcpy(bits + p * stride + group, bytes, groups);
      counts[p] += points;
    }
  }
  for (size_t p = 0; p < count; ++p) out.first[p + 1] += out.first[p];
}

void place_points(const run_store_t* store, int64_t times, const gathered_points& counted, uint8_t* base) {
  if (!store) return;
  const size_t count = counted.first.size() - 1;
  // The values, a group of eight saving times at a time (they share one
  // change map): a position's points of the group are neighbours in its
  // run of values. Eight positions that all changed at all eight times (a
  // model whose values move at every step) are an eight by eight block:
  // eight values read in a row from each time, eight written in a row to
  // each position. Walking time by time wrote one value into each
  // position's run in turn, a page apart, and most of the gathering's time
  // went in missing the cache and the address translations. A position's
  // run may lie anywhere in a file's bytes, so it is written byte-wise.
  static const bool wide = cpu_has_avx2();
  std::vector<uint8_t*> next(count);
  for (size_t p = 0; p < count; ++p) next[p] = base + counted.offset[p];
  uint8_t** __restrict at = next.data();
  int64_t t = 0;
  for (const store_node* node = store->head; node && t < times;) {
    const uint8_t* __restrict map = node->change_map;
    const auto group = static_cast<size_t>(t / 8);
    // Each time's changed values, by its bit, and how many are used.
    const float* changed[8] = {};
    int32_t available[8] = {};
    int32_t d[8] = {};
    uint8_t present = 0;
    for (; node && t < times && node->change_map == map; node = node->next, ++t) {
      const int k = std::countr_zero(static_cast<uint32_t>(node->mask) | 0x100u);
      if (k > 7) continue;
      changed[k] = node->values;
      available[k] = node->value_count;
      present |= static_cast<uint8_t>(1u << k);
    }
    // The first time always has a point: the zero the store compared with
    // where it recorded no change.
    const uint8_t first_time = group == 0 ? 1 : 0;
    int32_t least_left = 0;  // values every time of the group still has
    const auto refresh = [&] {
      least_left = available[0] - d[0];
      for (int k = 1; k < 8; ++k) least_left = std::min(least_left, available[k] - d[k]);
    };
    refresh();
    size_t p = 0;
    while (p < count) {
      if (present == 0xFF && p + 8 <= count && least_left >= 8) {
        uint64_t word;
        std::memcpy(&word, map + p, sizeof word);
        if (word == ~uint64_t{0} && wide) {
          place_block_wide(changed, d, at + p);
          for (int k = 0; k < 8; ++k) d[k] += 8;
          least_left -= 8;
          p += 8;
          continue;
        }
        if (word == ~uint64_t{0}) {
          // Time k's eight values, positions p to p + 3 in lo[k] and the
          // next four in hi[k]; turned in registers, lo[i] holds times 0
          // to 3 of position p + i and lo[4 + i] times 4 to 7 (moved,
          // never computed). Gathered a value at a time through a block on
          // the stack, the values cost three times as much.
          four_floats lo[8], hi[8];
          for (int k = 0; k < 8; ++k) {
            std::memcpy(&lo[k], changed[k] + d[k], sizeof lo[k]);
            std::memcpy(&hi[k], changed[k] + d[k] + 4, sizeof hi[k]);
          }
          transpose(lo[0], lo[1], lo[2], lo[3]);
          transpose(lo[4], lo[5], lo[6], lo[7]);
          transpose(hi[0], hi[1], hi[2], hi[3]);
          transpose(hi[4], hi[5], hi[6], hi[7]);
          for (size_t i = 0; i < 4; ++i) {
            uint8_t* to = at[p + i];
            std::memcpy(to, &lo[i], sizeof lo[i]);
            std::memcpy(to + sizeof lo[i], &lo[4 + i], sizeof lo[i]);
            at[p + i] = to + 2 * sizeof lo[i];
            to = at[p + 4 + i];
            std::memcpy(to, &hi[i], sizeof hi[i]);
            std::memcpy(to + sizeof hi[i], &hi[4 + i], sizeof hi[i]);
            at[p + 4 + i] = to + 2 * sizeof hi[i];
          }
          for (int k = 0; k < 8; ++k) d[k] += 8;
          least_left -= 8;
          p += 8;
          continue;
        }
      }
      const auto own = static_cast<uint8_t>(map[p] & present);
      uint8_t* __restrict to = at[p];
      for (uint32_t bits = own | first_time; bits; bits &= bits - 1) {
        const int k = std::countr_zero(bits);
        float value = 0.0f;
        if (own >> k & 1) {
          if (d[k] < available[k]) value = changed[k][d[k]];
          ++d[k];
        }
        std::memcpy(to, &value, sizeof value);
        to += sizeof value;
      }
      at[p] = to;
      if (own) refresh();
      ++p;
    }
  }
}

const uint8_t* gathered_points::value_bytes() const {
  if (in_file == 0) return reinterpret_cast<const uint8_t*>(values.get());
  int64_t size = 0;
  const uint8_t* bytes = vfile_closed_bytes(in_file, &size);
  return bytes && size >= file_at ? bytes + file_at : nullptr;
}

void gathered_points::expand(size_t p, int64_t times, float* out) const {
  const uint8_t* map = bits_of(p);
  const uint8_t* stored = value_bytes() + offset[p];
  const size_t n = count_of(p);
  size_t next = 0;
  float current = na_value();
  for (int64_t t = 0; t < times; ++t) {
    if (static_cast<size_t>(t / 8) < bitmap_bytes && (map[t / 8] >> (t % 8) & 1) && next < n)
      std::memcpy(&current, stored + sizeof(float) * next++, sizeof current);
    out[t] = current;
  }
}
