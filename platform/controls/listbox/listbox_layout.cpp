// Geometry of a list box: item heights and rectangles, the first visible
// item, scrolling (the window's own scroll bars), the height cut to whole
// items, and the font that sets the item height.
#include <algorithm>

#include "platform/controls/listbox/listbox_state.h"

namespace {

int client_width(const listbox_state& s) {
  RECT r{};
  GetClientRect(s.hwnd, &r);
  return r.right - r.left;
}

int client_height(const listbox_state& s) {
  RECT r{};
  GetClientRect(s.hwnd, &r);
  return r.bottom - r.top;
}

TEXTMETRICW font_metrics(const listbox_state& s) {
  TEXTMETRICW tm{};
  // Measuring needs a device context but no window, so a memory one serves. The old font goes back
  // in before the context is deleted.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, lb_font(s));
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm;
}

// The largest first item that still fills the view to the last item.
int max_top(const listbox_state& s) {
  int n = lb_count(s);
  // With 10 items and a page of 4 the largest first item is 6.
  if (!lb_variable(s)) return std::max(0, n - lb_page(s));
  int room = client_height(s), i = n;
  while (i > 0 && room - lb_height_of(s, i - 1) >= 0) room -= lb_height_of(s, --i);
  // With a room of 50 and three items of height 20, the last two fit and the result is 1. If even
  // the last item is too tall, `i` is still n, and the cap makes that item the first one.
  return std::min(i, std::max(0, n - 1));
}

void set_horizontal_offset(listbox_state& s, int offset) {
  // An extent narrower than the window gives an upper limit of 0, so the view returns to the left
  // edge.
  offset = std::clamp(offset, 0, std::max(0, s.horizontal_extent - client_width(s)));
  if (offset == s.horizontal_offset) return;
  s.horizontal_offset = offset;
  lb_update_scroll_bars(s);
  lb_redraw_all(s);
}

LRESULT set_tab_stops(listbox_state& s, int count, const int* stops) {
  // A count of 0 is accepted even without an array, and clears the stops.
  if (!(s.style & LBS_USETABSTOPS) || count < 0 || (count > 0 && !stops)) return FALSE;
  s.tab_stops.assign(stops, stops + count);
  lb_redraw_all(s);
  return TRUE;
}

}  // namespace

// An index outside a variable-height list gets the common height, so loops that step one past the
// last item still read a usable value.
int lb_height_of(const listbox_state& s, int index) {
  if (lb_variable(s) && lb_valid(s, index)) return int(s.items[size_t(index)].height);
  return s.item_height;
}

// The rectangle is in client coordinates with the first visible item at y = 0, and takes no
// account of the horizontal offset.
RECT lb_item_rect(const listbox_state& s, int index) {
  int y = 0;
  if (!lb_variable(s)) {
    y = (index - s.top) * s.item_height;
  } else if (index >= s.top) {
    for (int i = s.top; i < index; ++i) y += lb_height_of(s, i);
  } else {
    // Items above the view get negative positions: with top 2 and heights 10 and 15 before it,
    // item 0 starts at -25.
    for (int i = index; i < s.top; ++i) y -= lb_height_of(s, i);
  }
  return RECT{0, y, client_width(s), y + lb_height_of(s, index)};
}

int lb_item_at(const listbox_state& s, int y, bool* outside) {
  int n = lb_count(s);
  bool out = y < 0 || y >= client_height(s) || n == 0;
  int index = 0;
  if (n > 0) {
    if (!lb_variable(s)) {
      int h = std::max(1, s.item_height);
      // Division alone would round towards zero and put a point just above the edge on the top
      // item. With h = 16, y from -1 to -16 gives one item above the top, and -17 gives two.
      index = s.top + (y >= 0 ? y / h : -((h - 1 - y) / h));
    } else if (y >= 0) {
      index = s.top;
      // `index` may reach n when the point lies below the last item. The range check further down
      // then marks it as outside.
      for (int bottom = lb_height_of(s, index); index < n && y >= bottom; bottom += lb_height_of(s, index))
        ++index;
    } else {
      // With the first item at the top, `index` is -1 here, the loop does not run, and the clamp
      // below brings it back to 0.
      index = s.top - 1;
      for (int top = -lb_height_of(s, index); index > 0 && y < top; top -= lb_height_of(s, index)) --index;
    }
    if (index < 0 || index >= n) out = true;
    // The caller gets the nearest existing item even when the point is outside, or 0 for an empty
    // list, so it must look at `outside` or the count before using the index.
    index = std::clamp(index, 0, n - 1);
  }
  if (outside) *outside = out;
  return index;
}

// Counts whole items only, but at least 1 so that paging still moves: a height of 50 with items of
// 16 gives 3. With variable heights the count depends on the current first item.
int lb_page(const listbox_state& s) {
  int room = client_height(s);
  if (!lb_variable(s)) return std::max(1, room / std::max(1, s.item_height));
  int k = 0;
  for (int i = s.top; i < lb_count(s) && room - lb_height_of(s, i) >= 0; ++i, ++k) room -= lb_height_of(s, i);
  return std::max(1, k);
}

void lb_set_top(listbox_state& s, int top) {
  top = std::clamp(top, 0, max_top(s));
  // Nothing is refreshed when the position stays the same, so callers that changed something else
  // must update the bars and repaint themselves.
  if (top == s.top) return;
  s.top = top;
  lb_update_scroll_bars(s);
  lb_redraw_all(s);
}

void lb_ensure_visible(listbox_state& s, int index) {
  if (!lb_valid(s, index)) return;
  if (index < s.top) {
    lb_set_top(s, index);
    return;
  }
  int room = client_height(s);
  if (lb_item_rect(s, index).bottom <= room) return;
  int top = index;  // the item goes to the bottom of the view
  // Earlier items are taken in while they still fit whole: with a room of 50 and heights of 20,
  // item 5 gives top 4. An item taller than the view becomes the first one.
  for (int used = lb_height_of(s, index); top > 0 && used + lb_height_of(s, top - 1) <= room;)
    used += lb_height_of(s, --top);
  lb_set_top(s, top);
}

void lb_update_scroll_bars(listbox_state& s) {
  // While redraw is off the bars keep their old state, so they need another update once it is on
  // again.
  if (!s.redraw) return;
  DWORD style = s.style;
  if (s.vertical_bar) {
    // A scroll range includes its maximum, hence count - 1. With 10 items and a page of 4 the bar
    // stops at 9 - 4 + 1 = 6, which agrees with max_top.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, lb_count(s) - 1), UINT(lb_page(s)),
                  s.top, 0};
    if (style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(s.hwnd, SB_VERT, &si, TRUE);
  }
  if (s.horizontal_bar) {
    // Without a horizontal extent the bar has nothing to scroll and hides.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, s.horizontal_extent - 1), UINT(client_width(s)),
                  s.horizontal_offset, 0};
    if (style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(s.hwnd, SB_HORZ, &si, TRUE);
  }
}

void lb_fit_integral_height(listbox_state& s) {
  if ((s.style & LBS_NOINTEGRALHEIGHT) || lb_variable(s) || s.adjusting || s.item_height <= 0) return;
  // A client height of 100 with items of 16 leaves 4 over, so the window shrinks by 4 to show 6
  // whole items.
  int h = client_height(s), extra = h % s.item_height;
  // A window lower than one item is left alone, as cutting it would leave no height at all.
  if (extra == 0 || h < s.item_height) return;
  RECT w{};
  GetWindowRect(s.hwnd, &w);
  // SetWindowPos sends WM_SIZE before it returns, and that handler calls this function again. The
  // flag makes the inner call return at once.
  s.adjusting = true;
  HWND self = s.hwnd;
  SetWindowPos(self, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A handler may destroy the window during the resize, in which case `s` must not be written to.
  if (lb_alive(self, &s)) s.adjusting = false;
}

void lb_font_changed(listbox_state& s) {
  int h = int(font_metrics(s).tmHeight);
  // If the metrics could not be read, the height is 0 and the previous item height stays.
  if (h > 0) s.item_height = h;
}

void lb_measure_item(listbox_state& s, int index) {
  HWND to = s.parent ? s.parent : GetParent(s.hwnd);
  bool variable = lb_variable(s);
  // The current height goes in as the default, so it is kept, within the limits below, when there
  // is no parent or the parent does not fill it in.
  MEASUREITEMSTRUCT m{ODT_LISTBOX, UINT(s.id), UINT(index), UINT(client_width(s)), UINT(s.item_height),
                      variable && lb_valid(s, index) ? s.items[size_t(index)].data : 0};
  HWND self = s.hwnd;
  if (to) SendMessageW(to, WM_MEASUREITEM, WPARAM(s.id), reinterpret_cast<LPARAM>(&m));
  if (!lb_alive(self, &s)) return;
  // These are the same limits LB_SETITEMHEIGHT accepts. The lower one also keeps the height usable
  // as a divisor.
  int h = int(std::clamp<UINT>(m.itemHeight, 1, 255));
  // With a fixed height one answer serves the whole list. With variable heights the index is
  // checked again, since the parent may have deleted entries while answering.
  if (!variable)
    s.item_height = h;
  else if (lb_valid(s, index))
    s.items[size_t(index)].height = UINT(h);
}

void lb_vscroll(listbox_state& s, WORD code, WORD thumb) {
  int page = lb_page(s);
  switch (code) {
    case SB_LINEUP: lb_set_top(s, s.top - 1); break;
    case SB_LINEDOWN: lb_set_top(s, s.top + 1); break;
    case SB_PAGEUP: lb_set_top(s, s.top - page); break;
    case SB_PAGEDOWN: lb_set_top(s, s.top + page); break;
    case SB_TOP: lb_set_top(s, 0); break;
    // The count is past the last valid position, and lb_set_top clamps it to the largest one.
    case SB_BOTTOM: lb_set_top(s, lb_count(s)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The message carries 16 bits; the bar itself knows the whole
      // position, which agrees with them in its low word.
      int pos = thumb;
      SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
      if (GetScrollInfo(s.hwnd, SB_VERT, &si)) {
        int whole = code == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
        // For position 70000 the message carries 4464, which is also the low word of 70000, so the
        // whole value is used. If the two disagree, the message's own value stands.
        if (WORD(whole) == thumb) pos = whole;
      }
      lb_set_top(s, pos);
      break;
    }
    default: break;
  }
}

void lb_hscroll(listbox_state& s, WORD code, WORD thumb) {
  // One line step is the average character width of the list's font, and at least 1 so that the
  // arrows still move.
  int line = std::max(1, int(font_metrics(s).tmAveCharWidth)), page = client_width(s);
  switch (code) {
    case SB_LINELEFT: set_horizontal_offset(s, s.horizontal_offset - line); break;
    case SB_LINERIGHT: set_horizontal_offset(s, s.horizontal_offset + line); break;
    case SB_PAGELEFT: set_horizontal_offset(s, s.horizontal_offset - page); break;
    case SB_PAGERIGHT: set_horizontal_offset(s, s.horizontal_offset + page); break;
    case SB_LEFT: set_horizontal_offset(s, 0); break;
    case SB_RIGHT: set_horizontal_offset(s, s.horizontal_extent); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: set_horizontal_offset(s, thumb); break;
    default: break;
  }
}

bool lb_layout_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  int index = int(INT_PTR(wparam));
  *result = 0;
  switch (message) {
    case WM_SIZE: {
      HWND self = s.hwnd;
      lb_fit_integral_height(s);
      // Fitting the height can resize the window and so run parent code, after which the list may
      // be gone.
      if (!lb_alive(self, &s)) return true;
      int top = s.top;
      s.top = -1;  // clamp again for the new height, always refreshing the bar
      lb_set_top(s, top);
      // A wider window may leave the old offset too large, so it is clamped again.
      set_horizontal_offset(s, s.horizontal_offset);
      return true;
    }
    case WM_VSCROLL:
      lb_vscroll(s, LOWORD(wparam), HIWORD(wparam));
      return true;
    case WM_HSCROLL:
      lb_hscroll(s, LOWORD(wparam), HIWORD(wparam));
      return true;
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wparam);
      // Owner-drawn lists keep their item heights, which come from the parent and not from the
      // font.
      if (!lb_owner_draw(s)) {
        lb_font_changed(s);
        HWND self = s.hwnd;
        lb_fit_integral_height(s);
        if (!lb_alive(self, &s)) return true;
      }
      lb_update_scroll_bars(s);
      if (lparam) lb_redraw_all(s);
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(s.font);
      return true;
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(ULONG_PTR(lparam));
      // A fixed-height list ignores the index, because the new height applies to all its items.
      if (h <= 0 || h > 255 || (lb_variable(s) && !lb_valid(s, index))) {
        *result = LB_ERR;
        return true;
      }
      if (lb_variable(s))
        s.items[size_t(index)].height = UINT(h);
      else
        s.item_height = h;
      lb_update_scroll_bars(s);
      lb_redraw_all(s);
      *result = LB_OKAY;
      return true;
    }
    case LB_GETITEMHEIGHT:
      *result = lb_variable(s) && !lb_valid(s, index) ? LB_ERR : LRESULT(lb_height_of(s, index));
      return true;
    case LB_GETITEMRECT:
      // Index 0 is also accepted in an empty list, and gives the place where the first item would
      // be.
      if (!lparam || !(lb_valid(s, index) || (index == 0 && lb_count(s) == 0))) {
        *result = LB_ERR;
      } else {
        *reinterpret_cast<RECT*>(lparam) = lb_item_rect(s, index);
        *result = 1;
      }
      return true;
    case LB_SETTOPINDEX:
      if (!lb_valid(s, index) && !(index == 0 && lb_count(s) == 0)) {
        *result = LB_ERR;
      } else {
        lb_set_top(s, index);
        *result = LB_OKAY;
      }
      return true;
    case LB_GETTOPINDEX:
      *result = s.top;
      return true;
    case LB_ITEMFROMPOINT: {
      int x = GET_X_LPARAM(lparam);
      bool outside = false;
      int i = lb_item_at(s, GET_Y_LPARAM(lparam), &outside);
      // lb_item_at judges only the vertical position, so the left and right edges are checked
      // here.
      outside = outside || x < 0 || x >= client_width(s);
      *result = MAKELRESULT(i, outside ? 1 : 0);
      return true;
    }
    case LB_SETHORIZONTALEXTENT:
      s.horizontal_extent = std::max(0, int(INT_PTR(wparam)));
      set_horizontal_offset(s, s.horizontal_offset);
      // The call above returns early when the offset still fits, but the bar's range has changed
      // with the extent, so it is updated here in either case.
      lb_update_scroll_bars(s);
      return true;
    case LB_GETHORIZONTALEXTENT:
      *result = s.horizontal_extent;
      return true;
    // For this message wparam holds the number of tab stops, so `index` is a count here.
    case LB_SETTABSTOPS:
      *result = set_tab_stops(s, index, reinterpret_cast<const int*>(lparam));
      return true;
    case LB_SETCOLUMNWIDTH:
      s.column_width = index;
      *result = LB_OKAY;
      return true;
    default:
      return false;
  }
}
