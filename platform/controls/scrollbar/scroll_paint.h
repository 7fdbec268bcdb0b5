#pragma once
// Drawing of scroll bars and size grips in the classic look, from the
// system colours: raised arrow buttons, a dithered shaft, a raised thumb.
#include "platform/controls/scrollbar/scroll_layout.h"
#include "platform/win32/gdi.h"

namespace plat_scroll {

// Draws the bar of `l` into `dc`. `pressed` is the part held down; a null
// `shaft` brush means the classic dither of highlight and face colours.
void paint_bar(HDC dc, const layout& l, bool enabled, unsigned disabled_arrows, part pressed, HBRUSH shaft);
// One arrow button (the up-down control's too): `d` 0 up, 1 down, 2 left,
// 3 right.
void paint_arrow_button(HDC dc, const RECT& r, int d, bool pressed, bool enabled);
// The size grip: diagonal ridges in the bottom-right corner of `r`.
void paint_size_grip(HDC dc, const RECT& r);

}  // namespace plat_scroll
