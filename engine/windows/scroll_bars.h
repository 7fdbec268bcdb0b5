#pragma once
// Scroll bars over ranges beyond the 16-bit positions of scroll messages: a
// range above 32000 is shown scaled by range / 32000 + 1, and positions read
// from a scroll message are scaled back.
#include "platform/win32/window.h"

constexpr int SCROLL_SCALE_LIMIT = 32000;

// The factor a range of `total` positions is shown divided by.
inline int scroll_scale(int total) { return total > SCROLL_SCALE_LIMIT ? total / SCROLL_SCALE_LIMIT + 1 : 1; }

// Sets a bar for positions first .. first + total with `page` visible and the
// view at `position`. The position is pulled back so that the page fits; a
// page covering the whole range hides the bar and answers `first`; a
// negative page only moves the thumb and answers 1. Else the position used.
int set_scroll_bar(HWND window, int bar, int first, int total, int page, int position);
// The position a thumb message (its wParam) stands for in a range of `total`.
int scroll_thumb_position(WPARAM wparam, int ignored, int total);
// Moves the thumb to `position` of a range of `total`; SetScrollPos's result.
int set_scroll_position(HWND window, int bar, int position, int total);
