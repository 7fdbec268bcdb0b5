// Conversions between RGB and the dialog's 0..240 hue, luminance and
// saturation, rounded to the nearest step.
#include "platform/msgbox/colour_hls.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double range = 240.0;

// Gives one channel by its place t on the hue circle: it climbs from p to q over the first sixth,
// holds q up to one half, and falls back to p at two thirds. One wrap is enough, since callers
// pass a hue in 0..1 shifted by at most a third.
double hue_part(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}
}  // namespace

plat_hls plat_rgb_to_hls(COLORREF colour) {
  const double r = GetRValue(colour) / 255.0, g = GetGValue(colour) / 255.0, b = GetBValue(colour) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const double l = (hi + lo) / 2;
  plat_hls out;
  out.lum = int(std::lround(l * range));
  if (hi == lo) return out;  // grey: no hue, no saturation
  const double d = hi - lo;
  // Greys have already returned, so neither divisor can be zero.
  const double s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
  double h;
  if (hi == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (hi == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  // The remainder folds a hue rounded up to 240 back to 0: RGB(255, 0, 1) gives h of about 5.996,
  // hence 239.84, 240 and finally 0.
  out.hue = int(std::lround(h / 6 * range)) % 240;
  out.sat = int(std::lround(s * range));
  return out;
}

COLORREF plat_hls_to_rgb(plat_hls hls) {
  const double h = std::clamp(hls.hue, 0, 240) / range, l = std::clamp(hls.lum, 0, 240) / range,
               s = std::clamp(hls.sat, 0, 240) / range;
  auto byte = [](double v) { return BYTE(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  if (s == 0) return RGB(byte(l), byte(l), byte(l));
  // Pure red (hue 0, lum 120, sat 240) gives q = 1 and p = 0.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  return RGB(byte(hue_part(p, q, h + 1.0 / 3)), byte(hue_part(p, q, h)), byte(hue_part(p, q, h - 1.0 / 3)));
}
