// The combo box's list window ("ComboLBox"): it draws the combo box's
// entries from the top index, highlights one (the hot entry while dropped,
// the selection of a CBS_SIMPLE combo) and turns clicks into picks. It never
// takes the focus or activation; a dropped list gets its mouse input through
// the combo box, which holds the capture.
#include <algorithm>

#include "platform/controls/combobox/combobox_state.h"

namespace plat_combo {

namespace {

// The combo's handle sits in the window's extra bytes at offset 0, where WM_NCCREATE puts it.
HWND owner_combo(HWND list) { return reinterpret_cast<HWND>(GetWindowLongPtrW(list, 0)); }

// Must match the border list_window_rect adds to the height, or rows are drawn and hit at the
// wrong place.
int border_of(const combo_state& c) { return c.simple() ? 2 : 1; }

}  // namespace

// Sets inside for the whole window, border and scroll bar included, even when the result is -1.
// on_mouse relies on this: a press outside closes the list, one on the border does not.
int entry_at(const combo_state& c, POINT screen, bool* inside) {
  *inside = false;
  if (!c.list || !IsWindowVisible(c.list)) return -1;
  RECT wr{};
  GetWindowRect(c.list, &wr);
  if (!PtInRect(&wr, screen)) return -1;
  *inside = true;
  int border = border_of(c);
  RECT bar = list_bar_rect(c);
  // The bar's rectangle is relative to the list window, hence the subtraction.
  if (!IsRectEmpty(&bar) && screen.x - wr.left >= bar.left) return -1;
  int y = screen.y - wr.top - border;
  if (y < 0 || screen.y >= wr.bottom - border) return -1;
  // Walks down from the top entry, taking off each height. With rows of 16 and a point 39 below
  // the border, 39 becomes 23, then 7, which lies in entry top + 2.
  for (int i = c.top; i < c.count(); ++i) {
    int h = entry_height(c, i);
    if (y < h) return i;
    y -= h;
  }
  return -1;
}

// The reverse of entry_at, in screen coordinates. It fails for an entry that is scrolled away or
// cut off at the bottom, and consult_responder then falls back on the keys. With the window at
// 100, border 1, top 2 and rows of 16, entry 4 starts at 133 and its centre is 141.
bool entry_centre(const combo_state& c, int index, POINT* screen) {
  if (!c.list || !IsWindowVisible(c.list) || index < c.top || index >= c.count()) return false;
  RECT wr{};
  GetWindowRect(c.list, &wr);
  const int border = border_of(c);
  int y = wr.top + border;
  for (int i = c.top; i < index; ++i) y += entry_height(c, i);
  const int h = entry_height(c, index);
  if (h <= 0 || y + h > wr.bottom - border) return false;
  RECT bar = list_bar_rect(c);
  const int right = IsRectEmpty(&bar) ? wr.right - border : wr.left + bar.left;
  *screen = POINT{wr.left + border + (right - wr.left - border) / 2, y + h / 2};
  return true;
}

// Scrolls as little as possible: an entry above the top becomes the top, one already in view
// changes nothing, and one below becomes the last row. With five rows, entry 7 gives 7 - 5 + 1 =
// 3, so 3 to 7 show.
int top_to_show(const combo_state& c, int index) {
  if (index < 0 || index >= c.count() || index < c.top) return std::max(0, index);
  if (index < c.top + visible_rows(c)) return c.top;
  if (!c.variable()) return index - visible_rows(c) + 1;
  // The entry becomes the last whole one: as many before it as still fit.
  RECT r = list_window_rect(c);
  // With a room of 60 and an entry 20 high, 40 is left; entries before it of 15 and 15 fit,
  // leaving 10, and a third of 20 does not, so top ends at index - 2.
  int room = r.bottom - r.top - 2 * border_of(c) - entry_height(c, index), top = index;
  while (top > 0 && room - entry_height(c, top - 1) >= 0) room -= entry_height(c, --top);
  return top;
}

// Any index may be passed, as the wheel does: it is held between 0 and last_top, so scrolling
// stops once the last entry is in view.
void set_top(combo_state& c, int index) {
  int top = std::max(0, std::min(index, last_top(c)));
  if (top != c.top) {
    c.top = top;
    if (c.list) InvalidateRect(c.list, nullptr, TRUE);
  }
}

// -1 removes the highlight without scrolling.
void set_hot(combo_state& c, int index) {
  if (index < -1 || index >= c.count()) return;
  if (index >= 0) set_top(c, top_to_show(c, index));
  if (index != c.hot) {
    c.hot = index;
    if (c.list) InvalidateRect(c.list, nullptr, TRUE);
  }
}

// The parent can destroy the combo box while it is asked for colours or draws an entry, so after
// each such call c is used only if the handle still leads to the same state.
void paint_list(combo_state& c, HDC dc) {
  HWND combo = c.self, list = c.list;
  RECT r{};
  GetClientRect(list, &r);
  HBRUSH back = control_brush(c, dc, WM_CTLCOLORLISTBOX, list);
  combo_state* again = combo_of(combo);
  if (again != &c) return;
  // Read after control_brush, so that a text colour set on the dc there is the one used.
  COLORREF text_colour = GetTextColor(dc);
  if (c.simple())
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  else
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  int border = border_of(c);
  RECT inner{r.left + border, r.top + border, r.right - border, r.bottom - border};
  FillRect(dc, &inner, back);
  RECT bar = list_bar_rect(c);
  if (!IsRectEmpty(&bar)) inner.right = bar.left;
  // The clip keeps a partly visible last row, and whatever the parent draws, off the border and
  // the bar. It is lifted again before the bar is painted, which lies outside it.
  SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  SelectObject(dc, current_font(c));
  SetBkMode(dc, TRANSPARENT);
  int highlight = c.simple() ? c.cursel : c.hot;
  bool enabled = IsWindowEnabled(combo);
  // y grows by the height of the entry just drawn before i moves on; the other order would use the
  // next entry's height.
  for (int i = c.top, y = inner.top; i < c.count() && y < inner.bottom; y += entry_height(c, i), ++i) {
    RECT row{inner.left, y, inner.right, y + entry_height(c, i)};
    bool lit = i == highlight;
    // The parent draws the whole row, highlight included, going by ODS_SELECTED.
    if (c.owner_draw()) {
      DRAWITEMSTRUCT d{ODT_COMBOBOX, UINT(c.id), UINT(i), ODA_DRAWENTIRE,
                       UINT((lit ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED)), combo, dc, row,
                       c.items[size_t(i)].data};
      SendMessageW(c.parent, WM_DRAWITEM, WPARAM(c.id), reinterpret_cast<LPARAM>(&d));
      if (combo_of(combo) != &c) return;
      continue;
    }
    if (lit) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_colour);
    RECT text = row;
    text.left += 2;
    const std::u16string& s = c.items[size_t(i)].text;
    DrawTextW(dc, s.c_str(), int(s.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  RestoreDC(dc, -1);
  paint_list_bar(c, dc);
}

LRESULT list_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // Creation must pass the combo's handle as the create parameter; every later message finds its
    // state through it.
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  HWND combo = owner_combo(hwnd);
  combo_state* c = combo_of(combo);
  if (!c) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) paint_list(*c, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the background as erased, since paint_list fills it itself; erasing first would only
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Only a CBS_SIMPLE list gets its own clicks.
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ClientToScreen(hwnd, &p);
      SetFocus(c->edit ? c->edit : combo);
      // Moving the focus runs other handlers, which may destroy the combo box. A press the scroll
      // bar takes must not pick an entry as well.
      if (!(c = combo_of(combo)) || list_bar_press(*c, p)) return 0;
      bool inside = false;
      int index = entry_at(*c, p, &inside);
      if (index < 0) return 0;
      pick(combo, index);
      // The first press of the double click has already picked the entry, so pick normally finds
      // no change here and sends no second CBN_SELCHANGE.
      if (message == WM_LBUTTONDBLCLK) notify(combo, CBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEWHEEL: on_wheel(combo, GET_WHEEL_DELTA_WPARAM(wparam)); return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace plat_combo
