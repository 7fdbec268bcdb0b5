// The list's vertical scroll bar, drawn and hit-tested by the list itself
// (the list is ours, not a "ListBox"), shown whenever its entries do not fit:
// arrows scroll one entry, the track a page; the thumb shows the position.
#include <algorithm>

#include "platform/controls/combobox/combobox_state.h"

namespace plat_combo {

namespace {

int bar_width() { return GetSystemMetrics(SM_CXVSCROLL); }

void draw_arrow(HDC dc, RECT r, bool up) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2 - 2;
  HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  for (int row = 0; row < 4; ++row) {
    int half = up ? row : 3 - row;
    RECT line{cx - half, cy + row, cx + half + 1, cy + row + 1};
    FillRect(dc, &line, ink);
  }
}

RECT thumb_rect(const combo_state& c, RECT bar) {
  int arrow = std::min(bar_width(), (bar.bottom - bar.top) / 2);
  int track = std::max(0, bar.bottom - bar.top - 2 * arrow);
  int rows = visible_rows(c);
  int range = std::max(1, last_top(c));
  int size = std::max(std::min(8, track), track * rows / std::max(1, c.count()));
  int pos = (track - size) * std::min(c.top, range) / range;
  return RECT{bar.left, bar.top + arrow + pos, bar.right, bar.top + arrow + pos + size};
}

}  // namespace

bool list_has_bar(const combo_state& c) { return c.list && c.count() > visible_rows(c); }

RECT list_bar_rect(const combo_state& c) {
  if (!list_has_bar(c)) return RECT{};
  RECT r{};
  GetClientRect(c.list, &r);
  int border = c.simple() ? 2 : 1;
  return RECT{r.right - border - bar_width(), r.top + border, r.right - border, r.bottom - border};
}

void paint_list_bar(const combo_state& c, HDC dc) {
  RECT bar = list_bar_rect(c);
  if (IsRectEmpty(&bar)) return;
  int arrow = std::min(bar_width(), (bar.bottom - bar.top) / 2);
  FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
  draw_arrow(dc, RECT{bar.left, bar.top, bar.right, bar.top + arrow}, true);
  draw_arrow(dc, RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom}, false);
  RECT thumb = thumb_rect(c, bar);
  if (thumb.bottom > thumb.top) {
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
}

bool list_bar_press(combo_state& c, POINT screen) {
  RECT bar = list_bar_rect(c);
  if (IsRectEmpty(&bar)) return false;
  POINT p = screen;
  ScreenToClient(c.list, &p);
  if (!PtInRect(&bar, p)) return false;
  int arrow = std::min(bar_width(), (bar.bottom - bar.top) / 2);
  int page = std::max(1, visible_rows(c) - 1);
  RECT thumb = thumb_rect(c, bar);
  if (p.y < bar.top + arrow)
    set_top(c, c.top - 1);
  else if (p.y >= bar.bottom - arrow)
    set_top(c, c.top + 1);
  else if (p.y < thumb.top)
    set_top(c, c.top - page);
  else if (p.y >= thumb.bottom)
    set_top(c, c.top + page);
  return true;
}

}  // namespace plat_combo
