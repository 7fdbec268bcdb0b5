#pragma once
// A number of the run table written as "%g" writes a float (six significant
// digits, fixed between 1e-4 and 1e6, else d.ddddde+XX, trailing zeros
// dropped), without printf: the table of a run that saves every step holds
// millions of them. Inline, so that the table's row loop has it in place.
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace table_number_detail {

// Powers of ten as the compiler rounds their literals, 10^-33 .. 10^43 (the
// scales a normal float's six digits need), times 2^32, which keeps the
// rounding: the scaled value comes out as a 32.32 fixed-point number.
constexpr int LEAST_POWER = -33;
constexpr double decimal_powers[] = {
    1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26,
    1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18,
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
    1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2,
    1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6,
    1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
    1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
    1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30,
    1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38,
    1e39, 1e40, 1e41, 1e42, 1e43};
constexpr std::array<double, std::size(decimal_powers)> scales = [] {
  std::array<double, std::size(decimal_powers)> s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = decimal_powers[i] * 0x1p32;
  return s;
}();

// The bits of the least float at or above 10^k, k = -37 .. 39 (infinity's
// bits past the largest float): a float's decimal exponent is the binary
// exponent's floor(e * log10(2)), or one more when its bits reach the next
// power's.
constexpr int LEAST_THRESHOLD = -37;
constexpr uint32_t thresholds[] = {
    0x02081CEBu, 0x03AA2425u, 0x0554AD2Eu, 0x0704EC3Du, 0x08A6274Cu, 0x0A4FB11Fu, 0x0C01CEB4u, 0x0DA24260u,
    0x0F4AD2F8u, 0x10FD87B6u, 0x129E74D2u, 0x14461207u, 0x15F79688u, 0x179ABE15u, 0x19416D9Bu, 0x1AF1C901u,
    0x1C971DA1u, 0x1E3CE509u, 0x1FEC1E4Bu, 0x219392EFu, 0x233877ABu, 0x24E69595u, 0x26901D7Du, 0x283424DDu,
    0x29E12E14u, 0x2B8CBCCDu, 0x2D2FEC00u, 0x2EDBE6FFu, 0x30897060u, 0x322BCC78u, 0x33D6BF95u, 0x358637BEu,
    0x3727C5ADu, 0x38D1B718u, 0x3A83126Fu, 0x3C23D70Bu, 0x3DCCCCCDu, 0x3F800000u, 0x41200000u, 0x42C80000u,
    0x447A0000u, 0x461C4000u, 0x47C35000u, 0x49742400u, 0x4B189680u, 0x4CBEBC20u, 0x4E6E6B28u, 0x501502F9u,
    0x51BA43B8u, 0x5368D4A6u, 0x551184E8u, 0x56B5E621u, 0x58635FAAu, 0x5A0E1BCAu, 0x5BB1A2BDu, 0x5D5E0B6Cu,
    0x5F0AC724u, 0x60AD78ECu, 0x6258D727u, 0x64078679u, 0x65A96817u, 0x6753C21Cu, 0x69045952u, 0x6AA56FA6u,
    0x6C4ECB90u, 0x6E013F3Au, 0x6FA18F08u, 0x7149F2CAu, 0x72FC6F7Du, 0x749DC5AEu, 0x7645371Au, 0x77F684E0u,
    0x799A130Cu, 0x7B4097CFu, 0x7CF0BDC3u, 0x7E96769Au, 0x7F800000u};

// The three digits of 0 .. 999 as the low bytes of a word.
constexpr std::array<uint32_t, 1000> three_digits = [] {
  std::array<uint32_t, 1000> t{};
  for (uint32_t i = 0; i < 1000; ++i) t[i] = ('0' + i / 100) | ('0' + i / 10 % 10) << 8 | ('0' + i % 10) << 16;
  return t;
}();

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Zeros, subnormals, infinities, NaNs and the values too near a half way:
// std::to_chars rounds them exactly.
[[gnu::noinline]] inline char* put_exactly(char* at, int room, float value) {
  return std::to_chars(at, at + room, static_cast<double>(value), std::chars_format::general, 6).ptr;
}

}  // namespace table_number_detail

// Writes the number at `at`, where `room` (at least 16) bytes may be written
// over; returns its end. A normal float is scaled once by the power of ten
// that brings it to six whole digits; the scaled value is within 5e-10 of
// the exact one, so a fraction farther than 1.1e-9 from a half rounds as the
// exact value does (nearer ones go to std::to_chars).
[[gnu::always_inline]] inline char* put_table_number(char* at, int room, float value) {
  using namespace table_number_detail;
  static_assert(std::endian::native == std::endian::little, "the digits are laid out as bytes of a word");
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  const int field = static_cast<int>(magnitude >> 23);
  if (static_cast<unsigned>(field - 1) >= 254u) return put_exactly(at, room, value);
  int x = ((field - 127) * 78913) >> 18;  // floor(binary exponent * log10(2))
  x += magnitude >= thresholds[x + 1 - LEAST_THRESHOLD];
  const double a = static_cast<double>(std::bit_cast<float>(magnitude));
  const uint64_t fixed = static_cast<uint64_t>(static_cast<int64_t>(a * scales[5 - x - LEAST_POWER]));  // below 2^52
  if (static_cast<uint32_t>(static_cast<uint32_t>(fixed) - 0x80000000u + 5u) < 10u) return put_exactly(at, room, value);
  uint32_t whole = static_cast<uint32_t>((fixed + 0x80000000u) >> 32);
  if (whole >= 1000000) {
    whole = 100000;  // 999999.5 and up: one place up
    ++x;
  }
  *at = '-';
  char* p = at + (bits >> 31);
  // The six digits as the bytes of a word, first digit lowest; `last` the
  // place of the last one that is not 0.
  const uint32_t high = whole / 1000;
  const uint64_t d = three_digits[high] | uint64_t{three_digits[whole - high * 1000]} << 24;
  const int last = (63 - __builtin_clzll(d ^ 0x303030303030u)) >> 3;
  if (static_cast<unsigned>(x) < 6u) {
    const int cut = 8 * (x + 1);
    const uint64_t front = d & ((uint64_t{1} << cut) - 1);
    const uint64_t text = front | uint64_t{'.'} << cut | (d ^ front) << 8;
    std::memcpy(p, &text, 8);
    return p + (last > x ? last + 2 : x + 1);
  }
  if (x < 0 && x >= -4) {
    std::memcpy(p, "0.000000", 8);
    std::memcpy(p + 1 - x, &d, 8);
    return p + 2 - x + last;
  }
  const uint64_t text = (d & 0xFF) | uint64_t{'.'} << 8 | (d & ~uint64_t{0xFF}) << 8;
  std::memcpy(p, &text, 8);
  p += last > 0 ? last + 2 : 1;
  const int e = x < 0 ? -x : x;  // at most 38
  p[0] = 'e';
  p[1] = x < 0 ? '-' : '+';
  std::memcpy(p + 2, digit_pairs + 2 * e, 2);
  return p + 4;
}
