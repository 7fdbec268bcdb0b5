// Drawing a list box: the items in its font, the selection in the highlight
// colours, the focus rectangle on the caret item, or WM_DRAWITEM to the
// parent for owner-drawn lists. The parent picks the colours through
// WM_CTLCOLORLISTBOX.
#include <algorithm>

#include "platform/controls/listbox/listbox_state.h"

namespace {

UINT item_state(const listbox_state& s, int index) {
  UINT state = 0;
  if (lb_valid(s, index) && s.items[size_t(index)].selected) state |= ODS_SELECTED;
  if (s.focused && index == s.caret) state |= ODS_FOCUS;
  if (!IsWindowEnabled(s.hwnd)) state |= ODS_DISABLED;
  return state;
}

// Returns false when the list did not survive the parent's answer.
bool send_draw_item(listbox_state& s, HDC dc, int index, UINT action) {
  HWND to = s.parent ? s.parent : GetParent(s.hwnd);
  if (!to) return true;
  bool real = lb_valid(s, index);
  DRAWITEMSTRUCT d{ODT_LISTBOX,
                   UINT(s.id),
                   real ? UINT(index) : UINT(-1),
                   action,
                   item_state(s, real ? index : s.caret),
                   s.hwnd,
                   dc,
                   lb_item_rect(s, real ? index : 0),
                   real ? s.items[size_t(index)].data : 0};
  HWND self = s.hwnd;
  SendMessageW(to, WM_DRAWITEM, WPARAM(s.id), reinterpret_cast<LPARAM>(&d));
  return lb_alive(self, &s);
}

// The pixel position of the tab stop after `x` (relative to the text start).
int next_tab_stop(const listbox_state& s, int x, int base_width) {
  auto px = [&](int dialog_units) { return std::max(1, dialog_units * base_width / 4); };
  if (s.tab_stops.size() > 1)
    for (int stop : s.tab_stops)
      if (px(stop) > x) return px(stop);
  int every = px(s.tab_stops.size() == 1 ? s.tab_stops[0] : 32);
  return (x / every + 1) * every;
}

// Beyond this many units an entry is wider than any list could show (and
// longer than one text call takes), so only its start is drawn.
constexpr size_t drawn_units = 4096;

void draw_text(const listbox_state& s, HDC dc, int x, int y, std::u16string_view text) {
  if (text.size() > drawn_units) {
    size_t cut = drawn_units;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // never half a pair
    text = text.substr(0, cut);
  }
  if (!(s.style & LBS_USETABSTOPS) || text.find(u'\t') == std::u16string_view::npos) {
    TextOutW(dc, x, y, text.data(), int(text.size()));
    return;
  }
  int base = plat_dialog_base_units(lb_font(s)).cx, pos = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t tab = text.find(u'\t', start);
    size_t end = tab == std::u16string_view::npos ? text.size() : tab;
    SIZE size{};
    if (end > start) {
      TextOutW(dc, x + pos, y, text.data() + start, int(end - start));
      GetTextExtentPoint32W(dc, text.data() + start, int(end - start), &size);
    }
    pos += size.cx;
    if (tab == std::u16string_view::npos) break;
    pos = next_tab_stop(s, pos, base);
    start = tab + 1;
  }
}

void draw_plain_item(const listbox_state& s, HDC dc, int index, HBRUSH background, COLORREF text_colour) {
  RECT r = lb_item_rect(s, index);
  const plat_list_item& item = s.items[size_t(index)];
  bool enabled = IsWindowEnabled(s.hwnd);
  if (item.selected) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(dc, &r, background);
    SetTextColor(dc, enabled ? text_colour : GetSysColor(COLOR_GRAYTEXT));
  }
  draw_text(s, dc, r.left + 1 - s.horizontal_offset, r.top, item.text);
}

}  // namespace

HFONT lb_font(const listbox_state& s) {
  return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void lb_paint(listbox_state& s) {
  HWND self = s.hwnd;
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(self, &ps);
  if (!dc) return;
  HWND to = s.parent ? s.parent : GetParent(self);
  auto wdc = reinterpret_cast<WPARAM>(dc);
  auto l = reinterpret_cast<LPARAM>(self);
  LRESULT b = to ? SendMessageW(to, WM_CTLCOLORLISTBOX, wdc, l) : DefWindowProcW(self, WM_CTLCOLORLISTBOX, wdc, l);
  if (!lb_alive(self, &s)) return;  // the parent destroyed the list while answering
  auto background = reinterpret_cast<HBRUSH>(b);
  if (!background) background = GetSysColorBrush(COLOR_WINDOW);
  COLORREF text_colour = GetTextColor(dc);
  HGDIOBJ old_font = SelectObject(dc, lb_font(s));
  SetBkMode(dc, TRANSPARENT);
  RECT client{};
  GetClientRect(self, &client);
  FillRect(dc, &client, background);
  for (int i = s.top; i < lb_count(s); ++i) {
    if (lb_item_rect(s, i).top >= client.bottom) break;
    if (lb_owner_draw(s)) {
      if (!send_draw_item(s, dc, i, ODA_DRAWENTIRE)) return;
    } else {
      draw_plain_item(s, dc, i, background, text_colour);
    }
  }
  if (s.focused) {
    if (lb_owner_draw(s) && lb_count(s) == 0) {
      if (!send_draw_item(s, dc, -1, ODA_FOCUS)) return;
    } else if (!lb_owner_draw(s)) {
      RECT r = lb_item_rect(s, lb_count(s) ? s.caret : 0);
      if (r.bottom > 0 && r.top < client.bottom) DrawFocusRect(dc, &r);
    }
  }
  SelectObject(dc, old_font);
  EndPaint(self, &ps);
}

void lb_redraw_item(listbox_state& s, int index, UINT action) {
  if (!s.redraw || !lb_valid(s, index)) return;
  RECT r = lb_item_rect(s, index), client{};
  GetClientRect(s.hwnd, &client);
  if (r.bottom <= 0 || r.top >= client.bottom) return;
  if (!lb_owner_draw(s) || !IsWindowVisible(s.hwnd)) {
    InvalidateRect(s.hwnd, &r, TRUE);
    return;
  }
  // Owner-drawn items change at once, as the parent expects ODA_SELECT and
  // ODA_FOCUS for them.
  HWND self = s.hwnd;
  HDC dc = GetDC(self);
  HGDIOBJ old_font = SelectObject(dc, lb_font(s));
  bool alive = send_draw_item(s, dc, index, action);
  SelectObject(dc, old_font);
  ReleaseDC(self, dc);
  (void)alive;
}

void lb_redraw_all(listbox_state& s) {
  if (s.redraw) InvalidateRect(s.hwnd, nullptr, TRUE);
}
