// ScrollWindow(Ex): the pixels of the scrolled area move in the surface, the
// strip they uncover is returned and (SW_INVALIDATE) invalidated, a pending
// update area moves with the contents, and children move along when asked
// (SW_SCROLLCHILDREN; always for ScrollWindow without a scroll rectangle).
#include <cstring>
#include <vector>

#include "platform/win32/error.h"
#include "platform/window/presenter.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

// Copies the pixels of `src` (surface coordinates) by (dx, dy), writing only
// inside `limit`; the pixels written.
RECT move_pixels(cairo_surface_t* s, RECT src, int dx, int dy, RECT limit) {
  RECT bounds{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  src = rect_intersect(src, bounds);
  RECT dst = rect_intersect(rect_intersect(rect_offset(src, dx, dy), limit), bounds);
  if (rect_empty(dst)) return RECT{};
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  if (!data) return RECT{};
  int stride = cairo_image_surface_get_stride(s);
  int width = dst.right - dst.left;
  std::vector<unsigned char> row(size_t(width) * 4);
  int rows = dst.bottom - dst.top;
  for (int i = 0; i < rows; ++i) {
    // Walk away from the overlap so no row is read after being written.
    int y = dy > 0 ? dst.bottom - 1 - i : dst.top + i;
    const unsigned char* from = data + size_t(y - dy) * size_t(stride) + size_t(dst.left - dx) * 4;
    std::memcpy(row.data(), from, row.size());
    std::memcpy(data + size_t(y) * size_t(stride) + size_t(dst.left) * 4, row.data(), row.size());
  }
  cairo_surface_mark_dirty(s);
  return dst;
}

}  // namespace

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
                   LPRECT update_rect, UINT flags) {
  (void)update_region;  // the strip is also reported as a rectangle
  std::vector<std::pair<uint32_t, RECT>> moved_children;
  RECT strip{};
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return ERROR;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT src = scroll ? rect_intersect(*scroll, client) : client;
    RECT limit = clip ? rect_intersect(*clip, client) : client;
    RECT area = rect_intersect(src, limit);
    if (!rect_empty(area) && (dx || dy)) {
      RECT covered = rect_intersect(rect_offset(area, dx, dy), area);
      if (rect_empty(covered) || (dx && dy))
        strip = area;
      else if (dy > 0)
        strip = RECT{area.left, area.top, area.right, covered.top};
      else if (dy < 0)
        strip = RECT{area.left, covered.bottom, area.right, area.bottom};
      else if (dx > 0)
        strip = RECT{area.left, area.top, covered.left, area.bottom};
      else
        strip = RECT{covered.right, area.top, area.right, area.bottom};
      cairo_surface_t* surface;
      RECT where, visible;
      if (client_pixels(w->id, &surface, &where, &visible)) {
        RECT s_src = rect_offset(area, where.left, where.top);
        RECT s_limit = rect_intersect(rect_offset(limit, where.left, where.top), visible);
        RECT moved = move_pixels(surface, rect_intersect(s_src, visible), dx, dy, s_limit);
        // The moved pixels are drawn pixels: a display copies them too.
        uint32_t top = top_level_of(w->id);
        if (!rect_empty(moved) && noting() && top)
          note([&](plat_presenter& p) { p.damaged(hwnd_of(top), moved); });
      }
      // A pending update moves with the contents it belongs to.
      if (!rect_empty(w->update) && !rect_empty(rect_intersect(w->update, area)))
        w->update = rect_intersect(rect_union(rect_offset(w->update, dx, dy), w->update), client);
      if (flags & SW_SCROLLCHILDREN) {
        for (uint32_t c : w->children) {
          window* cw = find(c);
          if (!cw) continue;
          if (scroll && rect_empty(rect_intersect(cw->rect, src))) continue;
          moved_children.push_back({c, rect_offset(cw->rect, dx, dy)});
        }
      }
    }
  }
  for (auto& [c, r] : moved_children)
    SetWindowPos(hwnd_of(c), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if ((flags & SW_INVALIDATE) && !rect_empty(strip)) {
    // The strip is painted afresh, with the children that reach into it
    // where they are now (those that moved in with the contents were never
    // drawn there).
    auto lk = take();
    if (window* w = find(hwnd)) invalidate_locked(w->id, &strip, (flags & SW_ERASE) != 0, false, RDW_ALLCHILDREN);
  }
  if (update_rect) *update_rect = strip;
  return rect_empty(strip) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}
