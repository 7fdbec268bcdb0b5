// Surfaces of top-level windows, device contexts on them, and PNG output.
#include <algorithm>
#include <cstring>

#include "platform/win32/error.h"
#include "platform/gdi/surface_dc.h"
#include "platform/win32/gdi.h"
#include "platform/window/presenter.h"
#include "platform/window/surface.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

// Windows may be given any size; their pixels stop at this many per side
// (a larger request keeps working, drawn only in its top-left part).
constexpr int max_surface_side = 8192;

int surface_side(int n) { return std::clamp(n, 1, max_surface_side); }

// Null when the pixels cannot be had.
cairo_surface_t* new_opaque_surface(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, surface_side(width), surface_side(height));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

// The top-level window of `id`, and `id`'s rectangle (client or whole) in
// that window's surface, clipped by every ancestor's client area.
struct placement {
  window* top = nullptr;
  RECT area{};     // the client (or window) rectangle in surface pixels
  RECT visible{};  // the part of it not clipped away by ancestors
};

placement place(uint32_t id, bool whole_window) {
  placement p;
  uint32_t top = top_level_of(id);
  p.top = find(top);
  window* w = find(id);
  if (!p.top || !w) return p;
  RECT top_screen = screen_rect(top);
  RECT r;
  if (whole_window) {
    r = screen_rect(id);
  } else {
    POINT o = client_origin(id);
    r = RECT{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
  }
  p.area = rect_offset(r, -top_screen.left, -top_screen.top);
  RECT vis = p.area;
  for (window* a = find(w->parent); a && a->id != desktop_id(); a = find(a->parent)) {
    POINT o = client_origin(a->id);
    RECT c{o.x, o.y, o.x + (a->client.right - a->client.left), o.y + (a->client.bottom - a->client.top)};
    vis = rect_intersect(vis, rect_offset(c, -top_screen.left, -top_screen.top));
  }
  RECT bounds{0, 0, top_screen.right - top_screen.left, top_screen.bottom - top_screen.top};
  p.visible = rect_intersect(vis, bounds);
  return p;
}

// Leaves out of a context on `w` (clipped to `clip`, surface pixels) the
// siblings that show over it, at each level from `w` up to its top-level
// window. (WS_CLIPCHILDREN cuts nothing: parents paint before their
// children, and controls that draw nothing of their own background rely on
// what their parent painted there.) A level looks at each sibling only
// when the window met one at the last look or its siblings changed since
// (a screen's few hundred controls rarely overlap, and a run paints each
// many times); only those that meet the context cut it.
void cut_covering_siblings(HDC dc, window& w, const RECT& top_screen, const RECT& clip) {
  for (window* a = &w; a->parent != desktop_id();) {
    window* parent = find(a->parent);
    if (!parent) break;
    if (a->alone && a->alone_as_of == parent->children_layout) {
      a = parent;
      continue;
    }
    const POINT o = client_origin(parent->id);
    const LONG dx = o.x - top_screen.left, dy = o.y - top_screen.top;
    bool above = true;  // the siblings before `a` lie above it
    bool alone = true;
    for (uint32_t s : parent->children) {
      if (s == a->id) {
        above = false;
        continue;
      }
      const window* c = find(s);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      const RECT meet = rect_intersect(c->rect, a->rect);
      if (rect_empty(meet)) continue;
      alone = false;
      const RECT cut = rect_intersect(rect_offset(meet, dx, dy), clip);
      if (rect_empty(cut) || !sibling_shows_over(*c, above, *a)) continue;
      cut_surface_dc(dc, cut);
    }
    a->alone = alone;
    a->alone_as_of = parent->children_layout;
    a = parent;
  }
}

}  // namespace

namespace plat_win {

void resize_surface_locked(window& w) {
  if (!w.surface) return;  // made when first drawn or looked at
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  if (cairo_image_surface_get_width(w.surface) == surface_side(width) &&
      cairo_image_surface_get_height(w.surface) == surface_side(height))
    return;
  cairo_surface_t* s = new_opaque_surface(width, height);
  if (s) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, w.surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(w.surface);
  }
  w.surface = s;
}

cairo_surface_t* surface_locked(window& w) {
  if (!w.surface) w.surface = new_opaque_surface(w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
  return w.surface;
}

void free_window_painting_locked(window& w) {
  if (w.surface) cairo_surface_destroy(w.surface);
  w.surface = nullptr;
  if (w.region) DeleteObject(w.region);
  w.region = nullptr;
}

// A device context on `id`'s client area (or whole window), clipped to
// `clip` (client or window coordinates) when given. Null without the
// drawing layer.
HDC open_dc(uint32_t id, bool whole_window, const RECT* clip) {
  window* w = find(id);
  if (!w) return nullptr;
  cairo_surface_t* surface;
  placement p;
  if (id == desktop_id()) {
    surface = surface_locked(*w);
    if (!surface) return nullptr;
    p.area = p.visible = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  } else {
    p = place(id, whole_window);
    if (!p.top || !(surface = surface_locked(*p.top))) return nullptr;
  }
  RECT c = p.visible;
  if (clip) c = rect_intersect(c, rect_offset(*clip, p.area.left, p.area.top));
  HDC dc = create_surface_dc(surface, POINT{p.area.left, p.area.top}, c);
  if (!dc) return nullptr;
  if (p.top && id != desktop_id() && !rect_empty(c)) cut_covering_siblings(dc, *w, screen_rect(p.top->id), c);
  st().dcs[reinterpret_cast<uintptr_t>(dc)] = id;
  if (p.top && noting() && !rect_empty(c)) st().dc_damage[reinterpret_cast<uintptr_t>(dc)] = {p.top->id, c};
  if (w->region) {
    // The window region (window coordinates) clips what is drawn too.
    HRGN clip_region = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip_region, w->region, nullptr, RGN_COPY);
    if (!whole_window) OffsetRgn(clip_region, w->rect.left - w->client.left, w->rect.top - w->client.top);
    ExtSelectClipRgn(dc, clip_region, RGN_AND);
    DeleteObject(clip_region);
  }
  return dc;
}

bool close_dc(HDC dc) {
  auto& dcs = st().dcs;
  auto it = dcs.find(reinterpret_cast<uintptr_t>(dc));
  if (it == dcs.end()) return false;
  dcs.erase(it);
  release_surface_dc(dc);
  auto& damage = st().dc_damage;
  if (!damage.empty()) {
    auto d = damage.find(reinterpret_cast<uintptr_t>(dc));
    if (d != damage.end()) {
      if (find(d->second.first)) note([&](plat_presenter& p) { p.damaged(hwnd_of(d->second.first), d->second.second); });
      damage.erase(d);
    }
  }
  return true;
}

// The pixels of a window's client rectangle (surface coordinates) that are
// visible; none for a bad window or one whose pixels were never made.
bool client_pixels(uint32_t id, cairo_surface_t** surface, RECT* area, RECT* visible) {
  placement p = place(id, false);
  if (!p.top || !p.top->surface) return false;
  *surface = p.top->surface;
  *area = p.area;
  *visible = p.visible;
  return true;
}

}  // namespace plat_win

HDC GetDC(HWND hwnd) {
  auto lk = take();
  uint32_t id = hwnd ? handle_id(hwnd) : desktop_id();
  if (!find(id)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return open_dc(id, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  auto lk = take();
  uint32_t id = hwnd ? handle_id(hwnd) : desktop_id();
  if (!find(id)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return open_dc(id, true, nullptr);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  constexpr DWORD dcx_window = 0x1;
  (void)clip;  // a clip region waits for the region layer; the whole area is given
  return (flags & dcx_window) ? GetWindowDC(hwnd) : GetDC(hwnd);
}

int ReleaseDC(HWND, HDC dc) {
  auto lk = take();
  return close_dc(dc) ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
  auto lk = take();
  auto& dcs = st().dcs;
  auto it = dcs.find(reinterpret_cast<uintptr_t>(dc));
  return it == dcs.end() ? nullptr : hwnd_of(it->second);
}

namespace {

// Looking at a window whose paints waited for sight makes its pixels and
// paints what waited, children and frame included.
void paint_on_sight(HWND hwnd) {
  HWND top = nullptr;
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w || !paint_waits_for_sight(*w)) return;
    window* t = find(top_level_of(w->id));
    if (!t || !surface_locked(*t)) return;
    top = hwnd_of(t->id);
  }
  UpdateWindow(top);
}

}  // namespace

cairo_surface_t* plat_window_surface(HWND hwnd, POINT* origin) {
  paint_on_sight(hwnd);
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return nullptr;
  placement p = place(w->id, false);
  if (!p.top) return nullptr;
  if (origin) *origin = POINT{p.area.left, p.area.top};
  return surface_locked(*p.top);
}

BOOL plat_save_window_png(HWND hwnd, const std::string& path) {
  paint_on_sight(hwnd);
  cairo_surface_t* out;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return FALSE;
    placement p = place(w->id, true);
    if (!p.top || !surface_locked(*p.top)) return FALSE;
    int width = std::max<int>(p.area.right - p.area.left, 1), height = std::max<int>(p.area.bottom - p.area.top, 1);
    out = new_opaque_surface(width, height);
    if (!out) return FALSE;
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, p.top->surface, -p.area.left, -p.area.top);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  if (!ok) SetLastError(ERROR_CANTWRITE);
  return ok ? TRUE : FALSE;
}
