#pragma once
// The numbers of a row of the run table laid out four at a time (on a
// processor with AVX2): the scaling, rounding and digit layout of
// put_table_number done in vector lanes, so a row of a thousand numbers
// costs a fraction of the one-at-a-time routine. Each text is the one
// put_table_number writes; the numbers the vector route leaves (zeros,
// subnormals, infinities, NaNs, those near a half way and those written
// with an exponent) are marked for put_table_number.
#include <cstddef>
#include <cstdint>

// The texts of numbers: number i is the first `length[i]` bytes of the 16
// at text + 2 i; length 0: write it with put_table_number.
struct table_number_texts {
  uint64_t* text;
  uint64_t* length;
};

// Whether this processor takes the vector route (else every length is 0).
bool table_numbers_vectored();

// Lays out the numbers base[offsets[i]], i < count, into `out`, which has
// room for count rounded up to a multiple of 4 (the offsets too: the extra
// ones are read, and must name values inside the block).
void lay_out_table_numbers(const float* base, const int32_t* offsets, size_t count, const table_number_texts& out);
