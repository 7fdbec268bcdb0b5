// The "SysTabControl32" class: tabs with texts, images and data in one
// scrolling row. A click on a tab or the Left and Right keys ask the parent
// with TCN_SELCHANGING (a non-zero answer keeps the current tab) and then
// tell it TCN_SELCHANGE (then the page it shows is told as shown:
// plat_page_shown); TCM_SETCURSEL selects without a word. The scroll
// arrows' UDN_DELTAPOS goes on to the parent, which may refuse the scroll.
#include <algorithm>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/common/notify.h"
#include "platform/controls/tab/tab_state.h"
#include "platform/dialogs/page_shown.h"
#include "platform/win32/controls.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/updown.h"
#include "platform/window/classes.h"

using namespace plat_tab;

namespace {

// Gives the index of the tab at client point `p`, or -1. The search starts at `first_visible`, so
// tabs scrolled out of sight are passed over, and the area from the arrows' left edge rightwards
// counts as no tab.
int hit(HWND hwnd, const state& s, POINT p) {
  RECT clip;
  GetClientRect(hwnd, &clip);
  if (s.arrows) {
    RECT a;
    GetWindowRect(s.arrows, &a);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&a), 2);
    clip.right = a.left;
  }
  if (p.x >= clip.right) return -1;
  for (int i = s.first_visible; i < int(s.tabs.size()); ++i) {
    RECT r = item_rect(hwnd, s, i);
    // The selected tab is drawn larger, so it is hit larger too. With the current tab at x 50 to
    // 90, x 91 still hits it and not its right neighbour, but x 49 goes to the left neighbour,
    // which is tested first.
    if (i == s.current) InflateRect(&r, 2, 2);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// Scrolls as little as needed to bring tab `index` into sight. With tabs 100 wide and the arrows
// at x 268, tab 2 ends at 302 while tab 0 is first; one step puts its end at 202. The loop stops
// at `index` itself, so a tab wider than the room simply becomes the first one.
void ensure_visible(HWND hwnd, state& s, int index) {
  if (!s.arrows || index < 0) return;
  RECT a, c;
  GetWindowRect(s.arrows, &a);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&a), 2);
  GetClientRect(hwnd, &c);
  if (index < s.first_visible) s.first_visible = index;
  while (s.first_visible < index && item_rect(hwnd, s, index).right > a.left) ++s.first_visible;
  // The arrows keep a position of their own; without this their next step would count from the old
  // one.
  SendMessageW(s.arrows, UDM_SETPOS32, 0, s.first_visible);
}

// The user's choice of tab `index`: refusable by the parent.
bool choose(HWND hwnd, int index) {
  state* s = state_of(hwnd);
  // The current tab and indexes out of range end here, before the parent hears anything. Callers
  // may therefore pass current - 1 or current + 1 unchecked.
  if (!s || index < 0 || index >= int(s->tabs.size()) || index == s->current) return false;
  NMHDR h{};
  if (plat_notify_parent(hwnd, &h, TCN_SELCHANGING)) return false;
  // The parent's handler may have destroyed the control or deleted tabs, so window, state and
  // index are all checked again before use.
  if (!IsWindow(hwnd) || !(s = state_of(hwnd)) || index >= int(s->tabs.size())) return false;
  // Set before TCN_SELCHANGE goes out, so that a parent asking TCM_GETCURSEL in its handler gets
  // the new tab.
  s->current = s->focus = index;
  ensure_visible(hwnd, *s, index);
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR done{};
  plat_notify_parent(hwnd, &done, TCN_SELCHANGE);
  if (IsWindow(hwnd)) plat_page_shown(hwnd);
  return true;
}

// Copies only the fields named in the mask; the others keep their values. A null text with
// TCIF_TEXT empties the text. State bits change only under `dwStateMask`: old 0101, mask 0011 and
// new 0010 give 0110.
void take_item(tab& t, const TCITEMW& item) {
  if (item.mask & TCIF_TEXT) t.text = item.pszText ? std::u16string(item.pszText) : std::u16string();
  if (item.mask & TCIF_IMAGE) t.image = item.iImage;
  if (item.mask & TCIF_PARAM) t.param = item.lParam;
  if (item.mask & TCIF_STATE) t.state = (t.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

LRESULT tab_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  state* s = state_of(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND:
      // Nothing is erased here because `paint` fills the whole client area itself.
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_SIZE:
      relayout(hwnd);
      return 0;
    case WM_STYLECHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      // The focus rectangle, the grey text and the owner-draw style are looked up while painting,
      // so a repaint is enough to show the change.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      // Tab widths and the row height are measured with this font, so the arrows may come or go
      // with it.
      relayout(hwnd);
      return 0;
    case WM_GETFONT:
      return LRESULT(s->font);
    case WM_GETDLGCODE:
      // Without DLGC_WANTARROWS a dialog would use Left and Right to move between its controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int i = hit(hwnd, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (i < 0) return 0;
      // Focus is taken before the choice, so a parent that moves the focus in its TCN_SELCHANGE
      // handler has the last word.
      if (!(style_of(hwnd) & TCS_FOCUSNEVER)) SetFocus(hwnd);
      choose(hwnd, i);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN k{};
      k.wVKey = WORD(wparam);
      k.flags = UINT(lparam);
      plat_notify_parent(hwnd, &k.hdr, TCN_KEYDOWN);
      // The parent may have destroyed the control while handling TCN_KEYDOWN.
      if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return 0;
      if (wparam == VK_LEFT) choose(hwnd, s->current - 1);
      if (wparam == VK_RIGHT) choose(hwnd, s->current + 1);
      return 0;
    }
    case WM_NOTIFY: {
      // The scroll arrows' step is the parent's to refuse.
      auto* h = reinterpret_cast<NMHDR*>(lparam);
      if (h && h->hwndFrom == s->arrows && GetParent(hwnd))
        return SendMessageW(GetParent(hwnd), WM_NOTIFY, wparam, lparam);
      return 0;
    }
    case WM_HSCROLL:
      if (HWND(lparam) == s->arrows && s->arrows && LOWORD(wparam) == SB_THUMBPOSITION) {
        // The position travels as a signed 16-bit value. The outer max must come last: with no
        // tabs the upper limit is -1, and the result still has to be 0.
        s->first_visible = std::max(0, std::min(int(short(HIWORD(wparam))), int(s->tabs.size()) - 1));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;

    case TCM_GETITEMCOUNT:
      return LRESULT(s->tabs.size());
    case TCM_INSERTITEMW: {
      if (!lparam || int(wparam) < 0) return -1;
      // An index past the end appends, and the index really used is returned.
      const int at = std::min(int(wparam), int(s->tabs.size()));
      tab t;
      take_item(t, *reinterpret_cast<const TCITEMW*>(lparam));
      s->tabs.insert(s->tabs.begin() + at, std::move(t));
      // Keeps the same tab selected: with tab 2 current, an insert at 1 makes it tab 3.
      if (s->current >= at) ++s->current;
      if (s->current < 0) s->current = 0;  // the first tab is selected
      relayout(hwnd);
      return at;
    }
    case TCM_SETITEMW:
      if (!lparam || wparam >= s->tabs.size()) return FALSE;
      take_item(s->tabs[wparam], *reinterpret_cast<const TCITEMW*>(lparam));
      relayout(hwnd);
      return TRUE;
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lparam);
      if (!item || wparam >= s->tabs.size()) return FALSE;
      const tab& t = s->tabs[wparam];
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One place is kept for the terminator: with `cchTextMax` 4, "Three" comes back as "Thr".
        const size_t n = std::min(t.text.size(), size_t(item->cchTextMax - 1));
        std::copy_n(t.text.begin(), n, item->pszText);
        item->pszText[n] = 0;
      }
      if (item->mask & TCIF_IMAGE) item->iImage = t.image;
      if (item->mask & TCIF_PARAM) item->lParam = t.param;
      if (item->mask & TCIF_STATE) item->dwState = t.state & item->dwStateMask;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      if (wparam >= s->tabs.size()) return FALSE;
      const int at = int(wparam);
      s->tabs.erase(s->tabs.begin() + at);
      // Deleting the selected tab leaves none selected, and the parent is not told. Deleting one
      // before it moves the index down, from 3 to 2 when tab 1 goes.
      if (s->current == at) s->current = -1;
      else if (s->current > at) --s->current;
      if (s->focus >= int(s->tabs.size())) s->focus = -1;
      relayout(hwnd);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->tabs.clear();
      s->current = s->focus = -1;
      relayout(hwnd);
      return TRUE;
    case TCM_GETCURSEL:
      return s->current;
    case TCM_SETCURSEL: {
      // `wparam` is unsigned, so an index of -1 is refused here as well and cannot clear the
      // selection.
      if (wparam >= s->tabs.size()) return -1;
      const int old = s->current;
      s->current = s->focus = int(wparam);
      ensure_visible(hwnd, *s, s->current);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return s->focus >= 0 ? s->focus : s->current;
    case TCM_SETCURFOCUS:
      // Unlike TCM_SETCURSEL this goes through `choose`, so the parent is asked and may refuse.
      if (wparam < s->tabs.size()) choose(hwnd, int(wparam));
      return 0;
    case TCM_GETITEMRECT: {
      if (!lparam || wparam >= s->tabs.size()) return FALSE;
      *reinterpret_cast<RECT*>(lparam) = item_rect(hwnd, *s, int(wparam));
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lparam);
      if (!info) return -1;
      const int i = hit(hwnd, *s, info->pt);
      info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return i;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lparam);
      if (!r) return 0;
      const int h = row_height(hwnd, *s);
      // A zero `wparam` turns a window rectangle into its display area, non-zero the reverse. With
      // a row 20 high, {10, 10, 200, 150} becomes {12, 34, 198, 148} and back.
      const int sign = wparam ? -1 : 1;
      r->left += sign * 2;
      r->top += sign * (h + 4);
      r->right -= sign * 2;
      r->bottom -= sign * 2;
      return 0;
    }
    case TCM_SETITEMSIZE: {
      const LRESULT old = LRESULT(DWORD(MAKELONG(WORD(s->fixed.cx), WORD(s->fixed.cy))));
      // A width or height of 0 brings back the measured size.
      s->fixed = SIZE{LOWORD(lparam), HIWORD(lparam)};
      relayout(hwnd);
      return old;
    }
    case TCM_SETSCROLLSTART: {
      const int old = s->scroll_start;
      s->scroll_start = int(lparam);
      // The start moves tabs without changing their widths, so the need for arrows stays the same
      // and a repaint will do.
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_SETMINTABWIDTH: {
      const int old = s->min_width;
      // A negative value restores the default minimum.
      s->min_width = int(lparam);
      relayout(hwnd);
      return old;
    }
    case TCM_GETROWCOUNT:
      return 1;
    case TCM_SETITEMEXTRA:
      return TRUE;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      // The list stays the caller's: the old one is handed back, not destroyed.
      s->images = reinterpret_cast<HIMAGELIST>(lparam);
      relayout(hwnd);
      return LRESULT(old);
    }
    case TCM_GETIMAGELIST:
      return LRESULT(s->images);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_tab_class() {
  // CS_DBLCLKS makes the second of two quick clicks arrive as WM_LBUTTONDBLCLK, which `tab_proc`
  // treats like any other press.
  plat_register_control_class(WC_TABCONTROLW, tab_proc, CS_DBLCLKS);
}
