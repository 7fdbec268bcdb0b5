#pragma once
// The missing value NA: the engine writes it for undefined data, and graphs
// leave gaps at it. One float bit pattern, -1.298074e33.
#include <cstdint>

constexpr uint32_t NA_BITS = 0xF6800000u;
inline float na_value() { return __builtin_bit_cast(float, NA_BITS); }
inline bool is_na(float value) { return __builtin_bit_cast(uint32_t, value) == NA_BITS; }
