// Scroll-bar state: ranges, pages and positions of a window's bars and of
// "ScrollBar" controls, kept in the window record under the core's lock.
// Setting a window bar's range or page shows the bar when there is
// something to scroll and hides it when not (SIF_DISABLENOSCROLL shows it
// disabled instead), as Windows does.
#include <algorithm>
#include <cstdint>

#include "platform/controls/scrollbar/scroll_bars.h"
#include "platform/win32/error.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_scroll {

namespace {

// Stores the scroll state in the window record and builds the public scroll functions on it. The
// plat_scroll functions take the lock, find the bar and read or change its entry; set_info brings
// page and position back into range after each change. The public functions check their arguments,
// then send value requests for SB_CTL to the control as messages and handle a window's own bars
// directly. Redrawing, messages and frame changes happen after the lock is released, because they
// lead back into functions that take it.
bool valid_bar(const window& w, int bar) {
  if (bar == SB_HORZ || bar == SB_VERT) return true;
  return bar == SB_CTL && w.is_scroll_control;
}

// Callers must already hold the lock and may use the pointer only while they do. The bar is
// checked here because they index `scroll` with it.
window* find_bar(HWND hwnd, int bar) {
  window* w = find_checked(hwnd);
  if (!w) return nullptr;
  if (!valid_bar(*w, bar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return w;
}

}  // namespace

// Hands out a copy made under the lock, so the caller can go on without holding it. On failure
// `out` is left untouched.
bool get_state(HWND hwnd, int bar, plat_scroll_bar_state* out) {
  auto lk = take();
  window* w = find_bar(hwnd, bar);
  if (!w) return false;
  *out = w->scroll[bar];
  return true;
}

int set_info(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw_now) {
  UINT mask = info.fMask;
  int result;
  int show = -1;  // window bars: 1 show, 0 hide, -1 leave
  {
    auto lk = take();
    window* w = find_bar(hwnd, bar);
    if (!w) return 0;
    plat_scroll_bar_state& s = w->scroll[bar];
    if (mask & SIF_RANGE) {
      // A reversed range is taken as empty at its minimum.
      s.min = info.nMin;
      s.max = std::max(info.nMax, info.nMin);
    }
    if (mask & SIF_PAGE) s.page = info.nPage;
    int64_t whole = int64_t(s.max) - s.min + 1;
    // Runs after both range and page are in place, since either can make the page too large: 0 to
    // 99 cuts a page of 250 to 100. The cast cannot lose bits, as `whole` is below an unsigned
    // value here.
    if (int64_t(s.page) > whole) s.page = unsigned(whole);
    if (mask & SIF_POS) s.pos = info.nPos;
    // Needed even without SIF_POS, because a new range or page can strand the old position: in 0
    // to 100 at 91, raising the page from 10 to 20 moves it to 81.
    s.pos = clamp_position(s, s.pos);
    // A change during a drag leaves the dragged thumb where the mouse holds it.
    if (!s.tracking) s.track_pos = s.pos;
    result = s.pos;
    if (mask & (SIF_RANGE | SIF_PAGE)) {
      bool needed = scrollable(s);
      if (mask & SIF_DISABLENOSCROLL) {
        s.disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        if (bar != SB_CTL) show = 1;
      } else if (bar != SB_CTL) {
        // Arrows are enabled again when there is something to scroll; otherwise their state is
        // left alone, as the bar is about to be hidden.
        if (needed) s.disabled = ESB_ENABLE_BOTH;
        show = needed ? 1 : 0;
      }
      if (show >= 0) {
        DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        // A bar that already has the wanted visibility needs no frame change, so the call falls
        // through to the plain redraw.
        if (bool(w->style & flag) == bool(show)) show = -1;
      }
    }
  }
  // The lock is released by now, as both branches take it again. Showing or hiding goes ahead even
  // when the caller asked for no redraw.
  if (show >= 0) {
    ShowScrollBar(hwnd, bar, show);
  } else if (redraw_now) {
    redraw(hwnd, bar);
  }
  return result;
}

BOOL get_info(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lk = take();
  window* w = find_bar(hwnd, bar);
  if (!w) return FALSE;
  const plat_scroll_bar_state& s = w->scroll[bar];
  UINT mask = info->fMask;
  if (mask & SIF_RANGE) info->nMin = s.min, info->nMax = s.max;
  if (mask & SIF_PAGE) info->nPage = s.page;
  if (mask & SIF_POS) info->nPos = s.pos;
  // Outside a drag the track position reads as the normal position.
  if (mask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.track_pos : s.pos;
  // Succeeds only if at least one field was asked for; a mask of SIF_DISABLENOSCROLL alone fills
  // nothing and gives FALSE.
  return (mask & SIF_ALL) ? TRUE : FALSE;
}

bool enable_arrows(HWND hwnd, int bar, UINT arrows) {
  auto lk = take();
  window* w = find_bar(hwnd, bar);
  if (!w) return false;
  unsigned& d = w->scroll[bar].disabled;
  // Only the two arrow bits are compared and stored. EnableScrollBar relies on the result to avoid
  // a needless redraw.
  if (d == (arrows & ESB_DISABLE_BOTH)) return false;
  d = arrows & ESB_DISABLE_BOTH;
  return true;
}

void set_tracking(HWND hwnd, int bar, bool tracking, int track_pos) {
  auto lk = take();
  window* w = find_bar(hwnd, bar);
  if (!w) return;
  plat_scroll_bar_state& s = w->scroll[bar];
  s.tracking = tracking;
  // Ending a drag drops the passed value and returns to the stored position, which the drag itself
  // did not change here.
  s.track_pos = tracking ? track_pos : s.pos;
}

bool is_vertical(HWND hwnd, int bar) {
  if (bar != SB_CTL) return bar == SB_VERT;
  return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
}

bool bar_screen_rect(HWND hwnd, int bar, RECT* out) {
  auto lk = take();
  window* w = find(hwnd);
  if (!w) return false;
  POINT o = client_origin(w->id);
  // The client size is placed at its screen origin. A window's own bars lie just outside this
  // rectangle, to the right and below, while a control's bar fills it.
  RECT c{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
  if (bar == SB_CTL) {
    if (!w->is_scroll_control) return false;
    *out = c;
    return true;
  }
  if (bar == SB_VERT && (w->style & WS_VSCROLL)) {
    *out = RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    return true;
  }
  if (bar == SB_HORZ && (w->style & WS_HSCROLL)) {
    *out = RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return true;
  }
  return false;
}

bool screen_layout(HWND hwnd, int bar, layout* out, plat_scroll_bar_state* state) {
  RECT r;
  // The two calls lock separately, so the window can go away between them; each result is checked.
  if (!bar_screen_rect(hwnd, bar, &r) || !get_state(hwnd, bar, state)) return false;
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  *out = make_layout(r, is_vertical(hwnd, bar), *state, enabled);
  return true;
}

}  // namespace plat_scroll

using namespace plat_scroll;

namespace {
// SCROLLINFO comes whole or without its last field (nTrackPos), as on Windows.
bool valid_size(const SCROLLINFO* info) {
  return info && (info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - sizeof(int));
}
}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!valid_size(info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A control hears it as a message, so that a subclass sees the change.
  if (bar == SB_CTL) return int(SendMessageW(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw), LPARAM(info)));
  return set_info(hwnd, bar, *info, redraw != FALSE);
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!valid_size(info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) return BOOL(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, LPARAM(info)));
  return get_info(hwnd, bar, info);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return int(SendMessageW(hwnd, SBM_SETPOS, WPARAM(pos), LPARAM(redraw)));
  plat_scroll_bar_state s;
  // Read before the change, because set_info returns the new position and this function must
  // return the previous one.
  if (!get_state(hwnd, bar, &s)) return 0;
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
  set_info(hwnd, bar, info, redraw != FALSE);
  return s.pos;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return int(SendMessageW(hwnd, SBM_GETPOS, 0, 0));
  plat_scroll_bar_state s;
  return get_state(hwnd, bar, &s) ? s.pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
  // The subtraction is 64-bit because the limits can be further apart than an int holds:
  // -2000000000 to 2000000000 is 4000000000 and is refused.
  if (int64_t(max_pos) - min_pos > INT32_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) {
    plat_scroll_bar_state s;
    // Checks that the window really is a scroll control, since the result of the message below is
    // not looked at.
    if (!get_state(hwnd, bar, &s)) return FALSE;
    SendMessageW(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(min_pos), LPARAM(max_pos));
    return TRUE;
  }
  plat_scroll_bar_state s;
  if (!get_state(hwnd, bar, &s)) return FALSE;
  // Only the range is marked as valid, so the zeros for page and position are ignored; set_info
  // still fits the stored ones to the new range.
  SCROLLINFO info{sizeof info, SIF_RANGE, min_pos, max_pos, 0, 0, 0};
  set_info(hwnd, bar, info, redraw != FALSE);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, INT* min_pos, INT* max_pos) {
  if (!min_pos || !max_pos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (bar == SB_CTL) {
    plat_scroll_bar_state s;
    if (!get_state(hwnd, bar, &s)) return FALSE;
    SendMessageW(hwnd, SBM_GETRANGE, WPARAM(min_pos), LPARAM(max_pos));
    return TRUE;
  }
  plat_scroll_bar_state s;
  // Unlike the control path above, a failure here also clears both outputs.
  if (!get_state(hwnd, bar, &s)) {
    *min_pos = *max_pos = 0;
    return FALSE;
  }
  *min_pos = s.min;
  *max_pos = s.max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    if (!IsWindow(hwnd)) return FALSE;
    // A control is a window of its own, so the whole window is shown or hidden instead of a style
    // bit.
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD flags = bar == SB_HORZ   ? WS_HSCROLL
                : bar == SB_VERT ? WS_VSCROLL
                : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL
                                 : 0;
  bool changed = false;
  {
    auto lk = take();
    window* w = plat_win::find_checked(hwnd);
    if (!w) return FALSE;
    // An unknown bar has no flags. It is refused only after the window check, so a bad window
    // fails first.
    if (!flags) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    DWORD style = show ? (w->style | flags) : (w->style & ~flags);
    // An unchanged style skips the frame calculation below, so repeated calls cost little.
    changed = style != w->style;
    w->style = style;
  }
  // The client area grows or shrinks by the bar: the frame is computed again.
  if (changed)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == UINT(SB_CTL)) return BOOL(SendMessageW(hwnd, SBM_ENABLE_ARROWS, WPARAM(arrows), 0));
  if (!IsWindow(hwnd)) return FALSE;
  bool changed = false;
  // `|=` does not short-circuit, so with SB_BOTH the vertical bar is updated even when the
  // horizontal one has already changed.
  if (bar == UINT(SB_HORZ) || bar == UINT(SB_BOTH)) changed |= enable_arrows(hwnd, SB_HORZ, arrows);
  if (bar == UINT(SB_VERT) || bar == UINT(SB_BOTH)) changed |= enable_arrows(hwnd, SB_VERT, arrows);
  if (changed) {
    if (bar != UINT(SB_VERT)) redraw(hwnd, SB_HORZ);
    if (bar != UINT(SB_HORZ)) redraw(hwnd, SB_VERT);
  }
  return changed ? TRUE : FALSE;
}
