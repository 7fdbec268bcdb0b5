#pragma once
// The tab control's state: its tabs in one row, scrolled by an up-down
// control of its own when they do not fit.
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/image_list.h"
#include "platform/win32/tab_control.h"

namespace plat_tab {

struct tab {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

struct state {
  std::vector<tab> tabs;
  int current = -1;
  int focus = -1;
  int first_visible = 0;  // the first tab of the scrolled row
  // Where the first tab in sight starts while the row is scrolled past tab
  // 0 (TCM_SETSCROLLSTART): an item the owner lays at the row's start, over
  // tab 0, stays clear of the tabs that scroll; -1 the row's own start.
  int scroll_start = -1;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  SIZE fixed{0, 0};       // TCM_SETITEMSIZE
  int min_width = -1;     // TCM_SETMINTABWIDTH (-1 default)
  HWND arrows = nullptr;  // the scroll arrows (an up-down control), when shown
};

constexpr int arrows_id = 1;

state* state_of(HWND hwnd);
DWORD style_of(HWND hwnd);
// The row's height and each tab's rectangle (client coordinates, scrolled;
// the selected tab is drawn two pixels larger all round; a tab scrolled out
// of sight lies left of the row's own start).
int row_height(HWND hwnd, const state& s);
RECT item_rect(HWND hwnd, const state& s, int index);
// Tabs laid out again: the arrows shown or hidden as the row needs.
void relayout(HWND hwnd);
void paint(HWND hwnd, HDC dc);

}  // namespace plat_tab
