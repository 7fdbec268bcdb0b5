// Painting of the tab control: the body's raised frame, then the tabs of the
// row (the selected one last, larger and joined to the body), each drawn by
// the control or, with TCS_OWNERDRAWFIXED, by its parent (WM_DRAWITEM,
// ODT_TAB).
#include "platform/controls/tab/tab_state.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"

namespace plat_tab {

namespace {

// Draws one tab from its plain `item_rect`; the selected tab's growth is added here. A tab
// starting at or beyond `clip_right` is skipped, while one that starts before it is drawn at full
// width.
void draw_tab(HWND hwnd, HDC dc, const state& s, int index, RECT r, bool selected, int clip_right) {
  if (r.left >= clip_right || r.right <= 0) return;
  // With a row 20 high, {50, 2, 90, 22} becomes {48, 0, 92, 23}. The extra line at the bottom
  // covers the top line of the body's frame, which starts at 22, and so joins tab and body.
  if (selected) InflateRect(&r, 2, 0), r.top -= 2, r.bottom += 1;
  RECT fill = r;
  FillRect(dc, &fill, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
  RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - (selected ? 1 : 0)};
  const tab& t = s.tabs[size_t(index)];
  // The background and edge are already drawn; the parent gets only the inside. Image, text and
  // focus rectangle are then left to it.
  if (style_of(hwnd) & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_TAB;
    di.CtlID = UINT(GetDlgCtrlID(hwnd));
    di.itemID = UINT(index);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = selected ? ODS_SELECTED : 0;
    di.hwndItem = hwnd;
    di.hDC = dc;
    di.rcItem = inner;
    di.itemData = ULONG_PTR(t.param);
    if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, WPARAM(di.CtlID), LPARAM(&di));
    return;
  }
  RECT text = inner;
  if (s.images && t.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    ImageList_Draw(s.images, t.image, dc, text.left + 4, text.top + (text.bottom - text.top - cy) / 2, ILD_TRANSPARENT);
    // The same image width plus 3 that `tab_width` adds, so the text is centred in what remains.
    text.left += cx + 3;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(dc, t.text.c_str(), int(t.text.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (selected && GetFocus() == hwnd) {
    RECT f = inner;
    InflateRect(&f, -1, -1);
    DrawFocusRect(dc, &f);
  }
}

}  // namespace

void paint(HWND hwnd, HDC dc) {
  state* s = state_of(hwnd);
  if (!s) return;
  RECT c;
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  const int h = row_height(hwnd, *s);
  RECT body{0, h + 2, c.right, c.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  // Has to be the font the layout measures with, or texts would not fit their tabs.
  HGDIOBJ old = SelectObject(dc, s->font ? s->font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  int clip_right = c.right;
  if (s->arrows) {
    RECT a;
    GetWindowRect(s->arrows, &a);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&a), 2);
    clip_right = a.left;
  }
  // The selected tab overlaps its neighbours, so it must wait until they are drawn.
  for (int i = s->first_visible; i < int(s->tabs.size()); ++i)
    if (i != s->current) draw_tab(hwnd, dc, *s, i, item_rect(hwnd, *s, i), false, clip_right);
  // Fails when no tab is selected (-1) or the selected one is scrolled out to the left.
  if (s->current >= s->first_visible && s->current < int(s->tabs.size()))
    draw_tab(hwnd, dc, *s, s->current, item_rect(hwnd, *s, s->current), true, clip_right);
  SelectObject(dc, old);
}

}  // namespace plat_tab
