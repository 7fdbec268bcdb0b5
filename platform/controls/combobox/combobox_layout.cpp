// Where the parts of a combo box go: the sunken field with its button, the
// edit inside the field, and the list (below the field for CBS_SIMPLE, a
// pop-up below the combo, or above it when it would leave the screen).
#include <algorithm>

#include "platform/controls/combobox/combobox_state.h"

namespace plat_combo {

namespace {

constexpr int edge = 2;  // the sunken edge round the field

int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT client_of(const combo_state& c) {
  RECT r{};
  GetClientRect(c.self, &r);
  return r;
}

// The part of a CBS_SIMPLE combo above its list.
int simple_field_bottom(const combo_state& c) { return c.field_height + 2 * edge + 2; }

}  // namespace

RECT field_rect(const combo_state& c) {
  RECT cl = client_of(c);
  if (c.simple()) return RECT{edge + 1, edge + 1, cl.right - edge - 1, simple_field_bottom(c) - edge - 1};
  return RECT{edge + 1, edge + 1, cl.right - edge - button_width() - 1, cl.bottom - edge - 1};
}

RECT button_rect(const combo_state& c) {
  if (c.simple()) return RECT{};
  RECT cl = client_of(c);
  return RECT{cl.right - edge - button_width(), edge, cl.right - edge, cl.bottom - edge};
}

RECT edit_rect(const combo_state& c) { return field_rect(c); }

RECT list_window_rect(const combo_state& c) {
  int border = c.simple() ? 2 : 1;
  int item = std::max(1, c.item_height);
  if (c.simple()) {
    RECT cl = client_of(c);
    return RECT{0, simple_field_bottom(c), cl.right, std::max(cl.bottom, simple_field_bottom(c) + item + 2 * border)};
  }
  RECT wr{};
  GetWindowRect(c.self, &wr);
  int width = std::max<int>(c.dropped_width, wr.right - wr.left);
  int room = c.dropped_height - (wr.bottom - wr.top) - 2 * border;
  int height;
  if (c.style & CBS_NOINTEGRALHEIGHT) {
    height = std::max(room, entry_height(c, 0));
  } else if (c.variable()) {
    // Cut to whole entries from the first; past the last entry the room is
    // counted in the item height.
    height = 0;
    int i = 0;
    for (; i < c.count(); ++i) {
      int h = entry_height(c, i);
      if (i > 0 && height + h > room) break;
      height += h;
      if (height >= room) break;
    }
    if (i == c.count() && height < room) height += (room - height) / item * item;
    if (height == 0) height = item;
  } else {
    height = std::max(1, room / item) * item;
  }
  height += 2 * border;
  int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  int top = wr.bottom;
  if (top + height > screen_h && wr.top - height >= 0) top = wr.top - height;
  int left = wr.left;
  if (left + width > screen_w) left = std::max(0, screen_w - width);
  return RECT{left, top, left + width, top + height};
}

namespace {

int inner_height(const combo_state& c) {
  RECT r = list_window_rect(c);
  int border = c.simple() ? 2 : 1;
  return r.bottom - r.top - 2 * border;
}

}  // namespace

int entry_height(const combo_state& c, int index) {
  if (c.variable() && index >= 0 && index < c.count() && c.items[size_t(index)].height > 0)
    return int(c.items[size_t(index)].height);
  return std::max(1, c.item_height);
}

int visible_rows(const combo_state& c) {
  int room = inner_height(c);
  if (!c.variable()) return std::max(1, room / std::max(1, c.item_height));
  int rows = 0;
  for (int i = c.top, used = 0; i < c.count(); ++i, ++rows) {
    used += entry_height(c, i);
    if (used > room) break;
  }
  return std::max(1, rows);
}

int last_top(const combo_state& c) {
  if (!c.variable()) return std::max(0, c.count() - visible_rows(c));
  int room = inner_height(c), top = c.count();
  while (top > 0 && room - entry_height(c, top - 1) >= 0) room -= entry_height(c, --top);
  return std::min(top, std::max(0, c.count() - 1));
}

bool measure_entry(HWND combo, int index) {
  combo_state* c = combo_of(combo);
  if (!c) return false;
  if (!c->variable() || index < 0 || index >= c->count()) return true;
  RECT wr{};
  GetWindowRect(combo, &wr);
  MEASUREITEMSTRUCT m{ODT_COMBOBOX, UINT(c->id), UINT(index), UINT(wr.right - wr.left), UINT(std::max(1, c->item_height)),
                      c->items[size_t(index)].data};
  SendMessageW(c->parent, WM_MEASUREITEM, WPARAM(c->id), reinterpret_cast<LPARAM>(&m));
  if (!(c = combo_of(combo))) return false;
  // The parent may have changed the entries meanwhile. Heights are kept
  // within 1..255, as CB_SETITEMHEIGHT's.
  if (index < c->count()) c->items[size_t(index)].height = std::clamp<UINT>(m.itemHeight, 1, 255);
  return true;
}

void layout(combo_state& c) {
  if (c.in_layout) return;
  c.in_layout = true;
  HWND self = c.self;
  if (!c.simple()) {
    // The drop-down styles are as high as their field; the height they were
    // created with is kept as the dropped height.
    RECT wr{}, cl{};
    GetWindowRect(self, &wr);
    GetClientRect(self, &cl);
    int frame = (wr.bottom - wr.top) - (cl.bottom - cl.top);
    int want = c.field_height + 2 * edge + 2 + frame;
    if (wr.bottom - wr.top != want)
      SetWindowPos(self, nullptr, 0, 0, wr.right - wr.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  combo_state* again = combo_of(self);
  if (!again) return;
  if (again->edit) {
    RECT e = edit_rect(*again);
    SetWindowPos(again->edit, nullptr, e.left, e.top, e.right - e.left, e.bottom - e.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  again = combo_of(self);
  if (!again) return;
  if (again->list && (again->simple() || again->dropped)) {
    RECT l = list_window_rect(*again);
    SetWindowPos(again->list, nullptr, l.left, l.top, l.right - l.left, l.bottom - l.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((again = combo_of(self))) again->in_layout = false;
}

void measure_heights(combo_state& c) {
  HDC dc = GetDC(c.self);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, current_font(c));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(c.self, dc);
  int h = std::max<int>(1, tm.tmHeight);
  if (!c.field_height_set) c.field_height = h + 2;
  if (!c.item_height_set) c.item_height = h;
}

HFONT current_font(const combo_state& c) {
  return c.font ? c.font : reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace plat_combo
