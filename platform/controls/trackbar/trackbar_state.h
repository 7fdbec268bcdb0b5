#pragma once
// The trackbar's state and geometry, shared by its procedure, its input and
// its painter. Positions are 32-bit; the geometry maps them to pixels along
// the channel with 64-bit arithmetic, so any range fits.
#include <vector>

#include "platform/win32/trackbar.h"

namespace plat_trackbar {

struct state {
  LONG min = 0, max = 100, pos = 0;
  LONG line = 1, page = 20;
  bool page_set = false;     // a set page size outlives range changes
  LONG tic_freq = 1;
  std::vector<LONG> tics;    // manual ticks
  LONG sel_start = 0, sel_end = 0;
  int thumb_length = 0;      // across the channel; 0: from the client size
  bool dragging = false;     // the thumb is held
  int drag_offset = 0;       // pointer offset from the thumb's centre along the axis
  int paging = 0;            // -1 / +1 while a press in the channel pages
  POINT page_point{};        // where that press is, in client pixels
};

state* state_of(HWND hwnd);
DWORD style_of(HWND hwnd);
bool vertical(HWND hwnd);

struct layout {
  RECT channel{};   // the sunken groove
  RECT thumb{};
  int first = 0, last = 0;  // pixel range of the thumb's centre along the axis
};
layout layout_of(HWND hwnd, const state& s);
// The pixel along the axis for a position, and the nearest position for one.
int pixel_of(const layout& l, const state& s, LONG pos);
LONG position_at(const layout& l, const state& s, int pixel);
// Pixels along the axis of every tick (ends included) with TBS_AUTOTICKS or
// manual ticks, in position order.
std::vector<int> tick_pixels(HWND hwnd, const layout& l, const state& s);
LONG clamp(const state& s, LONG pos);

void paint(HWND hwnd, HDC dc);

}  // namespace plat_trackbar
