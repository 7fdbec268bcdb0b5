// A series record's bitmap expanded a byte (or a run of bytes) at a time is
// the series a time at a time gives: the same values, the same NAs, and the
// same stop where a set bit finds no value left, nothing written past it.
#include "engine/simulation/series_bits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/foundation/na_value.h"

namespace {

// A time at a time: a set bit takes the next value, a clear one repeats the
// last (NA before the first, and always on the data axis).
int64_t one_at_a_time(const std::vector<uint8_t>& bits, const std::vector<float>& values, int64_t stored, int64_t times,
                      bool data, float* destination) {
  int64_t next = 0;
  float current = na_value();
  for (int64_t t = 0; t < times; ++t) {
    if ((bits[size_t(t / 8)] >> (t % 8)) & 1) {
      if (next >= stored) return t;
      current = values[size_t(next++)];
      destination[t] = current;
    } else {
      destination[t] = data ? na_value() : current;
    }
  }
  return times;
}

TEST(SeriesBits, ExpandedAsATimeAtATimeExpandsIt) {
  uint32_t seed = 12345;
  auto coin = [&seed](int in) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % 100 < static_cast<uint32_t>(in);
  };
  const struct {
    const char* what;
    int64_t times;
    std::function<bool(int64_t)> set;
    int64_t missing;  // values fewer than set bits
  } cases[] = {
      {"changes at every time", 203, [](int64_t) { return true; }, 0},
      {"every time, values run out inside a byte", 203, [](int64_t) { return true; }, 70},
      {"every time, values run out at a byte's end", 200, [](int64_t) { return true; }, 8},
      {"every time, values run out in the last part byte", 203, [](int64_t) { return true; }, 1},
      {"holds still after a while", 300, [](int64_t t) { return t < 77; }, 0},
      {"holds still from the start", 300, [](int64_t t) { return t == 0; }, 0},
      {"nothing until a while in", 300, [](int64_t t) { return t >= 69; }, 0},
      {"nothing at all", 131, [](int64_t) { return false; }, 0},
      {"runs across words at odd bytes", 400, [](int64_t t) { return (t >= 24 && t < 24 + 8 * 11) || (t >= 200 && t < 330); }, 0},
      {"runs across words, values run out in the second", 400,
       [](int64_t t) { return (t >= 24 && t < 24 + 8 * 11) || (t >= 200 && t < 330); }, 40},
      {"now and then", 257, [&coin](int64_t) { return coin(30); }, 0},
      {"mostly", 257, [&coin](int64_t) { return coin(90); }, 0},
      {"mostly, values run out", 257, [&coin](int64_t) { return coin(90); }, 13},
      {"fewer times than a byte", 5, [](int64_t t) { return t != 2; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bits(size_t((c.times + 7) / 8), 0);
    int64_t set = 0;
    for (int64_t t = 0; t < c.times; ++t) {
      if (!c.set(t)) continue;
      bits[size_t(t / 8)] |= uint8_t(1 << (t % 8));
      ++set;
    }
    const int64_t stored = set - c.missing;
    std::vector<float> values(size_t(stored) + 1);
    for (size_t k = 0; k < values.size(); ++k) values[k] = 0.5f + static_cast<float>(k);
    // The values as a file lays them, one byte off a word's boundary.
    std::vector<unsigned char> file(4 * values.size() + 1);
    std::memcpy(file.data() + 1, values.data(), 4 * values.size());
    const float unwritten = -7.0f;
    for (const bool data : {false, true}) {
      std::vector<float> expected(size_t(c.times) + 1, unwritten), got = expected, from_file = expected;
      const int64_t n = one_at_a_time(bits, values, stored, c.times, data, expected.data());
      EXPECT_EQ(n, c.missing ? n : c.times);
      EXPECT_EQ(expand_series_bits<false>(bits.data(), values.data(), stored, c.times, data, got.data()), n) << data;
      EXPECT_EQ(expand_series_bits<true>(bits.data(), file.data() + 1, stored, c.times, data, from_file.data()), n) << data;
      EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), 4 * expected.size())) << data;
      EXPECT_EQ(0, std::memcmp(from_file.data(), expected.data(), 4 * expected.size())) << data;
    }
  }
}

}  // namespace
