// Menu bars on a display: the items of a window's menu (GetMenu) in a row
// under its caption, drawn into the frame; a press on one opens its pop-up
// menu below it (or sends its command). From the keyboard, Alt or F10 alone
// selects the bar's first item and Alt with an item's mnemonic opens it;
// Left and Right move along the bar (also from an open menu), Down, Up or
// Enter open the selected item, Esc closes the menu and then leaves the
// bar. Headless nothing draws the bar, and nothing presses it.
#include <algorithm>
#include <vector>

#include "platform/menus/menu_store.h"
#include "platform/menus/menu_window.h"
#include "platform/text/casefold.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/window/modal_loop.h"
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

// The bar's item selected by the keyboard or open (drawn highlighted); one
// menu is tracked at a time.
struct {
  HWND window = nullptr;
  int item = -1;
} selected;

// The bar's items laid out from the left of `bar` (window coordinates).
std::vector<bar_item> lay_out(HWND window, HDC dc, const RECT& bar) {
  std::vector<bar_item> items;
  {
    std::lock_guard g(menus::lock());
    if (menus::menu* m = menus::find(GetMenu(window)))
      for (const menus::item& i : m->items) items.push_back(bar_item{i.flags, i.id, i.popup, i.text, {}});
  }
  HGDIOBJ old = SelectObject(dc, bar_font());
  int x = bar.left;
  for (bar_item& i : items) {
    if (i.flags & MF_SEPARATOR) continue;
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
  const std::vector<bar_item> items = lay_out(window, dc, bar);
  for (size_t k = 0; k < items.size(); ++k) {
    const bar_item& i = items[k];
    if (i.flags & MF_SEPARATOR) continue;
    RECT r = i.rect;
    const bool grayed = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    const bool hot = selected.window == window && selected.item == int(k);
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawTextW(dc, i.text.c_str(), int(i.text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
}

// The bar's place in window coordinates: between the caption and the client.
RECT bar_rect(HWND window) {
  RECT wr{};
  GetWindowRect(window, &wr);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int height = GetSystemMetrics(SM_CYMENU);
  RECT bar{origin.x - wr.left, origin.y - wr.top - height, origin.x - wr.left + client.right, origin.y - wr.top};
  if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) OffsetRect(&bar, 0, -2);
  return bar;
}

std::vector<bar_item> items_of(HWND window) {
  HDC dc = GetWindowDC(window);
  std::vector<bar_item> items = lay_out(window, dc, bar_rect(window));
  ReleaseDC(window, dc);
  return items;
}

bool usable(const bar_item& i) { return !(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

void select(HWND window, int item) {
  if (selected.window == window && selected.item == item) return;
  HWND before = selected.window;
  selected.window = item >= 0 ? window : nullptr;
  selected.item = item;
  if (before && before != window && IsWindow(before)) SendMessageW(before, WM_NCPAINT, 1, 0);
  if (IsWindow(window)) SendMessageW(window, WM_NCPAINT, 1, 0);
}

// The next usable item from `k` in `direction` (wrapping); `k` when none.
int next_item(const std::vector<bar_item>& items, int k, int direction) {
  const int n = int(items.size());
  if (n == 0) return k;
  for (int tries = 0, j = k; tries < n; ++tries) {
    j = ((j + direction) % n + n) % n;
    if (usable(items[size_t(j)])) return j;
  }
  return k;
}

// An item's text as the bar shows it: the mnemonic's ampersand dropped
// ("&&" is one ampersand), nothing after a tab.
std::u16string shown_text(const std::u16string& text) {
  std::u16string out;
  for (size_t k = 0; k < text.size() && text[k] != u'\t'; ++k) {
    if (text[k] == u'&' && k + 1 < text.size()) ++k;
    out += text[k];
  }
  return out;
}

int mnemonic_item(const std::vector<bar_item>& items, char16_t key) {
  const char16_t folded = char16_t(plat_fold_case(key));
  for (size_t k = 0; k < items.size(); ++k)
    if (usable(items[k]) && folded && plat_menu_text_mnemonic(items[k].text) == folded) return int(k);
  return -1;
}

// With the bar selected and no menu open: what the keys do. True when
// item `*k` is to be opened; false when the bar is left.
bool bar_keys(HWND window, const std::vector<bar_item>& items, int* k) {
  plat_modal loop;
  loop.window = window;
  bool open = false;
  loop.filter = [&](MSG& msg) {
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        switch (msg.wParam) {
          case VK_LEFT: select(window, *k = next_item(items, *k, -1)); break;
          case VK_RIGHT: select(window, *k = next_item(items, *k, 1)); break;
          case VK_DOWN:
          case VK_UP:
          case VK_RETURN:
            open = true;
            plat_modal_end(loop, 1);
            break;
          case VK_ESCAPE:
          case VK_MENU:
          case VK_F10: plat_modal_end(loop, 0); break;
          default: TranslateMessage(&msg);  // a mnemonic comes as a character
        }
        return true;
      case WM_CHAR:
      case WM_SYSCHAR: {
        const int found = mnemonic_item(items, char16_t(msg.wParam));
        if (found < 0) {
          MessageBeep(0);
        } else {
          select(window, *k = found);
          open = true;
          plat_modal_end(loop, 1);
        }
        return true;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP: return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        // A press leaves the bar, and then does what it does.
        PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        plat_modal_end(loop, 0);
        return true;
    }
    return false;
  };
  plat_modal_run(loop);
  return open && IsWindow(window);
}

// Tracks the bar from item `k`: its menu is open when `open`, else only
// selected. Moves along the bar as the open menu or the keys say; the
// command chosen goes to the window.
void run_bar(HWND window, int k, bool open, bool keyboard) {
  SendMessageW(window, WM_INITMENU, WPARAM(GetMenu(window)), 0);
  std::vector<bar_item> items = items_of(window);
  while (IsWindow(window) && k >= 0 && k < int(items.size())) {
    select(window, k);
    if (!open) {
      if (!bar_keys(window, items, &k)) break;
      open = keyboard = true;
      continue;
    }
    const bar_item& i = items[size_t(k)];
    if (!(i.flags & MF_POPUP)) {
      if (usable(i)) PostMessageW(window, WM_COMMAND, MAKEWPARAM(UINT(i.id), 0), 0);
      break;
    }
    RECT wr{};
    GetWindowRect(window, &wr);
    plat_menu_from_bar from;
    from.keyboard = keyboard;
    from.name = shown_text(i.text);
    const POINT below{wr.left + i.rect.left, wr.top + i.rect.bottom};
    const UINT id = plat_menu_track_from_bar(i.popup, window, below, &from);
    if (id) {
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
      break;
    }
    if (from.exit == plat_menu_exit::none) break;
    if (from.exit == plat_menu_exit::escape) {
      open = false;  // the bar keeps the item selected
      continue;
    }
    // The neighbour's menu opens; an item without one is only selected.
    k = next_item(items, k, from.exit == plat_menu_exit::left ? -1 : 1);
    open = (items[size_t(k)].flags & MF_POPUP) != 0;
    keyboard = true;
  }
  select(window, -1);
}

void track(HWND window, POINT screen) {
  RECT wr{};
  GetWindowRect(window, &wr);
  const POINT local{screen.x - wr.left, screen.y - wr.top};
  const std::vector<bar_item> items = items_of(window);
  for (size_t k = 0; k < items.size(); ++k) {
    const bar_item& i = items[k];
    if (local.x < i.rect.left || local.x >= i.rect.right || !usable(i)) continue;
    run_bar(window, int(k), true, false);
    return;
  }
}

// The keyboard's way in: `key` 0 selects the first item, a character opens
// the item whose mnemonic it is.
void keys(HWND window, char16_t key) {
  const std::vector<bar_item> items = items_of(window);
  if (!key) {
    const int first = next_item(items, -1, 1);
    if (first >= 0 && usable(items[size_t(first)])) run_bar(window, first, false, true);
    return;
  }
  const int found = mnemonic_item(items, key);
  if (found < 0) {
    MessageBeep(0);
    return;
  }
  run_bar(window, found, true, true);
}

const bool hooks_installed = [] {
  plat_menu_bar_hooks hooks;
  hooks.paint = &paint;
  hooks.track = &track;
  hooks.keys = &keys;
  plat_set_menu_bar_hooks(hooks);
  return true;
}();

}  // namespace
