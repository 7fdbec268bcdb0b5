#pragma once
// The state of one scroll bar: a window's horizontal or vertical bar, or a
// "ScrollBar" control. Every window record holds three (SB_HORZ, SB_VERT,
// SB_CTL), guarded by the window core's lock.
#include <cstdint>

struct plat_scroll_bar_state {
  int min = 0;
  int max = 0;
  unsigned page = 0;
  int pos = 0;
  int track_pos = 0;
  bool tracking = false;  // the thumb is being dragged
  unsigned disabled = 0;  // ESB_DISABLE_* arrows
};
