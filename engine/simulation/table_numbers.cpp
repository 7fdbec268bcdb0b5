#include "engine/simulation/table_numbers.h"

#include <immintrin.h>

#include "engine/foundation/cpu_features.h"
#include "engine/simulation/table_number.h"

namespace {

using namespace table_number_detail;

// Four numbers, as put_table_number lays out one (see there): the decimal
// exponent from the binary one and the threshold table, one multiplication
// by the power of ten times 2^32 (truncated to a whole number, as the cast
// there does; below 2^52, so adding 2^52 as a double gives its bits), the
// rounding to six digits and their bytes from the table of three digits.
// The fixed forms (exponent -4 to 5) are laid out here as text of up to 16
// bytes, the sign put in front by shifting; everything else gets length 0.
//
// The first steps, on 32-bit lanes: a number's bits, its magnitude, its
// decimal exponent and the place of its power of ten among the scales.
struct four_front {
  __m128i bits, magnitude, x, scale_at;
};

// Eight numbers' first steps at once (as front_four's), handed on as two
// fours.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void front_eight(const float* base, const int32_t* offsets,
                                                                             four_front& low, four_front& high) {
  const __m256i bits = _mm256_castps_si256(
      _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets)),
                               _mm256_castsi256_ps(_mm256_set1_epi32(-1)), 4));
  const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF));
  const __m256i field = _mm256_srli_epi32(magnitude, 23);
  __m256i x = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(field, _mm256_set1_epi32(127)), _mm256_set1_epi32(78913)), 18);
  x = _mm256_max_epi32(x, _mm256_set1_epi32(-38));
  const __m256i threshold =
      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(thresholds),
                                  _mm256_add_epi32(x, _mm256_set1_epi32(1 - LEAST_THRESHOLD)), _mm256_set1_epi32(-1), 4);
  x = _mm256_add_epi32(x, _mm256_add_epi32(_mm256_set1_epi32(1), _mm256_cmpgt_epi32(threshold, magnitude)));
  const __m256i scale_at = _mm256_max_epi32(_mm256_sub_epi32(_mm256_set1_epi32(5 - LEAST_POWER), x), _mm256_setzero_si256());
  low = {_mm256_castsi256_si128(bits), _mm256_castsi256_si128(magnitude), _mm256_castsi256_si128(x),
         _mm256_castsi256_si128(scale_at)};
  high = {_mm256_extracti128_si256(bits, 1), _mm256_extracti128_si256(magnitude, 1), _mm256_extracti128_si256(x, 1),
          _mm256_extracti128_si256(scale_at, 1)};
}

[[gnu::always_inline]] __attribute__((target("avx2"))) inline four_front front_four(const float* base, const int32_t* offsets) {
  const __m128i bits = _mm_castps_si128(
      _mm_mask_i32gather_ps(_mm_setzero_ps(), base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets)),
                            _mm_castsi128_ps(_mm_set1_epi32(-1)), 4));
  const __m128i magnitude = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
  const __m128i field = _mm_srli_epi32(magnitude, 23);
  __m128i x = _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(field, _mm_set1_epi32(127)), _mm_set1_epi32(78913)), 18);
  // Zeros and subnormals (field 0) would read before the table; they, the
  // infinities and NaNs end outside the exponents laid out here.
  x = _mm_max_epi32(x, _mm_set1_epi32(-38));
  const __m128i threshold = _mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(thresholds),
                               _mm_add_epi32(x, _mm_set1_epi32(1 - LEAST_THRESHOLD)), _mm_set1_epi32(-1), 4);
  // magnitude >= threshold: one place more (both below 2^31).
  x = _mm_add_epi32(x, _mm_add_epi32(_mm_set1_epi32(1), _mm_cmpgt_epi32(threshold, magnitude)));
  const __m128i scale_at = _mm_max_epi32(_mm_sub_epi32(_mm_set1_epi32(5 - LEAST_POWER), x), _mm_setzero_si128());
  return {bits, magnitude, x, scale_at};
}

// The rest for four numbers, each stored as its record; their lanes set
// where laid out.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i back_four(const four_front& f, const int32_t* places,
                                                                               char* records) {
  const __m128i bits = f.bits, magnitude = f.magnitude, x = f.x, scale_at = f.scale_at;
  const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(_mm_castsi128_ps(magnitude)),
                                       _mm256_mask_i32gather_pd(_mm256_setzero_pd(), scales.data(), scale_at,
                                                                _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8));
  const __m256d two52 = _mm256_set1_pd(0x1p52);
  const __m256i fixed =
      _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(_mm256_round_pd(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), two52)),
                       _mm256_castpd_si256(two52));
  // A fraction within 5 units of 2^-32 of a half goes the exact way.
  const __m256i fraction =
      _mm256_and_si256(_mm256_add_epi64(fixed, _mm256_set1_epi64x(5 - 0x80000000ll)), _mm256_set1_epi64x(0xFFFFFFFFll));
  const __m256i near_half = _mm256_cmpgt_epi64(_mm256_set1_epi64x(10), fraction);
  __m256i whole = _mm256_srli_epi64(_mm256_add_epi64(fixed, _mm256_set1_epi64x(0x80000000ll)), 32);
  // 999999.5 and up: one place up.
  const __m256i carried = _mm256_cmpgt_epi64(whole, _mm256_set1_epi64x(999999));
  whole = _mm256_blendv_epi8(whole, _mm256_set1_epi64x(100000), carried);
  const __m256i x64 = _mm256_sub_epi64(_mm256_cvtepi32_epi64(x), carried);
  const __m256i upper = _mm256_srli_epi64(_mm256_mul_epu32(whole, _mm256_set1_epi64x(0x10624DD3)), 38);
  const __m256i lower = _mm256_sub_epi64(whole, _mm256_mul_epu32(upper, _mm256_set1_epi64x(1000)));
  const int* digits = reinterpret_cast<const int*>(three_digits.data());
  const __m256i d = _mm256_or_si256(_mm256_cvtepu32_epi64(_mm256_mask_i64gather_epi32(_mm_setzero_si128(), digits, upper, _mm_set1_epi32(-1), 4)),
                                    _mm256_slli_epi64(_mm256_cvtepu32_epi64(_mm256_mask_i64gather_epi32(_mm_setzero_si128(), digits, lower, _mm_set1_epi32(-1), 4)), 24));
  // The place of the last digit that is not 0: the highest set bit of the
  // digits' values, read from their exponent as a double (below 2^48).
  const __m256i values = _mm256_xor_si256(d, _mm256_set1_epi64x(0x303030303030ll));
  const __m256d as_double =
      _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(values, _mm256_castpd_si256(two52))), two52);
  const __m256i last =
      _mm256_srli_epi64(_mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(as_double), 52), _mm256_set1_epi64x(1023)), 3);
  const __m256i one = _mm256_set1_epi64x(1);
  // Exponent 0 to 5: the point after the first x + 1 digits.
  const __m256i cut = _mm256_slli_epi64(_mm256_add_epi64(x64, one), 3);
  const __m256i front = _mm256_and_si256(d, _mm256_sub_epi64(_mm256_sllv_epi64(one, cut), one));
  const __m256i fixed_text =
      _mm256_or_si256(_mm256_or_si256(front, _mm256_sllv_epi64(_mm256_set1_epi64x('.'), cut)),
                      _mm256_slli_epi64(_mm256_xor_si256(d, front), 8));
  const __m256i fixed_length = _mm256_blendv_epi8(_mm256_add_epi64(x64, one), _mm256_add_epi64(last, _mm256_set1_epi64x(2)),
                                                  _mm256_cmpgt_epi64(last, x64));
  // Exponent -4 to -1: "0." and zeros, the digits from place 1 - x on.
  const __m256i shift = _mm256_slli_epi64(_mm256_sub_epi64(one, x64), 3);
  const __m256i zeros = _mm256_set1_epi64x(0x3030303030302E30ll);  // "0.000000"
  const __m256i small_low = _mm256_or_si256(zeros, _mm256_sllv_epi64(d, shift));
  const __m256i small_high = _mm256_or_si256(_mm256_set1_epi64x(0x3030303030303030ll),
                                             _mm256_srlv_epi64(d, _mm256_sub_epi64(_mm256_set1_epi64x(64), shift)));
  const __m256i small_length = _mm256_add_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(2), x64), last);
  const __m256i is_fixed = _mm256_andnot_si256(_mm256_cmpgt_epi64(x64, _mm256_set1_epi64x(5)),
                                               _mm256_cmpgt_epi64(x64, _mm256_set1_epi64x(-1)));
  const __m256i is_small = _mm256_andnot_si256(_mm256_cmpgt_epi64(x64, _mm256_set1_epi64x(-1)),
                                               _mm256_cmpgt_epi64(x64, _mm256_set1_epi64x(-5)));
  __m256i text_low = _mm256_blendv_epi8(small_low, fixed_text, is_fixed);
  // A fixed text ends within the low word (sign and tab taken in, ten
  // bytes at most): the high word is the small form's whatever it holds.
  __m256i text_high = small_high;
  __m256i text_length = _mm256_blendv_epi8(small_length, fixed_length, is_fixed);
  // Zeros: "0".
  const __m256i zero = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(magnitude, _mm_setzero_si128()));
  text_low = _mm256_blendv_epi8(text_low, _mm256_set1_epi64x('0'), zero);
  text_length = _mm256_blendv_epi8(text_length, one, zero);
  // The tab in front, and the sign after it: the text one byte on, or
  // two with "\t-" (at most 13 bytes in all).
  const __m256i negative = _mm256_cvtepi32_epi64(_mm_srai_epi32(bits, 31));
  const __m256i moved = _mm256_sub_epi64(_mm256_set1_epi64x(8), _mm256_slli_epi64(negative, 3));
  text_high = _mm256_or_si256(_mm256_sllv_epi64(text_high, moved),
                              _mm256_srlv_epi64(text_low, _mm256_sub_epi64(_mm256_set1_epi64x(64), moved)));
  text_low = _mm256_or_si256(_mm256_sllv_epi64(text_low, moved),
                             _mm256_or_si256(_mm256_set1_epi64x('\t'), _mm256_and_si256(negative, _mm256_set1_epi64x('-' << 8))));
  const __m256i laid_out = _mm256_or_si256(_mm256_andnot_si256(near_half, _mm256_or_si256(is_fixed, is_small)), zero);
  text_length = _mm256_and_si256(_mm256_sub_epi64(text_length, _mm256_sub_epi64(negative, one)), laid_out);
  text_high = _mm256_blendv_epi8(text_high, _mm256_slli_epi64(text_length, 56), _mm256_set1_epi64x(-0x100000000000000ll));
  // Each record's two words side by side, stored in its place.
  const __m256i first = _mm256_unpacklo_epi64(text_low, text_high);   // 0 and 2
  const __m256i second = _mm256_unpackhi_epi64(text_low, text_high);  // 1 and 3
  _mm_storeu_si128(reinterpret_cast<__m128i*>(records + places[0]), _mm256_castsi256_si128(first));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(records + places[1]), _mm256_castsi256_si128(second));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(records + places[2]), _mm256_extracti128_si256(first, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(records + places[3]), _mm256_extracti128_si256(second, 1));
  return laid_out;
}

// The loop apart, so that the constants stay in registers across it.
__attribute__((target("avx2"))) bool lay_out_all(const float* base, const int32_t* offsets, const int32_t* places, size_t count,
                                                 char* records) {
  __m256i every = _mm256_set1_epi64x(-1);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    four_front low, high;
    front_eight(base, offsets + i, low, high);
    every = _mm256_and_si256(every, _mm256_and_si256(back_four(low, places + i, records), back_four(high, places + i + 4, records)));
  }
  if (i + 4 <= count) {
    every = _mm256_and_si256(every, back_four(front_four(base, offsets + i), places + i, records));
    i += 4;
  }
  if (i < count) {
    // The lanes past the count are not asked about.
    const __m256i past = _mm256_cmpgt_epi64(_mm256_setr_epi64x(0, 1, 2, 3), _mm256_set1_epi64x(static_cast<int64_t>(count - i) - 1));
    every = _mm256_and_si256(every, _mm256_or_si256(back_four(front_four(base, offsets + i), places + i, records), past));
  }
  return _mm256_movemask_pd(_mm256_castsi256_pd(every)) == 0xF;
}

}  // namespace

bool table_numbers_vectored() {
  static const bool avx2 = cpu_has_avx2();
  return avx2;
}

bool lay_out_table_numbers(const float* base, const int32_t* offsets, const int32_t* places, size_t count,
                           char* records) {
  if (!table_numbers_vectored()) {
    for (size_t i = 0; i < count; ++i) records[places[i] + TABLE_RECORD_LENGTH] = 0;
    return count == 0;
  }
  return lay_out_all(base, offsets, places, count, records);
}
