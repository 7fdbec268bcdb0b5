#pragma once
// Colour conversions between COLORREF (0x00bbggrr) and pixels of ARGB32
// image surfaces (0xAARRGGBB, alpha always 0xFF), and the monochrome rule.
#include <cstdint>

#include "platform/win32/visual_types.h"

namespace gdi {

constexpr uint32_t black_pixel = 0xFF000000;
constexpr uint32_t white_pixel = 0xFFFFFFFF;

inline uint32_t to_pixel(COLORREF c) {
  return 0xFF000000 | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}
inline COLORREF to_colorref(uint32_t px) { return RGB(BYTE(px >> 16), BYTE(px >> 8), BYTE(px)); }

// A colour drawn on a monochrome surface: white when its channel sum is at
// least half of white's (r + g + b >= 383), else black.
inline uint32_t mono_pixel(uint32_t px) {
  const unsigned sum = ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF);
  return sum >= 383 ? white_pixel : black_pixel;
}

}  // namespace gdi
