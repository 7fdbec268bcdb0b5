#pragma once
// Where the parts of a scroll bar lie: two arrow buttons, the shaft between
// them and the thumb in the shaft, in the coordinates of the bar's rectangle.
// Positions are 32-bit; all arithmetic is 64-bit so that no range overflows.
#include "platform/controls/scrollbar/scroll_state.h"
#include "platform/win32/controls.h"

namespace plat_scroll {

enum class part { none, arrow_up, page_up, thumb, page_down, arrow_down };

struct layout {
  RECT bar{};
  bool vertical = true;
  int arrow = 0;        // length of each arrow button along the bar
  int shaft_start = 0;  // offsets along the bar from its start
  int shaft_end = 0;
  int thumb_start = 0;
  int thumb_length = 0;  // 0: no thumb (disabled, or nothing to scroll)
};

// The largest position: max - max(page - 1, 0), never below min.
int max_position(const plat_scroll_bar_state& s);
// Whether the range is larger than the page (there is something to scroll).
bool scrollable(const plat_scroll_bar_state& s);
int clamp_position(const plat_scroll_bar_state& s, int pos);

layout make_layout(const RECT& bar, bool vertical, const plat_scroll_bar_state& s, bool enabled);
// The part under a point (same coordinates as the bar); none outside it.
part part_at(const layout& l, POINT p);
RECT part_rect(const layout& l, part which);
// The position that a thumb starting at `thumb_start` (offset along the bar)
// stands for.
int position_for_thumb(const layout& l, const plat_scroll_bar_state& s, int thumb_start);
// Offset of a point along the bar.
int along(const layout& l, POINT p);

}  // namespace plat_scroll
