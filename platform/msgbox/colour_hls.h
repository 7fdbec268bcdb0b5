#pragma once
// Hue, luminance and saturation as the colour dialog shows them: each
// 0..240 (hue 240 is hue 0 again).
#include "platform/win32/gdi.h"

struct plat_hls {
  int hue = 0, lum = 0, sat = 0;
};
plat_hls plat_rgb_to_hls(COLORREF colour);
COLORREF plat_hls_to_rgb(plat_hls hls);
