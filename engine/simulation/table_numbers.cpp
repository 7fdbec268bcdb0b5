#include "engine/simulation/table_numbers.h"

#include <immintrin.h>

#include "engine/foundation/cpu_features.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/table_number.h"

namespace {

using namespace table_number_detail;

// Eight numbers at a time, as put_table_number lays out one (see there),
// the steps on eight 32-bit lanes where they fit and the scaling on two
// fours of doubles:
//  - the decimal exponent x from the binary one and the threshold of the
//    next power;
//    zeros take x = 0, and x is held to -6 .. 6 (the forms laid out here
//    are x = -4 .. 5; the others only pass through);
//  - the magnitude times 10^(5 - x), rounded to a whole number of six
//    digits; a fraction near a half goes the exact way (one place past the
//    forms laid out), and 999999.5 and up is 100000 one place up;
//  - the six digits in two groups of three, each worked out with how
//    many of its digits count in its fourth byte;
//  - the record: the digits and the bytes a text is made of (a point, a
//    tab, a minus, a zero, and the length) shuffled into place by a pattern
//    picked by x and the sign. A form not laid out picks a pattern that
//    leaves the length 0.

// Nothing here is looked up by a gather: on the server parts this runs on
// a gather waits for its loads one after another (some thirty cycles for
// eight), and the lay-out took nine of them for eight numbers. Small tables
// are picked from registers, the digits are worked out, and the patterns
// are read one 16-byte load a number.

// The thresholds of the decimal exponents the lay-out can tell apart, from
// 10^-6: below them a number is held at -6 whichever way its threshold
// goes, above them at 6. Two registers of eight.
constexpr int WINDOW_FROM = -6;
// Sixteen 32-bit entries as two registers of eight, each loaded whole.
template <class T>
struct two_registers {
  alignas(32) T low[8];
  alignas(32) T high[8];
};
constexpr two_registers<uint32_t> threshold_window = [] {
  two_registers<uint32_t> w{};
  for (int j = 0; j < 8; ++j) {
    w.low[j] = thresholds[WINDOW_FROM + j - LEAST_THRESHOLD];
    w.high[j] = thresholds[WINDOW_FROM + 8 + j - LEAST_THRESHOLD];
  }
  return w;
}();

// 10^(5 - x) for x = -6 .. 6, as the compiler rounds the literals, in
// registers of four (the last but one entry).
constexpr int LEAST_X = -6, MOST_X = 6;
struct alignas(32) powers_t {
  double p[16];
};
constexpr powers_t powers = [] {
  powers_t t{};
  for (int x = LEAST_X; x <= MOST_X; ++x) t.p[x - LEAST_X] = decimal_powers[5 - x - LEAST_POWER];
  return t;
}();

// The powers of ten the lay-out scales by, 10^(5 - x) for x = -6 .. 5
// (10^0 .. 10^11, each exact in a double), as 5^(5 - x) times 2^(5 - x):
// the odd part picked from two registers of eight integers by x + 6, the
// two's by the double's exponent. The product with a magnitude rounds as
// the product with the power does (a power of two only moves it), so the
// texts are those of the powers picked whole, for 15 instructions a set of
// eight where picking the doubles from four registers took 35. For x = 6
// (a number written with an exponent, never laid out here) the scale is
// 1/2, and nothing is made of it.
constexpr two_registers<int32_t> odd_parts = [] {
  two_registers<int32_t> t{};
  for (int i = 0; i < 16; ++i) {
    int32_t five = 1;
    for (int k = 0; k < 11 - i; ++k) five *= 5;
    (i < 8 ? t.low[i] : t.high[i - 8]) = five;
  }
  return t;
}();

// The bytes a record's text is shuffled from: the digits at 0-2 and 4-6,
// then a point, a tab, a minus and a zero, the length last.
constexpr int8_t POINT = 8, TAB = 9, MINUS = 10, ZERO = 11, LENGTH = 15, NOTHING = -128;
constexpr int8_t digit_at(int j) { return static_cast<int8_t>(j < 3 ? j : j + 1); }

// The pattern for x = -6 .. 7 (one place up from 6 may come) and the sign:
// fixed for 0 .. 5, "0." and zeros for -4 .. -1, and nothing (length 0)
// for the rest.
constexpr int PATTERN_FROM = LEAST_X, PATTERN_TO = MOST_X + 1;
constexpr int LEAST_LAID = -4, MOST_LAID = 5;
constexpr size_t PATTERNS = 2 * (PATTERN_TO - PATTERN_FROM + 1);
struct alignas(16) pattern_t {
  int8_t b[16];
};
constexpr std::array<pattern_t, PATTERNS> patterns = [] {
  std::array<pattern_t, PATTERNS> p{};
  for (int x = PATTERN_FROM; x <= PATTERN_TO; ++x)
    for (int negative = 0; negative < 2; ++negative) {
      int8_t* b = p[static_cast<size_t>(2 * (x - PATTERN_FROM) + negative)].b;
      for (int k = 0; k < 16; ++k) b[k] = NOTHING;
      int at = 0;
      if (x >= LEAST_LAID && x <= MOST_LAID) {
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
    }
  return p;
}();

// A fraction this near a half goes the exact way: the scaled number is
// within 2.3e-10 of the exact one (two roundings of a product below 10^6).
constexpr double NEAR_HALF = 0.5 - 1.2e-9;

// The records of eight numbers: those of numbers 0 and 4 in the low and
// high halves of r04, and so on; and per number (bit k for number k) the
// numbers not laid out.
struct eight_records {
  __m256i r04, r15, r26, r37;
  unsigned left;
};

// The patterns of numbers a and b (their picks at a and b, each the
// pattern's byte offset) as the low and high halves.
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline __m256i two_patterns(const int32_t* pick, int a, int b) {
  const char* const from = reinterpret_cast<const char*>(patterns.data());
  return _mm256_set_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(from + pick[b])),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(from + pick[a])));
}

// Four products scaled by 2^k, k the signed 32-bit lanes of `k`: the
// exponents moved (no product here comes near the double's range).
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline __m256d times_twos(__m256d scaled, __m128i k) {
  return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(scaled), _mm256_slli_epi64(_mm256_cvtepi32_epi64(k), 52)));
}

// Lays out the eight numbers whose bits are `bits`. `thousand` is 1000 in
// each lane, kept in a register by the caller (the compiler would multiply
// by it in five shifts and adds); with `past` the lanes it sets are taken
// as laid out.
template <bool tail>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline eight_records records_of_eight(__m256i bits, __m256i thousand,
                                                                                               __m256i past) {
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF));
  // floor(binary exponent * log10(2)) + 1, and one less below its threshold.
  __m256i x = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(magnitude, 23), _mm256_set1_epi32(78913)),
                                                 _mm256_set1_epi32(127 * 78913 - (1 << 18))),
                                18);
  const __m256i window = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(x, _mm256_set1_epi32(WINDOW_FROM)), zero),
                                          _mm256_set1_epi32(15));
  const __m256i threshold = _mm256_castps_si256(_mm256_blendv_ps(
      _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(threshold_window.low)), window)),
      _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(threshold_window.high)), window)),
      _mm256_castsi256_ps(_mm256_slli_epi32(window, 28))));
  x = _mm256_add_epi32(x, _mm256_cmpgt_epi32(threshold, magnitude));
  x = _mm256_andnot_si256(_mm256_cmpeq_epi32(magnitude, zero), x);
  x = _mm256_min_epi32(_mm256_max_epi32(x, _mm256_set1_epi32(LEAST_X)), _mm256_set1_epi32(MOST_X));
  // The scaling, four and four; the rounding to nearest, and a fraction
  // near a half made a NaN, which comes out of the conversion negative.
  const __m256i power_at = _mm256_sub_epi32(x, _mm256_set1_epi32(LEAST_X));
  const __m256i odd = _mm256_castps_si256(_mm256_blendv_ps(
      _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(odd_parts.low)), power_at)),
      _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(odd_parts.high)), power_at)),
      _mm256_castsi256_ps(_mm256_slli_epi32(power_at, 28))));
  const __m256i twos = _mm256_sub_epi32(_mm256_set1_epi32(5), x);
  const __m256d scaled_low = times_twos(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(_mm256_castsi256_ps(magnitude))),
                                                      _mm256_cvtepi32_pd(_mm256_castsi256_si128(odd))),
                                        _mm256_castsi256_si128(twos));
  const __m256d scaled_high = times_twos(_mm256_mul_pd(_mm256_cvtps_pd(_mm_castsi128_ps(_mm256_extracti128_si256(magnitude, 1))),
                                                       _mm256_cvtepi32_pd(_mm256_extracti128_si256(odd, 1))),
                                         _mm256_extracti128_si256(twos, 1));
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
  // Not laid out (a negative whole): x past the patterns that write; its
  // digits are those of 0.
  x = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(_mm256_set1_epi32(PATTERN_TO)),
                                           _mm256_castsi256_ps(whole)));
  const __m256i laid = _mm256_xor_si256(_mm256_srai_epi32(whole, 31), ones);  // whole >= 0
  whole = _mm256_and_si256(whole, laid);
  // The two groups of three digits (whole / 1000 in single precision is
  // exact for 0 .. 999999 once half a thousandth is added).
  const __m256i first =
      _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_cvtepi32_ps(whole), _mm256_set1_ps(0.001f), _mm256_set1_ps(0.0005f)));
  const __m256i last = _mm256_sub_epi32(whole, _mm256_mullo_epi32(first, thousand));
  // Both groups' digits at once, the first three in the low 16 bits of a
  // lane and the last in the high ones: n / 100 = n * 41944 >> 22 and
  // r / 10 = r * 6554 >> 16, exact below 1000 and 100. How many of a
  // group's digits count: 3, one less without units, one less again
  // without tens too, and 0 for 000; the last three count three more where
  // any of them counts.
  const __m256i groups = _mm256_or_si256(first, _mm256_slli_epi32(last, 16));
  const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(groups, _mm256_set1_epi16(-23592 /* 41944 */)), 6);
  const __m256i rest = _mm256_sub_epi16(groups, _mm256_mullo_epi16(hundreds, _mm256_set1_epi16(100)));
  const __m256i tens = _mm256_mulhi_epu16(rest, _mm256_set1_epi16(6554));
  const __m256i units = _mm256_sub_epi16(rest, _mm256_mullo_epi16(tens, _mm256_set1_epi16(10)));
  const __m256i no_units = _mm256_cmpeq_epi16(units, zero);
  const __m256i none = _mm256_cmpeq_epi16(groups, zero);
  const __m256i group_counts = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_set1_epi16(3), no_units),
      _mm256_add_epi16(_mm256_and_si256(no_units, _mm256_cmpeq_epi16(tens, zero)),
                       _mm256_add_epi16(none, _mm256_andnot_si256(none, _mm256_set1_epi32(3 << 16)))));
  // The length with the tab (and a minus): 2, the digits up to the point
  // (x + 1 when x is 0 or more, else "0"), and s = counted - x more where
  // digits follow the point (s > 1: the point and s - 1 digits; those of
  // "0." and its zeros when x is below 0, where s is always above 1).
  const __m256i negative = _mm256_srai_epi32(bits, 31);
  const __m256i counted =
      _mm256_srli_epi32(_mm256_max_epu16(group_counts, _mm256_slli_epi32(group_counts, 16)), 16);
  const __m256i after = _mm256_sub_epi32(counted, x);
  const __m256i length = _mm256_sub_epi32(
      _mm256_add_epi32(_mm256_and_si256(after, _mm256_cmpgt_epi32(after, _mm256_set1_epi32(1))),
                       _mm256_add_epi32(_mm256_max_epi32(x, zero), _mm256_set1_epi32(2))),
      negative);
  // Each record's source: the digits as the low word, the point, tab,
  // minus, zero and the length as the high one. The lanes in 64 bits hold
  // numbers 0, 1, 4, 5 (a) and 2, 3, 6, 7 (b).
  const __m256i signs = _mm256_set1_epi32('.' | '\t' << 8 | '-' << 16 | '0' << 24);
  const __m256i length_byte = _mm256_slli_epi32(length, 24);
  // Each group's text, its three digits (and a fourth byte no pattern
  // takes), the first and the last of each number side by side.
  const __m256i hundreds_tens =
      _mm256_add_epi16(_mm256_or_si256(hundreds, _mm256_slli_epi16(tens, 8)), _mm256_set1_epi16('0' | '0' << 8));
  const __m256i units_text = _mm256_add_epi16(units, _mm256_set1_epi16('0'));
  const __m256i low_a = _mm256_unpacklo_epi16(hundreds_tens, units_text),
                low_b = _mm256_unpackhi_epi16(hundreds_tens, units_text);
  const __m256i high_a = _mm256_unpacklo_epi32(signs, length_byte), high_b = _mm256_unpackhi_epi32(signs, length_byte);
  // The patterns, one load a number.
  if constexpr (tail) x = _mm256_andnot_si256(past, x);
  const unsigned left = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(
      _mm256_or_si256(_mm256_cmpgt_epi32(x, _mm256_set1_epi32(MOST_LAID)), _mm256_cmpgt_epi32(_mm256_set1_epi32(LEAST_LAID), x)))));
  // The picks as byte offsets, through memory (as the sixteen-lane lay-out
  // takes them): each is read by the load of its pattern, where taken lane
  // by lane from the register and scaled they cost some twenty
  // instructions more for eight numbers.
  alignas(32) int32_t pick[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pick),
                     _mm256_slli_epi32(_mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(x, x), negative),
                                                        _mm256_set1_epi32(2 * PATTERN_FROM)),
                                       4));
  asm("" : "+m"(pick));
  const __m256i r04 = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(low_a, high_a), two_patterns(pick, 0, 4));
  const __m256i r15 = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(low_a, high_a), two_patterns(pick, 1, 5));
  const __m256i r26 = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(low_b, high_b), two_patterns(pick, 2, 6));
  const __m256i r37 = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(low_b, high_b), two_patterns(pick, 3, 7));
  return {r04, r15, r26, r37, left};
}

// Lays out the eight numbers columns[0..7][row], storing each record in
// its place; returns the numbers not laid out (bit k for number k).
template <bool tail>
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline unsigned lay_out_eight(const float* const* columns, size_t row,
                                                                                        const int32_t* places, char* records,
                                                                                        __m256i thousand, __m256i past) {
  const __m256i bits = _mm256_castps_si256(_mm256_setr_ps(columns[0][row], columns[1][row], columns[2][row], columns[3][row],
                                                          columns[4][row], columns[5][row], columns[6][row], columns[7][row]));
  const auto [r04, r15, r26, r37, left] = records_of_eight<tail>(bits, thousand, past);
  auto put = [records](int32_t place, __m128i record) { _mm_storeu_si128(reinterpret_cast<__m128i*>(records + place), record); };
  put(places[0], _mm256_castsi256_si128(r04));
  put(places[4], _mm256_extracti128_si256(r04, 1));
  put(places[1], _mm256_castsi256_si128(r15));
  put(places[5], _mm256_extracti128_si256(r15, 1));
  put(places[2], _mm256_castsi256_si128(r26));
  put(places[6], _mm256_extracti128_si256(r26, 1));
  put(places[3], _mm256_castsi256_si128(r37));
  put(places[7], _mm256_extracti128_si256(r37, 1));
  return left;
}

// The loop apart, so that the constants stay in registers across it.
__attribute__((target("avx2,fma"))) bool lay_out_all(const float* const* columns, size_t row, const int32_t* places,
                                                     size_t count, char* records) {
  __m256i thousand = _mm256_set1_epi32(1000);
  asm("" : "+x"(thousand));
  const __m256i none = _mm256_setzero_si256();
  unsigned left = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) left |= lay_out_eight<false>(columns + i, row, places + i, records, thousand, none);
  if (i < count) {
    // The lanes past the count are not asked about.
    const __m256i past = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(count - i) - 1));
    left |= lay_out_eight<true>(columns + i, row, places + i, records, thousand, past);
  }
  return left == 0;
}

// The columns ahead whose values are asked for before they are read.
constexpr size_t PREFETCH_AHEAD = 16;

// Sixteen rows at a time: a column's values of eight rows are one plain
// load, two of them take the whole cache line the sixteen lie in, and the
// records go to the same place in sixteen rows of records, so neither the
// values nor the places are gathered.
__attribute__((target("avx2,fma"))) unsigned lay_out_rows(const float* const* columns, size_t row, const int32_t* places,
                                                          size_t count, char* records, size_t row_bytes) {
  __m256i thousand = _mm256_set1_epi32(1000);
  asm("" : "+x"(thousand));
  const __m256i none = _mm256_setzero_si256();
  unsigned left = 0;
  const size_t three_rows = 3 * row_bytes;
  for (size_t i = 0; i < count; ++i) {
    // Each column's values lie on a page of their own (a column is a
    // run's series, 4 KB at 1,000 saved times): a load that waits for its
    // page and line holds the loop, which has room for only a few of them
    // at once. Asked for sixteen columns ahead they are there in time: the
    // eight rows of 3,000 columns in 28-31 ms instead of 63-68 ms. Eight
    // rows at a time read half of each line, and the other half, wanted
    // 3,000 columns later, had mostly left the cache by then: sixteen rows
    // take 29-30 ms where eight took 52-54 (load 11).
    if (i + PREFETCH_AHEAD < count) {
      const char* ahead = reinterpret_cast<const char*>(columns[i + PREFETCH_AHEAD] + row);
      _mm_prefetch(ahead, _MM_HINT_T0);
      _mm_prefetch(ahead + sizeof(float) * (TABLE_ROWS_AT_ONCE - 1), _MM_HINT_T0);
    }
    for (size_t half = 0; half < TABLE_ROWS_AT_ONCE; half += 8) {
      const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns[i] + row + half));
      const eight_records e = records_of_eight<false>(bits, thousand, none);
      char* const row0 = records + places[i] + half * row_bytes;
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
      left |= e.left << half;
    }
  }
  return left;
}

// Sixteen rows on sixteen lanes, where the processor has AVX-512: a
// column's values of sixteen rows are one load of their cache line, and
// each step of records_of_eight is one instruction for all sixteen. The
// tables it picks from (the thresholds, the powers) are whole registers,
// permuted by the lanes' indices in one step each, and the tests of the
// lanes are masks. Every lane computes what records_of_eight computes for
// its number, operation for operation.
#define SIXTEEN_LANES __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,fma")))
// GCC 12's AVX-512 intrinsics without a mask fill their unused source with
// _mm512_undefined_*(), a variable set from itself on purpose, and its
// -Wmaybe-uninitialized takes that for a real read once they are inlined:
// one warning for every such intrinsic and every caller, none of them a
// value this code reads. Fixed in GCC 13; clang has no such warning.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The three digits of each 0 .. 999 as the low bytes of its lane, and in
// the high byte the digits up to the last that is not 0 (0 for 000),
// sixteen at a time.
[[gnu::always_inline]] SIXTEEN_LANES inline __m512i sixteen_three_digits_of(__m512i n) {
  const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
  const __m512i hundreds = _mm512_srli_epi32(_mm512_mulhi_epu16(n, _mm512_set1_epi32(41944)), 6);
  const __m512i rest = _mm512_sub_epi32(n, _mm512_mullo_epi16(hundreds, _mm512_set1_epi32(100)));
  const __m512i tens = _mm512_mulhi_epu16(rest, _mm512_set1_epi32(6554));
  const __m512i units = _mm512_sub_epi32(rest, _mm512_mullo_epi16(tens, _mm512_set1_epi32(10)));
  const __mmask16 no_units = _mm512_cmpeq_epi32_mask(units, zero);
  __m512i counted = _mm512_mask_sub_epi32(_mm512_set1_epi32(3), no_units, _mm512_set1_epi32(3), one);
  counted = _mm512_mask_sub_epi32(counted, no_units & _mm512_cmpeq_epi32_mask(tens, zero), counted, one);
  counted = _mm512_mask_sub_epi32(counted, _mm512_cmpeq_epi32_mask(n, zero), counted, one);
  return _mm512_or_si512(_mm512_add_epi32(_mm512_or_si512(hundreds, _mm512_or_si512(_mm512_slli_epi32(tens, 8),
                                                                                    _mm512_slli_epi32(units, 16))),
                                          _mm512_set1_epi32('0' | '0' << 8 | '0' << 16)),
                         _mm512_slli_epi32(counted, 24));
}

// The patterns of numbers a, b, c and d (their picks) as the four 16-byte
// lanes of a register.
[[gnu::always_inline]] SIXTEEN_LANES inline __m512i four_patterns(const int32_t* pick, int a, int b, int c, int d) {
  // A pick is the pattern's byte offset.
  const char* const from = reinterpret_cast<const char*>(patterns.data());
  auto pattern = [pick, from](int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(from + pick[k])); };
  __m512i four = _mm512_castsi128_si512(pattern(a));
  four = _mm512_inserti32x4(four, pattern(b), 1);
  four = _mm512_inserti32x4(four, pattern(c), 2);
  return _mm512_inserti32x4(four, pattern(d), 3);
}

// The records of sixteen numbers: number 4j + m's in lane j of r[m]; and
// the numbers not laid out (bit k for number k).
struct sixteen_records {
  __m512i r[4];
  unsigned left;
};

[[gnu::always_inline]] SIXTEEN_LANES inline sixteen_records records_of_sixteen(__m512i bits) {
  const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
  const __m512i magnitude = _mm512_and_si512(bits, _mm512_set1_epi32(0x7FFFFFFF));
  __m512i x = _mm512_srai_epi32(_mm512_sub_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(magnitude, 23), _mm512_set1_epi32(78913)),
                                                 _mm512_set1_epi32(127 * 78913 - (1 << 18))),
                                18);
  const __m512i window = _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(x, _mm512_set1_epi32(WINDOW_FROM)), zero),
                                          _mm512_set1_epi32(15));
  // The window's sixteen thresholds are one register (low, then high).
  const __m512i threshold = _mm512_permutexvar_epi32(window, _mm512_loadu_si512(&threshold_window));
  x = _mm512_mask_sub_epi32(x, _mm512_cmpgt_epi32_mask(threshold, magnitude), x, one);
  x = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(magnitude, magnitude), x);
  x = _mm512_min_epi32(_mm512_max_epi32(x, _mm512_set1_epi32(LEAST_X)), _mm512_set1_epi32(MOST_X));
  // The scaling, eight and eight, the power picked from two registers.
  const __m512i power_at = _mm512_sub_epi32(x, _mm512_set1_epi32(LEAST_X));
  const __m512d powers_low = _mm512_loadu_pd(powers.p), powers_high = _mm512_loadu_pd(powers.p + 8);
  const __m512d scaled_low = _mm512_mul_pd(
      _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_castsi512_ps(magnitude))),
      _mm512_permutex2var_pd(powers_low, _mm512_cvtepu32_epi64(_mm512_castsi512_si256(power_at)), powers_high));
  const __m512d scaled_high = _mm512_mul_pd(
      _mm512_cvtps_pd(_mm256_castsi256_ps(_mm512_extracti64x4_epi64(magnitude, 1))),
      _mm512_permutex2var_pd(powers_low, _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(power_at, 1)), powers_high));
  const __m512d near_half = _mm512_set1_pd(NEAR_HALF);
  const __m512d rounded_low = _mm512_roundscale_pd(scaled_low, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m512d rounded_high = _mm512_roundscale_pd(scaled_high, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __mmask16 near = static_cast<__mmask16>(
      _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(scaled_low, rounded_low)), near_half, _CMP_GT_OQ) |
      _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(scaled_high, rounded_high)), near_half, _CMP_GT_OQ) << 8);
  // Too large a number (x held at 6) converts to the least integer, which
  // a fraction near a half is made too.
  const __m512i least = _mm512_set1_epi32(INT32_MIN);
  __m512i whole = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(rounded_low)),
                                     _mm512_cvttpd_epi32(rounded_high), 1);
  whole = _mm512_mask_mov_epi32(whole, near, least);
  const __mmask16 carried = _mm512_cmpgt_epi32_mask(whole, _mm512_set1_epi32(999999));
  whole = _mm512_mask_mov_epi32(whole, carried, _mm512_set1_epi32(100000));
  x = _mm512_mask_add_epi32(x, carried, x, one);
  const __mmask16 not_laid = _mm512_movepi32_mask(whole);
  x = _mm512_mask_mov_epi32(x, not_laid, _mm512_set1_epi32(PATTERN_TO));
  whole = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~not_laid), whole);
  const __m512i first =
      _mm512_cvttps_epi32(_mm512_fmadd_ps(_mm512_cvtepi32_ps(whole), _mm512_set1_ps(0.001f), _mm512_set1_ps(0.0005f)));
  const __m512i last = _mm512_sub_epi32(whole, _mm512_mullo_epi32(first, _mm512_set1_epi32(1000)));
  const __m512i first_text = sixteen_three_digits_of(first);
  __m512i last_text = sixteen_three_digits_of(last);
  last_text = _mm512_mask_add_epi32(last_text, _mm512_test_epi32_mask(last, last), last_text, _mm512_set1_epi32(3 << 24));
  const __m512i negative = _mm512_srai_epi32(bits, 31);
  const __m512i counted = _mm512_max_epu32(_mm512_srli_epi32(first_text, 24), _mm512_srli_epi32(last_text, 24));
  const __m512i after = _mm512_sub_epi32(counted, x);
  const __m512i length = _mm512_sub_epi32(
      _mm512_add_epi32(_mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(after, one), after),
                       _mm512_add_epi32(_mm512_max_epi32(x, zero), _mm512_set1_epi32(2))),
      negative);
  const __m512i signs = _mm512_set1_epi32('.' | '\t' << 8 | '-' << 16 | '0' << 24);
  const __m512i length_byte = _mm512_slli_epi32(length, 24);
  // In each 16-byte lane j: numbers 4j and 4j + 1 (a), 4j + 2 and 4j + 3 (b).
  const __m512i low_a = _mm512_unpacklo_epi32(first_text, last_text), low_b = _mm512_unpackhi_epi32(first_text, last_text);
  const __m512i high_a = _mm512_unpacklo_epi32(signs, length_byte), high_b = _mm512_unpackhi_epi32(signs, length_byte);
  const unsigned left = _mm512_cmpgt_epi32_mask(x, _mm512_set1_epi32(MOST_LAID)) |
                        _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(LEAST_LAID), x);
  // The picks as byte offsets, through memory: each is read by the load of
  // its pattern, where taken lane by lane from the register they cost
  // about thirty instructions more.
  alignas(64) int32_t pick[16];
  _mm512_store_si512(pick, _mm512_slli_epi32(_mm512_sub_epi32(_mm512_sub_epi32(_mm512_add_epi32(x, x), negative),
                                                              _mm512_set1_epi32(2 * PATTERN_FROM)),
                                             4));
  asm("" : : "m"(pick) : "memory");
  sixteen_records e;
  e.r[0] = _mm512_shuffle_epi8(_mm512_unpacklo_epi64(low_a, high_a), four_patterns(pick, 0, 4, 8, 12));
  e.r[1] = _mm512_shuffle_epi8(_mm512_unpackhi_epi64(low_a, high_a), four_patterns(pick, 1, 5, 9, 13));
  e.r[2] = _mm512_shuffle_epi8(_mm512_unpacklo_epi64(low_b, high_b), four_patterns(pick, 2, 6, 10, 14));
  e.r[3] = _mm512_shuffle_epi8(_mm512_unpackhi_epi64(low_b, high_b), four_patterns(pick, 3, 7, 11, 15));
  e.left = left;
  return e;
}

constexpr size_t SIXTEEN_AHEAD = 48;

// lay_out_rows on sixteen lanes: a column's sixteen values are one load,
// its records one store to each row.
SIXTEEN_LANES unsigned lay_out_rows_sixteen(const float* const* columns, size_t row, const int32_t* places, size_t count,
                                            char* records, size_t row_bytes) {
  unsigned left = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + SIXTEEN_AHEAD < count) {
      const char* ahead = reinterpret_cast<const char*>(columns[i + SIXTEEN_AHEAD] + row);
      _mm_prefetch(ahead, _MM_HINT_T0);
      _mm_prefetch(ahead + sizeof(float) * (TABLE_ROWS_AT_ONCE - 1), _MM_HINT_T0);
    }
    const sixteen_records e = records_of_sixteen(_mm512_loadu_si512(columns[i] + row));
    char* const row0 = records + places[i];
    for (size_t m = 0; m < 4; ++m) {
      char* const at = row0 + m * row_bytes;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm512_castsi512_si128(e.r[m]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4 * row_bytes), _mm512_extracti32x4_epi32(e.r[m], 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8 * row_bytes), _mm512_extracti32x4_epi32(e.r[m], 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 12 * row_bytes), _mm512_extracti32x4_epi32(e.r[m], 3));
    }
    left |= e.left;
  }
  return left;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A number after a tab, one at a time; the new pen.
[[gnu::always_inline]] inline char* put_tab_and_number(char* pen, float value) {
  *pen = '\t';
  return put_table_number(pen + 1, TABLE_NUMBER_ROOM, value);
}

// The record at the pen, which moves on by its length.
[[gnu::always_inline]] __attribute__((target("avx2,fma"))) inline char* put_record(char* pen, __m128i record) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pen), record);
  return pen + _mm_extract_epi8(record, TABLE_RECORD_LENGTH);
}

// Four columns of two rows a turn: their values, side by side as pairs,
// are one load of eight, whose records come out as column 0 and 2 of the
// first row (r04), of the second (r15), and columns 1 and 3 (r26, r37).
__attribute__((target("avx2,fma"))) two_pens put_pairs(const float* pairs, size_t count, two_pens pens) {
  __m256i thousand = _mm256_set1_epi32(1000);
  asm("" : "+x"(thousand));
  const __m256i none = _mm256_setzero_si256();
  char* one = pens.first;
  char* two = pens.second;
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const float* values = pairs + 2 * i;
    const __m256i these = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    // Eight columns each of whose two values have the same bits (a
    // constant's, one that did not change: the columns of a model's
    // constants mostly come together, their names alike) have one text
    // each, written to both rows: their first values are one set of eight.
    // The next four are looked at only where these four are such.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(these, _mm256_shuffle_epi32(these, 0xB1)))) == 0xFF &&
        i + 8 <= count) {
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 8));
      if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(next, _mm256_shuffle_epi32(next, 0xB1)))) == 0xFF) {
        // The first values as the shuffle leaves them, the columns 0, 1,
        // 4, 5, 2, 3, 6, 7: numbers 0 and 4 (r04) are columns 0 and 2.
        const __m256i firsts = _mm256_castps_si256(
            _mm256_shuffle_ps(_mm256_castsi256_ps(these), _mm256_castsi256_ps(next), _MM_SHUFFLE(2, 0, 2, 0)));
        const eight_records e = records_of_eight<false>(firsts, thousand, none);
        if (e.left == 0) {
          const __m128i records[8] = {_mm256_castsi256_si128(e.r04), _mm256_castsi256_si128(e.r15),
                                      _mm256_extracti128_si256(e.r04, 1), _mm256_extracti128_si256(e.r15, 1),
                                      _mm256_castsi256_si128(e.r26), _mm256_castsi256_si128(e.r37),
                                      _mm256_extracti128_si256(e.r26, 1), _mm256_extracti128_si256(e.r37, 1)};
          for (const __m128i record : records) {
            const auto length = static_cast<unsigned>(_mm_extract_epi8(record, TABLE_RECORD_LENGTH));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(one), record);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(two), record);
            one += length;
            two += length;
          }
          i += 4;
          continue;
        }
      }
    }
    const eight_records e = records_of_eight<false>(these, thousand, none);
    if (e.left == 0) {
      one = put_record(one, _mm256_castsi256_si128(e.r04));
      one = put_record(one, _mm256_castsi256_si128(e.r26));
      one = put_record(one, _mm256_extracti128_si256(e.r04, 1));
      one = put_record(one, _mm256_extracti128_si256(e.r26, 1));
      two = put_record(two, _mm256_castsi256_si128(e.r15));
      two = put_record(two, _mm256_castsi256_si128(e.r37));
      two = put_record(two, _mm256_extracti128_si256(e.r15, 1));
      two = put_record(two, _mm256_extracti128_si256(e.r37, 1));
      continue;
    }
    // A number not laid out is written one at a time.
    const __m128i records[8] = {_mm256_castsi256_si128(e.r04), _mm256_castsi256_si128(e.r15),
                                _mm256_castsi256_si128(e.r26), _mm256_castsi256_si128(e.r37),
                                _mm256_extracti128_si256(e.r04, 1), _mm256_extracti128_si256(e.r15, 1),
                                _mm256_extracti128_si256(e.r26, 1), _mm256_extracti128_si256(e.r37, 1)};
    for (unsigned k = 0; k < 8; ++k) {
      char*& pen = k & 1 ? two : one;
      pen = e.left >> k & 1 ? put_tab_and_number(pen, values[k]) : put_record(pen, records[k]);
    }
  }
  for (; i < count; ++i) {
    one = put_tab_and_number(one, pairs[2 * i]);
    two = put_tab_and_number(two, pairs[2 * i + 1]);
  }
  return {one, two};
}

// As above: GCC 12 takes the AVX-512 intrinsics' unused sources for reads.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The values row[at[k]], k < 16: sixteen positions one after another (the
// columns of a variable's elements, and mostly a model's columns in the
// order of their names) are one load, others a gather.
[[gnu::always_inline]] SIXTEEN_LANES inline __m512i sixteen_values_at(const float* row, const int32_t* at) {
  const __m512i wanted = _mm512_loadu_si512(at);
  const __m512i in_turn = _mm512_add_epi32(_mm512_set1_epi32(at[0]), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  if (_mm512_cmpeq_epi32_mask(wanted, in_turn) == 0xFFFF) return _mm512_loadu_si512(row + at[0]);
  return _mm512_i32gather_epi32(wanted, row, 4);
}

// One row's numbers, row[positions[i]], sixteen at a time: the row lies in
// the cache (a saving time's values), so its numbers are gathered.
SIXTEEN_LANES bool lay_out_row_sixteen(const float* row, const int32_t* positions, const int32_t* places, size_t count,
                                       char* records) {
  unsigned left = 0;
  // Each set's values are asked for a turn ahead: the loop is long enough
  // that the next turn's loads would otherwise wait for this one's work.
  __m512i bits = count ? sixteen_values_at(row, positions) : _mm512_setzero_si512();
  for (size_t i = 0; i < count; i += 16) {
    const __m512i these = bits;
    if (i + 16 < count) bits = sixteen_values_at(row, positions + i + 16);
    const sixteen_records e = records_of_sixteen(these);
    const int32_t* place = places + i;
    for (size_t m = 0; m < 4; ++m) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(records + place[m]), _mm512_castsi512_si128(e.r[m]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(records + place[4 + m]), _mm512_extracti32x4_epi32(e.r[m], 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(records + place[8 + m]), _mm512_extracti32x4_epi32(e.r[m], 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(records + place[12 + m]), _mm512_extracti32x4_epi32(e.r[m], 3));
    }
    // The lanes past the count are not asked about.
    left |= count - i >= 16 ? e.left : e.left & ((1u << (count - i)) - 1);
  }
  return left == 0;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The same eight at a time (AVX2).
__attribute__((target("avx2,fma"))) bool lay_out_row_eight(const float* row, const int32_t* positions,
                                                           const int32_t* places, size_t count, char* records) {
  __m256i thousand = _mm256_set1_epi32(1000);
  asm("" : "+x"(thousand));
  const __m256i none = _mm256_setzero_si256();
  unsigned left = 0;
  for (size_t i = 0; i < count; i += 8) {
    const int32_t* p = positions + i;
    // Eight positions one after another are one load.
    const bool in_turn = p[7] - p[0] == 7 && p[1] == p[0] + 1 && p[2] == p[0] + 2 && p[3] == p[0] + 3 &&
                         p[4] == p[0] + 4 && p[5] == p[0] + 5 && p[6] == p[0] + 6;
    const __m256i bits = in_turn ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + p[0]))
                                 : _mm256_castps_si256(_mm256_setr_ps(row[p[0]], row[p[1]], row[p[2]], row[p[3]],
                                                                      row[p[4]], row[p[5]], row[p[6]], row[p[7]]));
    const auto [r04, r15, r26, r37, e_left] = records_of_eight<false>(bits, thousand, none);
    const int32_t* place = places + i;
    auto put = [records](int32_t at, __m128i record) { _mm_storeu_si128(reinterpret_cast<__m128i*>(records + at), record); };
    put(place[0], _mm256_castsi256_si128(r04));
    put(place[4], _mm256_extracti128_si256(r04, 1));
    put(place[1], _mm256_castsi256_si128(r15));
    put(place[5], _mm256_extracti128_si256(r15, 1));
    put(place[2], _mm256_castsi256_si128(r26));
    put(place[6], _mm256_extracti128_si256(r26, 1));
    put(place[3], _mm256_castsi256_si128(r37));
    put(place[7], _mm256_extracti128_si256(r37, 1));
    left |= count - i >= 8 ? e_left : e_left & ((1u << (count - i)) - 1);
  }
  return left == 0;
}

}  // namespace

bool table_rows_sixteen_lanes = true;

bool table_numbers_vectored() {
  static const bool vectored = cpu_has_avx2() && cpu_has_fma();
  return vectored;
}

bool lay_out_table_numbers(const float* const* columns, size_t row, const int32_t* places, size_t count,
                           char* records) {
  if (!table_numbers_vectored()) {
    for (size_t i = 0; i < count; ++i) records[places[i] + TABLE_RECORD_LENGTH] = 0;
    return count == 0;
  }
  return lay_out_all(columns, row, places, count, records);
}

unsigned lay_out_table_rows(const float* const* columns, size_t row, const int32_t* places, size_t count, char* records,
                            size_t row_bytes) {
  if (!table_numbers_vectored()) {
    for (size_t i = 0; i < count; ++i)
      for (size_t k = 0; k < TABLE_ROWS_AT_ONCE; ++k) records[places[i] + k * row_bytes + TABLE_RECORD_LENGTH] = 0;
    return count ? (1u << TABLE_ROWS_AT_ONCE) - 1 : 0;
  }
  static const bool sixteen = cpu_has_avx512bw();
  if (sixteen && table_rows_sixteen_lanes) return lay_out_rows_sixteen(columns, row, places, count, records, row_bytes);
  return lay_out_rows(columns, row, places, count, records, row_bytes);
}

two_pens put_two_rows(const float* pairs, size_t count, two_pens pens) {
  if (table_numbers_vectored()) return put_pairs(pairs, count, pens);
  for (size_t i = 0; i < count; ++i) {
    pens.first = put_tab_and_number(pens.first, pairs[2 * i]);
    pens.second = put_tab_and_number(pens.second, pairs[2 * i + 1]);
  }
  return pens;
}

bool lay_out_table_row(const float* row, const int32_t* positions, const int32_t* places, size_t count, char* records) {
  if (!table_numbers_vectored()) {
    for (size_t i = 0; i < count; ++i) records[places[i] + TABLE_RECORD_LENGTH] = 0;
    return count == 0;
  }
  static const bool sixteen = cpu_has_avx512bw();
  if (sixteen && table_rows_sixteen_lanes) return lay_out_row_sixteen(row, positions, places, count, records);
  return lay_out_row_eight(row, positions, places, count, records);
}
