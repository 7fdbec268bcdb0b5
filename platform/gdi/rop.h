#pragma once
// Raster operations on 24-bit RGB pixels, evaluated bit by bit from their
// truth tables. A ROP2 code (R2_BLACK = 1 .. R2_WHITE = 16) minus one is a
// 4-entry table: bit (P << 1 | D) is the result for pen bit P and
// destination bit D. A ROP3's index (bits 16-23 of the code) is an 8-entry
// table: bit (P << 2 | S << 1 | D) is the result for pattern, source and
// destination bits. Alpha is never part of a ROP: results keep 0xFF.
#include <cstdint>

namespace gdi {

inline uint32_t apply_rop2(int code, uint32_t pen, uint32_t dst) {
  const uint32_t table = uint32_t(code - 1) & 0xF;
  uint32_t r = 0;
  if (table & 1) r |= ~pen & ~dst;
  if (table & 2) r |= ~pen & dst;
  if (table & 4) r |= pen & ~dst;
  if (table & 8) r |= pen & dst;
  return (r & 0xFFFFFF) | 0xFF000000;
}

inline uint32_t apply_rop3(uint8_t index, uint32_t pat, uint32_t src, uint32_t dst) {
  uint32_t r = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(index >> k & 1)) continue;
    const uint32_t p = (k & 4) ? pat : ~pat;
    const uint32_t s = (k & 2) ? src : ~src;
    const uint32_t d = (k & 1) ? dst : ~dst;
    r |= p & s & d;
  }
  return (r & 0xFFFFFF) | 0xFF000000;
}

inline uint8_t rop3_index(uint32_t rop) { return uint8_t(rop >> 16); }
// Whether a ROP3 reads the source or the pattern at all.
inline bool rop3_uses_source(uint8_t index) { return ((index >> 2) ^ index) & 0x33; }
inline bool rop3_uses_pattern(uint8_t index) { return ((index >> 4) ^ index) & 0x0F; }

}  // namespace gdi
