// Which window is at a point. ChildWindowFromPoint looks at the immediate
// children only and asks nobody; WindowFromPoint descends to the deepest
// visible window, asks each candidate WM_NCHITTEST and passes the point on
// to the windows beneath when the answer is HTTRANSPARENT (static controls
// without SS_NOTIFY, group boxes). Of overlapping siblings the one that
// shows there is asked first (a child held within a sibling above it comes
// before it). A disabled child is transparent to the mouse: its parent is
// found instead. Window regions clip the test.
#include "platform/win32/error.h"
#include "platform/gdi/surface_dc.h"
#include "platform/win32/gdi.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

bool in_region(const window& w, POINT screen) {
  if (!w.region) return true;
  RECT r = screen_rect(w.id);
  return PtInRegion(w.region, screen.x - r.left, screen.y - r.top) != FALSE;
}

// The shown children of `parent` under a screen point, in the order they
// show there: the z-order, except that a child held within a sibling above
// it comes before its holder (it is what shows). With the lock held.
std::vector<uint32_t> children_under(const window& parent, POINT pt) {
  std::vector<uint32_t> out;
  for (uint32_t c : parent.children) {
    window* w = find(c);
    if (!w || !(w->style & WS_VISIBLE) || !rect_contains(screen_rect(c), pt) || !in_region(*w, pt)) continue;
    auto at = out.end();
    for (auto it = out.begin(); it != out.end(); ++it)
      if (window* above = find(*it); above && sibling_shows_over(*w, false, *above)) {
        at = it;
        break;
      }
    out.insert(at, c);
  }
  return out;
}

uint32_t window_from_point(uint32_t parent, POINT pt) {
  std::vector<uint32_t> children;
  {
    auto lk = take();
    window* p = find(parent);
    if (!p) return 0;
    children = parent == desktop_id() ? p->children : children_under(*p, pt);
  }
  for (uint32_t c : children) {
    bool same_thread, disabled;
    {
      auto lk = take();
      window* w = find(c);
      if (!w || !(w->style & WS_VISIBLE) || !rect_contains(screen_rect(c), pt) || !in_region(*w, pt)) continue;
      same_thread = w->thread == current_thread();
      disabled = (w->style & WS_DISABLED) && (w->style & WS_CHILD);
    }
    if (disabled) return parent == desktop_id() ? 0 : parent;
    LRESULT hit = same_thread ? SendMessageW(hwnd_of(c), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) : HTCLIENT;
    if (hit == HTTRANSPARENT) continue;
    if (hit == HTCLIENT) {
      uint32_t deeper = window_from_point(c, pt);
      return deeper ? deeper : c;
    }
    return c;
  }
  return 0;
}

}  // namespace

namespace plat_win {
// The window under a screen point and its hit-test code (mouse routing).
uint32_t window_at(POINT pt) {
  uint32_t d;
  {
    auto lk = take();
    d = desktop_id();
  }
  return window_from_point(d, pt);
}
}  // namespace plat_win

HWND WindowFromPoint(POINT point) { return hwnd_of(window_at(point)); }

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  auto lk = take();
  window* p = find_checked(parent);
  if (!p) return nullptr;
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (p->id != desktop_id() && !rect_contains(client, point)) return nullptr;
  for (uint32_t c : p->children) {
    window* w = find(c);
    if (!w) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->ex_style & WS_EX_TRANSPARENT)) continue;
    if (rect_contains(w->rect, point)) return hwnd_of(c);
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  HRGN old;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return 0;
    old = w->region;
    w->region = region;
    if (redraw && (w->style & WS_VISIBLE)) invalidate_locked(w->id, nullptr, true, true, RDW_ALLCHILDREN);
  }
  // The window owns its region: the one it replaces is deleted.
  if (old && old != region) DeleteObject(old);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w || !w->region || !region) return ERROR;
  return CombineRgn(region, w->region, nullptr, RGN_COPY);
}
