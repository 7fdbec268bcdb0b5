// Scroll-bar geometry in the classic look: arrow buttons as long as the bar
// is thick (shrinking to share a short bar), a thumb proportional to the page
// (the system thumb size without a page), at least 8 pixels long.
#include "platform/controls/scrollbar/scroll_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/win32/metrics.h"

namespace plat_scroll {

namespace {
// Divides a bar into arrows, shaft and thumb, and converts between scroll positions and pixels in
// both directions. make_layout reduces either orientation to offsets along the bar; part_rect and
// part_at both read those offsets, so drawing and hit testing agree. position_for_thumb reverses
// the thumb placement of make_layout for dragging. No state is kept between calls.
constexpr int min_thumb = 8;
}

// The last page must still fit: a range of 0 to 100 with a page of 10 stops at 91, showing 91 to
// 100. Pages of 0 and 1 both allow the full maximum.
int max_position(const plat_scroll_bar_state& s) {
  int64_t m = int64_t(s.max) - std::max<int64_t>(int64_t(s.page) - 1, 0);
  return int(std::max<int64_t>(m, s.min));
}

bool scrollable(const plat_scroll_bar_state& s) { return s.min < s.max && int64_t(s.page) <= int64_t(s.max) - s.min; }

// std::clamp requires ordered bounds, which holds because max_position never returns less than
// `min`.
int clamp_position(const plat_scroll_bar_state& s, int pos) { return std::clamp(pos, s.min, max_position(s)); }

layout make_layout(const RECT& bar, bool vertical, const plat_scroll_bar_state& s, bool enabled) {
  layout l;
  l.bar = bar;
  l.vertical = vertical;
  int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  length = std::max(length, 0);
  // A bar 10 long and 16 thick gets two arrows of 5 and an empty shaft.
  l.arrow = std::min(std::max(thickness, 0), length / 2);
  l.shaft_start = l.arrow;
  l.shaft_end = length - l.arrow;
  int shaft = l.shaft_end - l.shaft_start;
  // Leaving here keeps `thumb_length` at 0, which the other functions read as no thumb; the arrows
  // and shaft are already set.
  if (!enabled || (s.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !scrollable(s)) return l;
  int64_t thumb;
  if (s.page == 0) {
    thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  } else {
    // Both ends count as positions. For 0 to 99 with a page of 10, a shaft of 200 gives a thumb of
    // 200 * 10 / 100 = 20.
    int64_t range = int64_t(s.max) - s.min + 1;
    thumb = std::max<int64_t>(int64_t(shaft) * s.page / range, min_thumb);
  }
  if (thumb > shaft) return l;  // no room for a thumb
  l.thumb_length = int(thumb);
  int64_t span = int64_t(max_position(s)) - s.min;
  int64_t room = shaft - thumb;
  // During a drag the thumb follows `track_pos` while `pos` stays put. Adding half the span rounds
  // to the nearest pixel: with room 180, span 90 and position 45, the offset is 8145 / 90 = 90.
  int64_t offset = span > 0 ? (room * (int64_t(s.tracking ? s.track_pos : s.pos) - s.min) + span / 2) / span : 0;
  l.thumb_start = l.shaft_start + int(std::clamp<int64_t>(offset, 0, room));
  return l;
}

int along(const layout& l, POINT p) { return l.vertical ? p.y - l.bar.top : p.x - l.bar.left; }

part part_at(const layout& l, POINT p) {
  if (p.x < l.bar.left || p.x >= l.bar.right || p.y < l.bar.top || p.y >= l.bar.bottom) return part::none;
  int a = along(l, p);
  if (a < l.shaft_start) return part::arrow_up;
  if (a >= l.shaft_end) return part::arrow_down;
  if (l.thumb_length == 0) {
    // Without a thumb the shaft does nothing.
    return part::none;
  }
  if (a < l.thumb_start) return part::page_up;
  if (a >= l.thumb_start + l.thumb_length) return part::page_down;
  return part::thumb;
}

RECT part_rect(const layout& l, part which) {
  int from = 0, to = 0;
  int length = l.vertical ? l.bar.bottom - l.bar.top : l.bar.right - l.bar.left;
  switch (which) {
    case part::arrow_up:
      from = 0, to = l.shaft_start;
      break;
    case part::arrow_down:
      from = l.shaft_end, to = length;
      break;
    case part::page_up:
      // Without a thumb this part takes the whole shaft and page_down is empty, so painting both
      // still covers the shaft once.
      from = l.shaft_start, to = l.thumb_length ? l.thumb_start : l.shaft_end;
      break;
    case part::page_down:
      from = l.thumb_length ? l.thumb_start + l.thumb_length : l.shaft_end, to = l.shaft_end;
      break;
    case part::thumb:
      from = l.thumb_start, to = l.thumb_start + l.thumb_length;
      break;
    case part::none:
      return RECT{};
  }
  if (l.vertical) return RECT{l.bar.left, l.bar.top + from, l.bar.right, l.bar.top + to};
  return RECT{l.bar.left + from, l.bar.top, l.bar.left + to, l.bar.bottom};
}

int position_for_thumb(const layout& l, const plat_scroll_bar_state& s, int thumb_start) {
  int64_t room = int64_t(l.shaft_end - l.shaft_start) - l.thumb_length;
  // A thumb that fills the shaft cannot move, and `room` is the divisor below.
  if (room <= 0) return s.min;
  int64_t offset = std::clamp<int64_t>(int64_t(thumb_start) - l.shaft_start, 0, room);
  int64_t span = int64_t(max_position(s)) - s.min;
  return int(s.min + (offset * span + room / 2) / room);
}

}  // namespace plat_scroll
