// Geometry of the trackbar: the channel runs along the control with room for
// half a thumb at each end; ticks sit on the side(s) the style names.
#include <algorithm>
#include <cstdint>

#include "platform/controls/common/control_state.h"
#include "platform/controls/trackbar/trackbar_state.h"
#include "platform/win32/messages.h"

namespace plat_trackbar {

namespace {
// Computes where the channel, thumb and ticks lie and converts between positions and pixels.
// layout_of fixes the first and last pixel of the thumb's centre, and pixel_of and position_at map
// the range onto that stretch and back. Nothing is cached: each call reads the window's size and
// style afresh, so a resize needs no update here.
constexpr int thumb_width = 11;   // along the axis
constexpr int channel_thick = 6;  // across it, its sunken edge included
constexpr int tick_room = 6;      // room on a ticked side
}  // namespace

state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }
DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }
bool vertical(HWND hwnd) { return (style_of(hwnd) & TBS_VERT) != 0; }

// The minimum is applied last, so it wins if the range is ever inverted.
LONG clamp(const state& s, LONG pos) { return std::max(s.min, std::min(s.max, pos)); }

// Works in along and across coordinates and swaps them at the end for a vertical bar. At 210 by 32
// with ticks below, room is 26, the thumb is 21 long from 2 to 23, and its centre runs from 7 to
// 202.
layout layout_of(HWND hwnd, const state& s) {
  RECT c;
  GetClientRect(hwnd, &c);
  const DWORD style = style_of(hwnd);
  const bool vert = (style & TBS_VERT) != 0;
  const int along = vert ? c.bottom : c.right;
  const int across = vert ? c.right : c.bottom;
  const bool ticks = !(style & TBS_NOTICKS);
  const bool before = ticks && (style & (TBS_TOP | TBS_BOTH));  // above / left
  // With neither style bit the ticks go below or to the right; TBS_TOP moves them across and
  // TBS_BOTH gives both sides.
  const bool after = ticks && (!(style & TBS_TOP) || (style & TBS_BOTH));
  const int room = across - (before ? tick_room : 0) - (after ? tick_room : 0);
  int length = (style & TBS_FIXEDLENGTH) && s.thumb_length > 0 ? s.thumb_length : std::min(21, room - 4);
  length = std::max(length, 5);
  const int start = (before ? tick_room : 0) + std::max(0, (room - length) / 2);

  layout l;
  l.first = thumb_width / 2 + 2;
  // Never less than first, so a tiny control gets a zero-length track and not a reversed one.
  l.last = std::max(l.first, along - thumb_width / 2 - 3);
  const int centre = start + length / 2;
  RECT channel{l.first - 2, centre - channel_thick / 2, l.last + 3, centre - channel_thick / 2 + channel_thick};
  const int p = pixel_of(l, s, s.pos);
  RECT thumb{p - thumb_width / 2, start, p - thumb_width / 2 + thumb_width, start + length};
  if (vert) {
    l.channel = RECT{channel.top, channel.left, channel.bottom, channel.right};
    l.thumb = RECT{thumb.top, thumb.left, thumb.bottom, thumb.right};
  } else {
    l.channel = channel;
    l.thumb = thumb;
  }
  return l;
}

int pixel_of(const layout& l, const state& s, LONG pos) {
  const int64_t span = int64_t(s.max) - s.min;
  if (span <= 0) return l.first;
  const int64_t off = int64_t(clamp(s, pos)) - s.min;
  // Half the span is added to round to the nearest pixel. On 0 to 100 over 195 pixels, position 10
  // gives (1950 + 50) / 100 = 20, so pixel 27.
  return l.first + int((off * (l.last - l.first) + span / 2) / span);
}

LONG position_at(const layout& l, const state& s, int pixel) {
  const int64_t span = int64_t(s.max) - s.min;
  const int width = l.last - l.first;
  // Guards the division below; a single-point range or a track without length gives the minimum.
  if (span <= 0 || width <= 0) return s.min;
  const int64_t off = std::max(0, std::min(width, pixel - l.first));
  return LONG(s.min + (off * span + width / 2) / width);
}

std::vector<int> tick_pixels(HWND hwnd, const layout& l, const state& s) {
  std::vector<int> out;
  if (style_of(hwnd) & TBS_NOTICKS) return out;
  out.push_back(pixel_of(l, s, s.min));
  if (style_of(hwnd) & TBS_AUTOTICKS) {
    // Not more ticks than pixels: a huge range with a small frequency draws
    // a tick per pixel at most.
    const int64_t span = int64_t(s.max) - s.min;
    const int64_t freq = std::max<int64_t>(s.tic_freq, 1);
    // The step is a multiple of the frequency. For a span of 10000000 over 195 pixels, a frequency
    // of 1000 gives 51282 cut to 51000.
    const int64_t step = std::max<int64_t>(freq, (span / std::max(1, l.last - l.first)) / freq * freq);
    for (int64_t p = int64_t(s.min) + step; p < s.max; p += step) out.push_back(pixel_of(l, s, LONG(p)));
  }
  // Ticks on either end are left out because the ends are added separately.
  for (LONG t : s.tics)
    if (t > s.min && t < s.max) out.push_back(pixel_of(l, s, t));
  if (s.max != s.min) out.push_back(pixel_of(l, s, s.max));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace plat_trackbar
