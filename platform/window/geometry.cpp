// Position, size, z-order, visibility and enabled state. SetWindowPos is the
// one path for every change: WM_WINDOWPOSCHANGING may adjust the request,
// WM_NCCALCSIZE gives the client rectangle, WM_WINDOWPOSCHANGED reports (its
// default sends WM_MOVE and WM_SIZE), and the uncovered or changed areas are
// invalidated.
#include <algorithm>

#include "platform/win32/error.h"
#include "platform/win32/input.h"
#include "platform/window/presenter.h"
#include "platform/win32/metrics.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

// Must be called with the lock held. An id that no longer names a window counts as not topmost, so
// a scan over siblings stops there.
bool is_topmost(uint32_t id) {
  window* w = find(id);
  return w && (w->ex_style & WS_EX_TOPMOST);
}

// Moves `w` in its parent's z-order (with the lock held). Returns whether it
// moved; the order before, first the topmost, in `before`.
bool restack(window& w, HWND after, std::vector<uint32_t>& before) {
  // Top-level windows are children of the desktop, so they are reordered by the same code as child
  // windows.
  window* p = find(w.parent);
  if (!p) return false;
  auto& sib = p->children;
  before = sib;
  // The window leaves the list first, so the searches below never meet it. Naming the window
  // itself as `after` then finds nothing and the old order is put back.
  sib.erase(std::remove(sib.begin(), sib.end(), w.id), sib.end());
  // Gives the place just behind the leading run of topmost windows, which works because those are
  // kept together at the front. With [T1, T2, A, B], raising the ordinary window B gives [T1, T2,
  // B, A].
  auto after_topmost = [&] {
    auto it = sib.begin();
    while (it != sib.end() && is_topmost(*it)) ++it;
    return it;
  };
  if (after == HWND_TOPMOST) {
    w.ex_style |= WS_EX_TOPMOST;
    sib.insert(sib.begin(), w.id);
  } else if (after == HWND_NOTOPMOST) {
    w.ex_style &= ~WS_EX_TOPMOST;
    sib.insert(after_topmost(), w.id);
  } else if (after == HWND_TOP) {
    // HWND_TOP is the null handle, so a caller passing nullptr must add SWP_NOZORDER unless it
    // wants the window raised.
    sib.insert((w.ex_style & WS_EX_TOPMOST) ? sib.begin() : after_topmost(), w.id);
  } else if (after == HWND_BOTTOM) {
    w.ex_style &= ~WS_EX_TOPMOST;
    sib.push_back(w.id);
  } else {
    auto it = std::find(sib.begin(), sib.end(), handle_id(after));
    if (it == sib.end()) {
      sib = before;  // not a sibling: the order stays
      return false;
    }
    sib.insert(it + 1, w.id);
  }
  // Only the order is compared. A window that gains or loses the topmost bit but keeps its place
  // returns false.
  return sib != before;
}

// A child that only changed its place in the z-order shows something new
// only where it overlaps a sibling it passed: above it now, the child is
// drawn again there; below it, the sibling is. Elsewhere nothing changed,
// so a child raised over siblings it does not touch paints nothing (screens
// raise their texts at every paint).
void invalidate_restacked(const window& w, const std::vector<uint32_t>& before) {
  window* p = find(w.parent);
  if (!p) return;
  const auto place = [](const std::vector<uint32_t>& order, uint32_t id) {
    return std::find(order.begin(), order.end(), id) - order.begin();
  };
  const auto was = place(before, w.id), now = place(p->children, w.id);
  const std::vector<uint32_t> siblings = p->children;
  for (uint32_t s : siblings) {
    window* sw = find(s);
    if (!sw || s == w.id || !(sw->style & WS_VISIBLE)) continue;
    // A smaller index is nearer the top. Raising C in [A, B, C] takes it from 2 to 0: against A, 2
    // < 0 was false and 0 < 1 is now true, so C passed A and is drawn again where they overlap. A
    // sibling whose two answers agree was not passed.
    const bool above_before = was < place(before, s), above_now = now < place(siblings, s);
    if (above_before == above_now) continue;
    const RECT overlap = rect_intersect(sw->rect, w.rect);
    if (rect_empty(overlap)) continue;
    const window& shown = above_now ? w : *sw;
    // Both rectangles are in the parent's client coordinates; invalidation wants those of the
    // window being drawn. An overlap starting at 50 in a window whose client area starts at 40
    // becomes 10.
    const RECT local = rect_offset(overlap, -shown.client.left, -shown.client.top);
    invalidate_locked(shown.id, &local, true, true, RDW_ALLCHILDREN);
  }
}

// A top-level window that is being shown, or grows while shown, is moved
// to lie wholly on the screen where it fits (a frame sized to its screen
// would open partly off it); a move alone is left as asked, and a window
// larger than the screen keeps its top-left corner on it.
void keep_on_screen(HWND hwnd, bool was_visible, const RECT& old_rect, WINDOWPOS* wp) {
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w || !is_top_level(*w) || (w->style & WS_CHILD)) return;
  }
  const bool showing = (wp->flags & SWP_SHOWWINDOW) && !was_visible;
  // Growth in one dimension is enough, even if the other shrinks.
  const bool growing = was_visible && !(wp->flags & SWP_HIDEWINDOW) &&
                       (wp->cx > old_rect.right - old_rect.left || wp->cy > old_rect.bottom - old_rect.top);
  if (!showing && !growing) return;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 1024 wide, a window of 400 at 700 would end at 1100, so it moves to 624. One of
  // 1200 gives -176, which the lower bound turns into 0; a negative start also ends at 0.
  auto fit = [](int at, int size, int screen) {
    if (at + size > screen) at = screen - size;
    return std::max(at, 0);
  };
  const int x = fit(wp->x, wp->cx, screen_w), y = fit(wp->y, wp->cy, screen_h);
  if (x == wp->x && y == wp->y) return;
  wp->x = x;
  wp->y = y;
  // The caller may have asked for no move, but the position has now changed, and
  // WM_WINDOWPOSCHANGED must not report otherwise.
  wp->flags &= ~UINT(SWP_NOMOVE);
}

}  // namespace

// The stored client rectangle is relative to the parent, so only its size is handed out and the
// corner is always 0,0.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !rect) return FALSE;
  *rect = screen_rect(w->id);
  return TRUE;
}

// The lock is held only while state is read or written and is released around each message.
// Handlers may call back in, change the request or destroy the window, so the window is looked up
// again afterwards instead of keeping the pointer.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  RECT old_rect, old_client;
  bool was_visible;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return FALSE;
    if (w->id == desktop_id()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    old_rect = w->rect;
    old_client = w->client;
    was_visible = (w->style & WS_VISIBLE) != 0;
    // Unrequested values are filled in from the present rectangle, so handlers see real numbers
    // and the comparisons below find no change in them.
    if (flags & SWP_NOMOVE) {
      wp.x = old_rect.left;
      wp.y = old_rect.top;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = old_rect.right - old_rect.left;
      wp.cy = old_rect.bottom - old_rect.top;
    }
  }
  if (!(flags & SWP_NOSENDCHANGING)) send(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
  // The handler may have edited the flags, so the caller's originals are no longer used from here
  // on.
  flags = wp.flags;
  keep_on_screen(hwnd, was_visible, old_rect, &wp);
  // A negative width or height becomes an empty rectangle, never an inverted one.
  RECT new_rect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
  bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  bool sized = (new_rect.right - new_rect.left) != (old_rect.right - old_rect.left) ||
               (new_rect.bottom - new_rect.top) != (old_rect.bottom - old_rect.top);
  // Without a new frame calculation the client area just travels along: a window going from 10,10
  // to 30,15 shifts it by 20,5.
  RECT new_client = rect_offset(old_client, new_rect.left - old_rect.left, new_rect.top - old_rect.top);
  if (sized || (flags & SWP_FRAMECHANGED)) {
    // The first rectangle goes in as the new window rectangle and comes back as the client
    // rectangle. If no handler changes it, the client area covers the whole window.
    NCCALCSIZE_PARAMS params{{new_rect, old_rect, old_client}, &wp};
    send(hwnd, WM_NCCALCSIZE, TRUE, LPARAM(&params));
    new_client = params.rgrc[0];
  }
  bool now_visible = was_visible;
  bool restacked = false;
  bool top_level = false;
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w) return FALSE;
    w->rect = new_rect;
    w->client = new_client;
    std::vector<uint32_t> order_before;
    // The insertion point comes from `wp`, since WM_WINDOWPOSCHANGING may have replaced it.
    if (!(flags & SWP_NOZORDER)) restacked = restack(*w, wp.hwndInsertAfter, order_before);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    // Applied after the show flag, so hiding wins if both are set.
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    now_visible = (w->style & WS_VISIBLE) != 0;
    if (moved || sized || now_visible != was_visible) children_changed_locked(find(w->parent));
    bool top = is_top_level(*w);
    top_level = top;
    if (top && sized) resize_surface_locked(*w);
    if (!(flags & SWP_NOREDRAW)) {
      bool shown = now_visible && !was_visible;
      bool hidden = was_visible && !now_visible;
      // A child that moves is drawn again in full, while a top-level window that only moves is not
      // invalidated.
      if (now_visible && (sized || shown || (flags & SWP_FRAMECHANGED) || (moved && !top)))
        invalidate_locked(w->id, nullptr, true, true, RDW_ALLCHILDREN);
      else if (now_visible && restacked && !top)
        invalidate_restacked(*w, order_before);
      // What the child covered before shows its parent again.
      if (!top && (hidden || ((moved || sized) && was_visible))) {
        window* p = find(w->parent);
        if (p) {
          // The window's rectangle is in the parent's client coordinates already.
          invalidate_locked(p->id, &old_rect, true, false, 0);
          // The siblings that were under the window.
          for (uint32_t s : p->children) {
            window* sw = find(s);
            if (!sw || s == w->id || !(sw->style & WS_VISIBLE)) continue;
            // Siblings are not checked for z-order: each visible one that met the old rectangle is
            // drawn again there, whether it lay above or below.
            RECT overlap = rect_intersect(sw->rect, old_rect);
            if (rect_empty(overlap)) continue;
            RECT local = rect_offset(overlap, -sw->client.left, -sw->client.top);
            invalidate_locked(s, &local, true, true, RDW_ALLCHILDREN);
          }
        }
      }
    }
  }
  wp.x = new_rect.left;
  wp.y = new_rect.top;
  wp.cx = new_rect.right - new_rect.left;
  wp.cy = new_rect.bottom - new_rect.top;
  // These flags now tell what happened rather than what was asked: a request for the position the
  // window already had is reported as no move.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  if (top_level && noting()) {
    // The presenter is called with the lock released, and before the window hears
    // WM_WINDOWPOSCHANGED.
    note([&](plat_presenter& p) {
      if (moved || sized) p.moved(hwnd);
      if (now_visible && !was_visible) p.shown(hwnd);
      if (was_visible && !now_visible) p.hidden(hwnd);
    });
  }
  send(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
  // This also applies to a window that was already visible; activate_on_show turns away child,
  // disabled and no-activate windows.
  if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE)) activate_on_show(hwnd);
  if ((flags & SWP_HIDEWINDOW) && was_visible) {
    // A hidden window keeps neither focus nor activation.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
      HWND parent = GetParent(hwnd);
      // Only a child hands the focus to its parent. The style is tested because GetParent answers
      // a popup's owner, which should not get the focus this way.
      SetFocus(parent && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? parent : nullptr);
    }
    if (GetActiveWindow() == hwnd) {
      HWND owner = GetWindow(hwnd, GW_OWNER);
      SetActiveWindow(owner && IsWindowVisible(owner) ? owner : nullptr);
    }
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !point) return FALSE;
  POINT o = client_origin(w->id);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !point) return FALSE;
  POINT o = client_origin(w->id);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null handle stands for the screen, with origin 0,0. From a client origin of 100,50 to one of
// 30,20 the shift is 70,30, so the point 5,5 becomes 75,35.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  auto lk = take();
  POINT a{0, 0}, b{0, 0};
  if (from) {
    if (!find_checked(from)) return 0;
    a = client_origin(handle_id(from));
  }
  if (to) {
    if (!find_checked(to)) return 0;
    b = client_origin(handle_id(to));
  }
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin also give 0, so the last error is cleared to let callers tell
  // that from a failure.
  SetLastError(0);
  return int(MAKELONG(int(dx), int(dy)));
}

// A window counts as visible only if its ancestors below the desktop are too. A null or unknown
// handle, or a broken parent chain, gives FALSE.
BOOL IsWindowVisible(HWND hwnd) {
  auto lk = take();
  uint32_t d = desktop_id();
  for (window* w = find(hwnd); w; w = find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->parent == d || w->id == d) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
  bool was, child;
  RECT normal, maximized;
  DWORD style;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w || w->id == desktop_id()) return FALSE;
    was = (w->style & WS_VISIBLE) != 0;
    child = (w->style & WS_CHILD) != 0;
    style = w->style;
    normal = w->normal;
    window* p = find(w->parent);
    SIZE s{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // A maximized child fills its parent's client area; other windows fill the screen.
    maximized = child ? RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top}
                      : RECT{0, 0, s.cx, s.cy};
  }
  // This local hides the activate function within ShowWindow; activation goes through SetWindowPos
  // or activate_on_show instead.
  bool activate = true;
  switch (cmd) {
    case SW_HIDE:
      if (!was) return FALSE;
      send(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: {
      activate = cmd == SW_SHOWMINIMIZED;
      if (!(style & WS_MINIMIZE)) {
        {
          auto lk = take();
          window* w = find(hwnd);
          // A maximized window already has its restore rectangle in `normal`; saving here would
          // overwrite it with the maximized one.
          if (!(w->style & WS_MAXIMIZE)) w->normal = w->rect;
          w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        }
        // Minimizing leaves the stored rectangles alone: only the style bits change and the window
        // is told. A hidden one is then shown by the common code at the end.
        send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    }
    case SW_SHOWMAXIMIZED: {
      {
        auto lk = take();
        window* w = find(hwnd);
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = w->rect;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      }
      if (!was) send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      // SWP_FRAMECHANGED has the client area recalculated even if the window already had this
      // size.
      SetWindowPos(hwnd, HWND_TOP, maximized.left, maximized.top, maximized.right - maximized.left,
                   maximized.bottom - maximized.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
      return was;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
        {
          auto lk = take();
          // Both bits go at once, so a window minimized while maximized returns straight to its
          // normal rectangle.
          find(hwnd)->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        }
        if (!was) send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        return was;
      }
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: activate = false; break;
    case SW_SHOW:
    case SW_SHOWDEFAULT: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  if (!was) {
    send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0u : SWP_NOACTIVATE));
  } else if (activate) {
    // An already visible window needs no position change or WM_SHOWWINDOW, only the activation.
    activate_on_show(hwnd);
  }
  return was;
}

// Tests the window's own bit only; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd) {
  auto lk = take();
  window* w = find(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// Returns whether the window was disabled before. Asking for the state it already has sends no
// messages.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
  }
  if (enable && was_disabled) {
    {
      auto lk = take();
      find(hwnd)->style &= ~WS_DISABLED;
    }
    send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // Sent while the window is still enabled, so it can end a capture or other mode first. The
    // handler may destroy the window, hence the checked lookup below.
    send(hwnd, WM_CANCELMODE, 0, 0);
    {
      auto lk = take();
      if (window* w = find(hwnd)) w->style |= WS_DISABLED;
    }
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
    send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return was_disabled ? TRUE : FALSE;
}

// Without SWP_SHOWWINDOW this only raises the window; it neither shows nor activates it.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  // Read before the lock is taken, because GetActiveWindow takes it itself.
  bool active = GetActiveWindow() == hwnd;
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return FALSE;
  w->flash_count++;
  // Each call with `invert` toggles the state and one without resets it: from unflashed, TRUE,
  // TRUE, FALSE gives flashed, unflashed, unflashed, with three calls counted.
  w->flashed = invert ? !w->flashed : false;
  return active ? TRUE : FALSE;
}
