// Tab geometry: one row of tabs along the top, scrolled from its first
// visible tab; the body below is the display area's frame. When the row is
// wider than the control, an up-down control of the tab control's own sits
// at the row's right end and scrolls it one tab a step; once scrolled past
// tab 0 the row may start further in (TCM_SETSCROLLSTART), clear of an item
// its owner keeps at the row's start.
#include <algorithm>

#include "platform/controls/common/control_state.h"
#include "platform/controls/tab/tab_state.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/messages.h"
#include "platform/win32/updown.h"

namespace plat_tab {

namespace {
constexpr int padding = 6;    // each side of a tab's text
constexpr int row_top = 2;    // the selected tab rises above the row by this
constexpr int arrows_width = 32;

HFONT font_of(const state& s) { return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int tab_width(HWND hwnd, const state& s, const tab& t) {
  if ((style_of(hwnd) & TCS_FIXEDWIDTH) && s.fixed.cx > 0) return s.fixed.cx;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font_of(s));
  SIZE size{};
  GetTextExtentPoint32W(dc, t.text.c_str(), int(t.text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  int w = size.cx + 2 * padding;
  if (s.images && t.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    w += cx + 3;
  }
  if (s.fixed.cx > 0) w = std::max<int>(w, s.fixed.cx);
  return std::max(w, s.min_width >= 0 ? s.min_width : 2 * padding + 6);
}

int row_width(HWND hwnd, const state& s) {
  int w = 0;
  for (const tab& t : s.tabs) w += tab_width(hwnd, s, t);
  return w;
}
}  // namespace

state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }
DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

int row_height(HWND hwnd, const state& s) {
  if (s.fixed.cy > 0) return s.fixed.cy;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font_of(s));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  int h = tm.tmHeight + 6;
  if (s.images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    h = std::max(h, cy + 6);
  }
  return h;
}

RECT item_rect(HWND hwnd, const state& s, int index) {
  if (index < 0 || index >= int(s.tabs.size())) return RECT{};
  int x = row_top;
  if (index >= s.first_visible && s.first_visible > 0) x = std::max(row_top, s.scroll_start);
  for (int i = s.first_visible; i < index; ++i) x += tab_width(hwnd, s, s.tabs[size_t(i)]);
  for (int i = index; i < s.first_visible; ++i) x -= tab_width(hwnd, s, s.tabs[size_t(i)]);
  const int w = tab_width(hwnd, s, s.tabs[size_t(index)]);
  return RECT{x, row_top, x + w, row_top + row_height(hwnd, s)};
}

void relayout(HWND hwnd) {
  state* s = state_of(hwnd);
  if (!s) return;
  RECT c;
  GetClientRect(hwnd, &c);
  const bool need = !s->tabs.empty() && row_width(hwnd, *s) + 2 * row_top > c.right;
  if (!need) {
    s->first_visible = 0;
    if (s->arrows) {
      HWND a = s->arrows;
      s->arrows = nullptr;
      DestroyWindow(a);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  s->first_visible = std::min(s->first_visible, int(s->tabs.size()) - 1);
  const int h = row_height(hwnd, *s);
  if (!s->arrows) {
    HWND a = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_HORZ, c.right - arrows_width,
                             row_top, arrows_width, h - 2, hwnd, reinterpret_cast<HMENU>(intptr_t(arrows_id)),
                             nullptr, nullptr);
    if (!(s = state_of(hwnd))) return;
    s->arrows = a;
  } else {
    SetWindowPos(s->arrows, nullptr, c.right - arrows_width, row_top, arrows_width, h - 2,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (s->arrows) {
    SendMessageW(s->arrows, UDM_SETRANGE32, 0, LPARAM(int(s->tabs.size()) - 1));
    SendMessageW(s->arrows, UDM_SETPOS32, 0, s->first_visible);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace plat_tab
