// Menu bars on a display: the items of a window's menu (GetMenu) in a row
// under its caption, drawn into the frame; a press on one opens its pop-up
// menu below it (or sends its command). Headless nothing draws the bar, and
// nothing presses it.
#include <algorithm>
#include <vector>

#include "platform/menus/menu_store.h"
#include "platform/menus/menu_window.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/metrics.h"
#include "platform/window/system_menu_hook.h"

namespace {

struct bar_item {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::u16string text;
  RECT rect{};  // window coordinates
};

HFONT bar_font() {
  static HFONT font = [] {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    return CreateFontIndirectW(&m.lfMenuFont);
  }();
  return font;
}

// The bar's items laid out from the left of `bar` (window coordinates).
std::vector<bar_item> lay_out(HWND window, HDC dc, const RECT& bar) {
  std::vector<bar_item> items;
  {
    std::lock_guard g(menus::lock());
    if (menus::menu* m = menus::find(GetMenu(window)))
      for (const menus::item& i : m->items)
        if (!(i.flags & MF_SEPARATOR)) items.push_back(bar_item{i.flags, i.id, i.popup, i.text, {}});
  }
  HGDIOBJ old = SelectObject(dc, bar_font());
  int x = bar.left;
  for (bar_item& i : items) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, i.text.c_str(), int(i.text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    const int width = r.right + 14;
    i.rect = RECT{x, bar.top, std::min<LONG>(x + width, bar.right), bar.bottom};
    x += width;
  }
  SelectObject(dc, old);
  return items;
}

void paint(HWND window, HDC dc, const RECT& bar) {
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ old = SelectObject(dc, bar_font());
  SetBkMode(dc, TRANSPARENT);
  for (const bar_item& i : lay_out(window, dc, bar)) {
    RECT r = i.rect;
    const bool grayed = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    DrawTextW(dc, i.text.c_str(), int(i.text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
}

void track(HWND window, POINT screen) {
  RECT wr{};
  GetWindowRect(window, &wr);
  // The bar's place: what lies between the frame's top edges and the client.
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int height = GetSystemMetrics(SM_CYMENU);
  RECT bar{origin.x - wr.left, origin.y - wr.top - height, origin.x - wr.left + client.right, origin.y - wr.top};
  if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) OffsetRect(&bar, 0, -2);
  HDC dc = GetWindowDC(window);
  const std::vector<bar_item> items = lay_out(window, dc, bar);
  ReleaseDC(window, dc);
  const POINT local{screen.x - wr.left, screen.y - wr.top};
  for (const bar_item& i : items) {
    if (local.x < i.rect.left || local.x >= i.rect.right || (i.flags & (MF_GRAYED | MF_DISABLED))) continue;
    UINT id = UINT(i.id);
    if (i.flags & MF_POPUP) id = plat_menu_track(i.popup, window, POINT{wr.left + i.rect.left, wr.top + i.rect.bottom}, 0);
    if (id) PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return;
  }
}

const bool hooks_installed = [] {
  plat_menu_bar_hooks hooks;
  hooks.paint = &paint;
  hooks.track = &track;
  plat_set_menu_bar_hooks(hooks);
  return true;
}();

}  // namespace
