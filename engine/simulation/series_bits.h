#pragma once
// A series record's bitmap expanded over the times, as both the run file's
// readers and the run held in memory give a series back: a set bit takes the
// next stored value, a clear one repeats the last (on the data axis, and
// before the first value, NA). A byte of the bitmap at a time where its
// values are all there, and a run of bytes all set (a series that changes
// at every time) or all clear (one that holds still) as one copy or fill.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/foundation/na_value.h"

// `bits` covers `times` times; `values` holds `stored` values, as the run
// file lays them out (little-endian words, where they may lie at any byte)
// or as floats of this machine (`file_order` false). Returns the times
// written: `times`, or the first whose set bit finds no value left.
template <bool file_order>
inline int64_t expand_series_bits(const uint8_t* bits, const void* values, int64_t stored, int64_t times, bool data,
                                  float* destination) {
  const auto* words = static_cast<const unsigned char*>(values);
  auto value = [words](int64_t k) {
    uint32_t word;
    std::memcpy(&word, words + 4 * k, 4);
    if constexpr (file_order && std::endian::native != std::endian::little) word = __builtin_bswap32(word);
    return std::bit_cast<float>(word);
  };
  const float na = na_value();
  float current = na;
  int64_t next = 0;
  const int64_t whole_bytes = times >> 3;
  int64_t b = 0;  // the byte of the bitmap: times 8b to 8b + 7
  while (b < whole_bytes) {
    const unsigned byte = bits[b];
    if (byte == 0xFF || byte == 0) {
      // The run of such bytes, a word at a time.
      const uint64_t word = byte ? ~uint64_t{0} : 0;
      int64_t end = b + 1;
      for (uint64_t w; end + 8 <= whole_bytes && (std::memcpy(&w, bits + end, 8), w == word);) end += 8;
      while (end < whole_bytes && bits[end] == byte) ++end;
      float* to = destination + 8 * b;
      const int64_t n = 8 * (end - b);
      if (byte == 0) {
        const float held = data ? na : current;
        for (int64_t k = 0; k < n; ++k) to[k] = held;
        b = end;
        continue;
      }
      // Only the bytes whose values are all there; a value missing, the
      // one-at-a-time loop finds where.
      const int64_t have = std::min(n, (stored - next) & ~int64_t{7});
      if (have == 0) break;
      if constexpr (std::endian::native == std::endian::little || !file_order) {
        std::memcpy(to, words + 4 * next, static_cast<size_t>(4 * have));
      } else {
        for (int64_t k = 0; k < have; ++k) to[k] = value(next + k);
      }
      next += have;
      current = to[have - 1];
      b += have >> 3;
      continue;
    }
    float* to = destination + 8 * b;
    for (int j = 0; j < 8; ++j) {
      if ((byte >> j) & 1) {
        if (next >= stored) return 8 * b + j;
        current = value(next++);
        to[j] = current;
      } else {
        to[j] = data ? na : current;
      }
    }
    ++b;
  }
  int64_t t = 8 * b;
  for (; t < times; ++t) {
    if ((bits[t >> 3] >> (t & 7)) & 1) {
      if (next >= stored) return t;
      current = value(next++);
      destination[t] = current;
    } else {
      destination[t] = data ? na : current;
    }
  }
  return times;
}
