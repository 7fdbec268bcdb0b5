#pragma once
// Drawing of scroll bars and size grips in the classic look, from the
// system colours: raised arrow buttons, a dithered shaft, a raised thumb.
#include "platform/controls/scrollbar/scroll_layout.h"
#include "platform/win32/gdi.h"

namespace plat_scroll {

// Draws the bar of `l` into `dc`. `pressed` is the part held down; a null
// `shaft` brush means the classic dither of highlight and face colours.
void paint_bar(HDC dc, const layout& l, bool enabled, unsigned disabled_arrows, part pressed, HBRUSH shaft);
// The size grip: diagonal ridges in the bottom-right corner of `r`.
void paint_size_grip(HDC dc, const RECT& r);

}  // namespace plat_scroll
