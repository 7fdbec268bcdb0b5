// Scaled scroll bars for ranges beyond the 16-bit scroll messages.
#include "engine/windows/scroll_bars.h"

#include "engine/windows/window_classes.h"
#include "platform/win32/controls.h"

// Scales positions down for display and scroll message positions back up, deriving the divisor
// from the total on each call, so a caller must pass the same total to all three functions.
int set_scroll_bar(HWND window, int bar, int first, int total, int page, int position) {
  if (page > 0 && page + position - first > total) position = first + total - page;
  const int scale = scroll_scale(total);
  if (page < 0) {
    SetScrollPos(window, bar, position / scale, TRUE);
    return 1;
  }
  if (page >= total) {
    SetScrollRange(window, bar, 0, 0, TRUE);
    return first;
  }
  if (engine_version_mark > 0 && page > 0) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = first / scale;
    // For positions 0 to 100 this gives 99; with a page of 10 the bar's last position is 99 - 10 +
    // 1 = 90, which is first + total - page.
    info.nMax = (first + total - 2) / scale + 1;
    info.nPage = static_cast<UINT>(page / scale);
    info.nPos = position / scale;
    SetScrollInfo(window, bar, &info, TRUE);
  } else {
    SetScrollRange(window, bar, first / scale, (first + total - page) / scale, FALSE);
    SetScrollPos(window, bar, position / scale, TRUE);
  }
  return position;
}

int scroll_thumb_position(WPARAM wparam, int, int total) {
  int position = static_cast<int16_t>(HIWORD(wparam));
  // The remainder dropped by the scaling is not recovered: 50000 of 64000 is shown at 16666 and
  // read back as 49998.
  return position * scroll_scale(total);
}

int set_scroll_position(HWND window, int bar, int position, int total) {
  return SetScrollPos(window, bar, position / scroll_scale(total), TRUE);
}
