#include "engine/simulation/table_numbers.h"

#include <immintrin.h>

#include "engine/foundation/cpu_features.h"
#include "engine/simulation/table_number.h"

namespace {

using namespace table_number_detail;

// Eight numbers at a time, as put_table_number lays out one (see there),
// the steps on eight 32-bit lanes where they fit and the scaling on two
// fours of doubles:
//  - the decimal exponent x from the binary one and the threshold table;
//    zeros take x = 0, and x is held to -6 .. 6 (the forms laid out here
//    are x = -4 .. 5; the others only pass through);
//  - the magnitude times 10^(5 - x), rounded to a whole number of six
//    digits; a fraction near a half goes the exact way (one place past the
//    forms laid out), and 999999.5 and up is 100000 one place up;
//  - the six digits in two groups of three from a table, whose fourth
//    byte tells how many digits count;
//  - the record: the digits and the bytes a text is made of (a point, a
//    tab, a minus, a zero, and the length) shuffled into place by a pattern
//    picked by x and the sign. A form not laid out picks a pattern that
//    leaves the length 0.

// The digits of 0 .. 999 as the low bytes of a word; the high byte, for
// the first three of six, the number of digits up to the last that is not
// 0 (0 for 000), and for the last three 3 more (0 for 000): the larger of
// a number's two is its count of digits up to the last that is not 0.
constexpr int digit_count(uint32_t i) { return i == 0 ? 0 : i % 100 == 0 ? 1 : i % 10 == 0 ? 2 : 3; }
constexpr std::array<uint32_t, 1000> first_digits = [] {
  std::array<uint32_t, 1000> t{};
  for (uint32_t i = 0; i < 1000; ++i) t[i] = three_digits[i] | static_cast<uint32_t>(digit_count(i)) << 24;
  return t;
}();
constexpr std::array<uint32_t, 1000> last_digits = [] {
  std::array<uint32_t, 1000> t{};
  for (uint32_t i = 0; i < 1000; ++i) t[i] = three_digits[i] | static_cast<uint32_t>(i ? digit_count(i) + 3 : 0) << 24;
  return t;
}();

// The thresholds from 10^-38 (whose entry only zeros and subnormals read).
constexpr std::array<uint32_t, std::size(thresholds) + 1> thresholds_from = [] {
  std::array<uint32_t, std::size(thresholds) + 1> t{};
  for (size_t i = 0; i < std::size(thresholds); ++i) t[i + 1] = thresholds[i];
  return t;
}();
constexpr int THRESHOLDS_FROM = LEAST_THRESHOLD - 1;

// 10^(5 - x) for x = -6 .. 6, as the compiler rounds the literals.
constexpr int LEAST_X = -6, MOST_X = 6;
constexpr std::array<double, MOST_X - LEAST_X + 1> powers = [] {
  std::array<double, MOST_X - LEAST_X + 1> p{};
  for (int x = LEAST_X; x <= MOST_X; ++x) p[static_cast<size_t>(x - LEAST_X)] = decimal_powers[5 - x - LEAST_POWER];
  return p;
}();

// The bytes a record's text is shuffled from: the digits at 0-2 and 4-6,
// then a point, a tab, a minus and a zero, the length last.
constexpr int8_t POINT = 8, TAB = 9, MINUS = 10, ZERO = 11, LENGTH = 15, NOTHING = -128;
constexpr int8_t digit_at(int j) { return static_cast<int8_t>(j < 3 ? j : j + 1); }

// The pattern for x = -6 .. 7 (one place up from 6 may come) and the sign:
// fixed for 0 .. 5, "0." and zeros for -4 .. -1, and nothing (length 0)
// for the rest. Held as two tables of eight bytes, so that each half is
// one lane of a gather.
constexpr int PATTERN_FROM = LEAST_X, PATTERN_TO = MOST_X + 1;
constexpr size_t PATTERNS = 2 * (PATTERN_TO - PATTERN_FROM + 1);
struct patterns_t {
  uint64_t low[PATTERNS], high[PATTERNS];
};
constexpr patterns_t patterns = [] {
  patterns_t p{};
  for (int x = PATTERN_FROM; x <= PATTERN_TO; ++x)
    for (int negative = 0; negative < 2; ++negative) {
      int8_t b[16];
      for (int8_t& v : b) v = NOTHING;
      int at = 0;
      if (x >= -4 && x <= 5) {
        b[at++] = TAB;
        if (negative) b[at++] = MINUS;
        if (x >= 0) {
          for (int j = 0; j <= x; ++j) b[at++] = digit_at(j);
          b[at++] = POINT;
          for (int j = x + 1; j < 6; ++j) b[at++] = digit_at(j);
        } else {
          b[at++] = ZERO;
          b[at++] = POINT;
          for (int k = 0; k < -x - 1; ++k) b[at++] = ZERO;
          for (int j = 0; j < 6; ++j) b[at++] = digit_at(j);
        }
        b[15] = LENGTH;
      }
      const size_t i = static_cast<size_t>(2 * (x - PATTERN_FROM) + negative);
      for (int k = 0; k < 8; ++k) {
        p.low[i] |= uint64_t{static_cast<uint8_t>(b[k])} << (8 * k);
        p.high[i] |= uint64_t{static_cast<uint8_t>(b[8 + k])} << (8 * k);
      }
    }
  return p;
}();

// A fraction this near a half goes the exact way: the scaled number is
// within 2.3e-10 of the exact one (two roundings of a product below 10^6).
constexpr double NEAR_HALF = 0.5 - 1.2e-9;

// The records of eight numbers: those of numbers 0 and 4 in the low and
// high halves of r04, and so on; and the high halves of their patterns,
// numbers 0, 1, 4, 5 in left_a and 2, 3, 6, 7 in left_b, whose top bit is
// set where a number was not laid out.
struct eight_records {
  __m256i r04, r15, r26, r37, left_a, left_b;
};

// Lays out the eight numbers whose bits are `bits`. `thousand` is 1000 in
// each lane, kept in a register by the caller (the compiler would multiply
// by it in five shifts and adds); with `past` the lanes it sets are taken
// as laid out.
template <bool tail>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline eight_records records_of_eight(__m256i bits, __m256i thousand,
                                                                                               __m256i past) {
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF));
  // floor(binary exponent * log10(2)) + 1, and one less below its threshold.
  __m256i x = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(magnitude, 23), _mm256_set1_epi32(78913)),
                                                 _mm256_set1_epi32(127 * 78913 - (1 << 18))),
                                18);
  const __m256i threshold = _mm256_mask_i32gather_epi32(
      _mm256_setzero_si256(), reinterpret_cast<const int*>(thresholds_from.data() - THRESHOLDS_FROM), x, ones, 4);
  x = _mm256_add_epi32(x, _mm256_cmpgt_epi32(threshold, magnitude));
  x = _mm256_andnot_si256(_mm256_cmpeq_epi32(magnitude, _mm256_setzero_si256()), x);
  x = _mm256_min_epi32(_mm256_max_epi32(x, _mm256_set1_epi32(LEAST_X)), _mm256_set1_epi32(MOST_X));
  // The scaling, four and four; the rounding to nearest, and a fraction
  // near a half made a NaN, which comes out of the conversion negative.
  const double* power = powers.data() - LEAST_X;
  const __m128i x_low = _mm256_castsi256_si128(x), x_high = _mm256_extracti128_si256(x, 1);
  const __m256d scaled_low = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(_mm256_castsi256_ps(magnitude))),
                                           _mm256_mask_i32gather_pd(_mm256_setzero_pd(), power, x_low, _mm256_castsi256_pd(ones), 8));
  const __m256d scaled_high = _mm256_mul_pd(_mm256_cvtps_pd(_mm_castsi128_ps(_mm256_extracti128_si256(magnitude, 1))),
                                            _mm256_mask_i32gather_pd(_mm256_setzero_pd(), power, x_high, _mm256_castsi256_pd(ones), 8));
  const __m256d sign = _mm256_set1_pd(-0.0), near_half = _mm256_set1_pd(NEAR_HALF);
  const __m256d rounded_low = _mm256_round_pd(scaled_low, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256d rounded_high = _mm256_round_pd(scaled_high, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256d near_low = _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(scaled_low, rounded_low)), near_half, _CMP_GT_OQ);
  const __m256d near_high = _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(scaled_high, rounded_high)), near_half, _CMP_GT_OQ);
  // Too large a number (x held at 6) converts negative too.
  __m256i whole = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_or_pd(rounded_high, near_high)),
                                   _mm256_cvttpd_epi32(_mm256_or_pd(rounded_low, near_low)));
  const __m256i carried = _mm256_cmpgt_epi32(whole, _mm256_set1_epi32(999999));
  whole = _mm256_blendv_epi8(whole, _mm256_set1_epi32(100000), carried);
  x = _mm256_sub_epi32(x, carried);
  // Not laid out (a negative whole): x past the patterns that write.
  x = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(_mm256_set1_epi32(PATTERN_TO)),
                                           _mm256_castsi256_ps(whole)));
  // The two groups of three digits (whole / 1000 in single precision is
  // exact for 0 .. 999999 once half a thousandth is added).
  const __m256i first =
      _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(whole), _mm256_set1_ps(0.001f), _mm256_set1_ps(0.0005f)));
  const __m256i last = _mm256_sub_epi32(whole, _mm256_mullo_epi32(first, thousand));
  const __m256i laid = _mm256_xor_si256(whole, ones);  // the sign: whole >= 0
  const __m256i first_text =
      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(first_digits.data()), first, laid, 4);
  const __m256i last_text =
      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(last_digits.data()), last, laid, 4);
  // The length with the tab (and a minus): 2, the digits up to the point
  // (x + 1 when x is 0 or more, else "0"), and s = counted - x more where
  // digits follow the point (s > 1: the point and s - 1 digits; those of
  // "0." and its zeros when x is below 0, where s is always above 1).
  const __m256i negative = _mm256_srai_epi32(bits, 31);
  const __m256i counted = _mm256_max_epu32(_mm256_srli_epi32(first_text, 24), _mm256_srli_epi32(last_text, 24));
  const __m256i after = _mm256_sub_epi32(counted, x);
  const __m256i length = _mm256_sub_epi32(
      _mm256_add_epi32(_mm256_and_si256(after, _mm256_cmpgt_epi32(after, _mm256_set1_epi32(1))),
                       _mm256_add_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(2))),
      negative);
  // Each record's source: the digits as the low word, the point, tab,
  // minus, zero and the length as the high one. The lanes in 64 bits hold
  // numbers 0, 1, 4, 5 (a) and 2, 3, 6, 7 (b).
  const __m256i signs = _mm256_set1_epi32('.' | '\t' << 8 | '-' << 16 | '0' << 24);
  const __m256i length_byte = _mm256_slli_epi32(length, 24);
  const __m256i low_a = _mm256_unpacklo_epi32(first_text, last_text), low_b = _mm256_unpackhi_epi32(first_text, last_text);
  const __m256i high_a = _mm256_unpacklo_epi32(signs, length_byte), high_b = _mm256_unpackhi_epi32(signs, length_byte);
  // The patterns, in the same order.
  if constexpr (tail) x = _mm256_andnot_si256(past, x);
  const __m256i pick = _mm256_permute4x64_epi64(_mm256_sub_epi32(_mm256_add_epi32(x, x), negative), 0xD8);
  const long long* pattern_low = reinterpret_cast<const long long*>(patterns.low) - 2 * PATTERN_FROM;
  const long long* pattern_high = reinterpret_cast<const long long*>(patterns.high) - 2 * PATTERN_FROM;
  const __m128i pick_a = _mm256_castsi256_si128(pick), pick_b = _mm256_extracti128_si256(pick, 1);
  const __m256i pattern_low_a = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), pattern_low, pick_a, ones, 8);
  const __m256i pattern_high_a = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), pattern_high, pick_a, ones, 8);
  const __m256i pattern_low_b = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), pattern_low, pick_b, ones, 8);
  const __m256i pattern_high_b = _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), pattern_high, pick_b, ones, 8);
  const __m256i r04 = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(low_a, high_a), _mm256_unpacklo_epi64(pattern_low_a, pattern_high_a));
  const __m256i r15 = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(low_a, high_a), _mm256_unpackhi_epi64(pattern_low_a, pattern_high_a));
  const __m256i r26 = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(low_b, high_b), _mm256_unpacklo_epi64(pattern_low_b, pattern_high_b));
  const __m256i r37 = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(low_b, high_b), _mm256_unpackhi_epi64(pattern_low_b, pattern_high_b));
  return {r04, r15, r26, r37, pattern_high_a, pattern_high_b};
}

// Lays out the eight numbers base[offsets[0..7]] (gathered), storing each
// record in its place; returns the high halves of their patterns, whose top
// bit is set where a number was not laid out.
template <bool tail>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline __m256i lay_out_eight(const float* base, const int32_t* offsets,
                                                                                       const int32_t* places, char* records,
                                                                                       __m256i thousand, __m256i past) {
  const __m256i bits = _mm256_castps_si256(_mm256_mask_i32gather_ps(_mm256_setzero_ps(), base,
                                                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets)),
                                                                     _mm256_castsi256_ps(_mm256_set1_epi32(-1)), 4));
  const auto [r04, r15, r26, r37, left_a, left_b] = records_of_eight<tail>(bits, thousand, past);
  auto put = [records](int32_t place, __m128i record) { _mm_storeu_si128(reinterpret_cast<__m128i*>(records + place), record); };
  put(places[0], _mm256_castsi256_si128(r04));
  put(places[4], _mm256_extracti128_si256(r04, 1));
  put(places[1], _mm256_castsi256_si128(r15));
  put(places[5], _mm256_extracti128_si256(r15, 1));
  put(places[2], _mm256_castsi256_si128(r26));
  put(places[6], _mm256_extracti128_si256(r26, 1));
  put(places[3], _mm256_castsi256_si128(r37));
  put(places[7], _mm256_extracti128_si256(r37, 1));
  return _mm256_or_si256(left_a, left_b);
}

// The loop apart, so that the constants stay in registers across it.
__attribute__((target("avx2,fma"))) bool lay_out_all(const float* base, const int32_t* offsets, const int32_t* places,
                                                     size_t count, char* records) {
  __m256i thousand = _mm256_set1_epi32(1000);
  asm("" : "+x"(thousand));
  const __m256i none = _mm256_setzero_si256();
  __m256i left = none;
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    left = _mm256_or_si256(left, lay_out_eight<false>(base, offsets + i, places + i, records, thousand, none));
  if (i < count) {
    // The lanes past the count are not asked about.
    const __m256i past = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(count - i) - 1));
    left = _mm256_or_si256(left, lay_out_eight<true>(base, offsets + i, places + i, records, thousand, past));
  }
  return _mm256_movemask_pd(_mm256_castsi256_pd(left)) == 0;
}

// Eight rows at a time: a column's eight values are one plain load, and its
// eight records go to the same place in eight rows of records, so neither
// the values nor the places are gathered.
__attribute__((target("avx2,fma"))) unsigned lay_out_rows(const float* base, const int32_t* offsets, const int32_t* places,
                                                          size_t count, char* records, size_t row_bytes) {
  __m256i thousand = _mm256_set1_epi32(1000);
  asm("" : "+x"(thousand));
  const __m256i none = _mm256_setzero_si256();
  __m256i left_a = none, left_b = none;
  const size_t three_rows = 3 * row_bytes;
  for (size_t i = 0; i < count; ++i) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + offsets[i]));
    const eight_records e = records_of_eight<false>(bits, thousand, none);
    char* const row0 = records + places[i];
    char* const row4 = row0 + 4 * row_bytes;
    auto put = [](char* at, __m128i record) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), record); };
    put(row0, _mm256_castsi256_si128(e.r04));
    put(row4, _mm256_extracti128_si256(e.r04, 1));
    put(row0 + row_bytes, _mm256_castsi256_si128(e.r15));
    put(row4 + row_bytes, _mm256_extracti128_si256(e.r15, 1));
    put(row0 + 2 * row_bytes, _mm256_castsi256_si128(e.r26));
    put(row4 + 2 * row_bytes, _mm256_extracti128_si256(e.r26, 1));
    put(row0 + three_rows, _mm256_castsi256_si128(e.r37));
    put(row4 + three_rows, _mm256_extracti128_si256(e.r37, 1));
    left_a = _mm256_or_si256(left_a, e.left_a);
    left_b = _mm256_or_si256(left_b, e.left_b);
  }
  // left_a holds rows 0, 1, 4, 5 and left_b rows 2, 3, 6, 7.
  const unsigned a = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(left_a)));
  const unsigned b = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(left_b)));
  return (a & 3) | (b & 3) << 2 | (a & 12) << 2 | (b & 12) << 4;
}

}  // namespace

bool table_numbers_vectored() {
  static const bool vectored = cpu_has_avx2() && cpu_has_fma();
  return vectored;
}

bool lay_out_table_numbers(const float* base, const int32_t* offsets, const int32_t* places, size_t count,
                           char* records) {
  if (!table_numbers_vectored()) {
    for (size_t i = 0; i < count; ++i) records[places[i] + TABLE_RECORD_LENGTH] = 0;
    return count == 0;
  }
  return lay_out_all(base, offsets, places, count, records);
}

unsigned lay_out_table_rows(const float* base, const int32_t* offsets, const int32_t* places, size_t count, char* records,
                            size_t row_bytes) {
  if (!table_numbers_vectored()) {
    for (size_t i = 0; i < count; ++i)
      for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k) records[places[i] + k * row_bytes + TABLE_RECORD_LENGTH] = 0;
    return count ? (1u << TABLE_ROWS_AT_ONCE) - 1 : 0;
  }
  return lay_out_rows(base, offsets, places, count, records, row_bytes);
}
