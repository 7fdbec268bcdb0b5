/*
 * Manages the surface a context draws on, converts between logical and device units, and counts
 * the objects its drawing states hold. The surface is bound at the first call of pixels() that can
 * supply one, and set_surface keeps one reference to it until it is replaced or the context dies.
 * The conversions depend on nothing but the dc_state passed in. Selecting, retaining and releasing
 * move the same per-object counter, and the destructor gives back the counts of the current state
 * and of every saved one, so each saved state must hold counts of its own.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/recording.h"

namespace gdi {

dc::dc() : object(object_kind) {}

dc::~dc() {
  release_selection(st);
  for (dc_state& s : saved) release_selection(s);
  if (bitmap)
    if (auto* b = get<gdi::bitmap>(bitmap)) {
      b->selected = 0;
      b->selected_in = 0;
    }
  if (surface) cairo_surface_destroy(surface);
}

void dc::set_surface(cairo_surface_t* s) {
  // The new surface is referenced before the old one is dropped. If both are the same and this was
  // the last reference, the reverse order would free it.
  if (s) cairo_surface_reference(s);
  if (surface) cairo_surface_destroy(surface);
  surface = s;
}

cairo_surface_t* dc::pixels() {
  if (surface) return surface;
  if (memory) {
    if (auto* b = get<gdi::bitmap>(bitmap)) set_surface(bitmap_pixels(*b));
  } else if (own_pixel) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) set_surface(s);
    // set_surface took its own reference, so the one from creation is dropped here. After a failed
    // creation this frees the error surface, and the context stays without one.
    cairo_surface_destroy(s);
  }
  return surface;
}

bool dc::mono() const {
  if (!memory) return false;
  const gdi::bitmap* b = get<gdi::bitmap>(bitmap);
  return b && b->mono();
}

dc* get_dc(HDC h) { return get<dc>(handle_id(h)); }

namespace {

// a * b / c rounded to nearest (halves away from zero), kept within 32 bits.
LONG muldiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const long double q = static_cast<long double>(a) * b / c;
  // The limits are symmetric and leave out INT32_MIN, so callers can take std::abs of the result
  // without overflow. Clamping comes before rounding to keep the conversion in range.
  return LONG(std::llround(std::clamp<long double>(q, -2147483647.0L, 2147483647.0L)));
}

}  // namespace

namespace {

// Device coordinates stay within +-2^28, so sums and differences of two of
// them never overflow; nothing that far out is ever visible.
constexpr int64_t device_range = int64_t(1) << 28;
LONG clamp_device(int64_t v) { return LONG(std::clamp(v, -device_range, device_range)); }

int64_t muldiv64(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const long double q = static_cast<long double>(a) * b / c;
  // The limit stays well below the 64-bit maximum, leaving room for the viewport origin that
  // to_device adds before its own clamp.
  return int64_t(std::llround(std::clamp<long double>(q, -4e18L, 4e18L)));
}

}  // namespace

POINT to_device(const dc_state& st, LONG x, LONG y) {
  if (st.map_mode == MM_TEXT)
    return POINT{clamp_device(int64_t(x) - st.window_org.x + st.viewport_org.x),
                 clamp_device(int64_t(y) - st.window_org.y + st.viewport_org.y)};
  // With window origin 10, viewport origin 5 and extents 100 to 200, x = 60 gives 50 * 200 / 100 +
  // 5 = 105. to_logical turns 105 back into 60, but where the mapping shrinks, rounding can lose
  // the way back.
  return POINT{clamp_device(muldiv64(int64_t(x) - st.window_org.x, st.viewport_ext.cx, st.window_ext.cx) +
                            st.viewport_org.x),
               clamp_device(muldiv64(int64_t(y) - st.window_org.y, st.viewport_ext.cy, st.window_ext.cy) +
                            st.viewport_org.y)};
}

POINT to_logical(const dc_state& st, LONG x, LONG y) {
  auto fit = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (st.map_mode == MM_TEXT)
    return POINT{fit(int64_t(x) - st.viewport_org.x + st.window_org.x),
                 fit(int64_t(y) - st.viewport_org.y + st.window_org.y)};
  return POINT{fit(int64_t(muldiv(int64_t(x) - st.viewport_org.x, st.window_ext.cx, st.viewport_ext.cx)) +
                   st.window_org.x),
               fit(int64_t(muldiv(int64_t(y) - st.viewport_org.y, st.window_ext.cy, st.viewport_ext.cy)) +
                   st.window_org.y)};
}

int width_to_device(const dc_state& st, int w) {
  if (w <= 1 && st.map_mode == MM_TEXT) return 1;
  const LONG d = std::abs(muldiv(w, st.viewport_ext.cx, st.window_ext.cx));
  // A thin line on a shrinking scale would round to 0 and vanish: width 1 at 30 / 100 gives 0 and
  // is raised to 1.
  return d < 1 ? 1 : d;
}

int width_to_logical(const dc_state& st, int w) {
  if (st.map_mode == MM_TEXT) return w;
  return std::abs(muldiv(w, st.window_ext.cx, st.viewport_ext.cx));
}

int height_to_device(const dc_state& st, int h) {
  if (st.map_mode == MM_TEXT) return h;
  // The size is scaled without signs and the sign of h put back after, so a flipped y axis can't
  // change what a negative height means.
  const LONG d = std::abs(muldiv(std::abs(h), st.viewport_ext.cy, st.window_ext.cy));
  return h < 0 ? -d : d;
}

int height_to_logical(const dc_state& st, int h) {
  if (st.map_mode == MM_TEXT) return h;
  const LONG d = std::abs(muldiv(std::abs(h), st.window_ext.cy, st.viewport_ext.cy));
  return h < 0 ? -d : d;
}

RECT rect_to_device(const dc_state& st, const RECT& rc) {
  const POINT a = to_device(st, rc.left, rc.top), b = to_device(st, rc.right, rc.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace {

uint32_t* slot_for(dc_state& st, kind k) {
  switch (k) {
    case kind::pen: return &st.pen;
    case kind::brush: return &st.brush;
    case kind::font: return &st.font;
    default: return nullptr;
  }
}

void adjust(uint32_t id, int delta) {
  if (object* o = lookup(id)) o->selected += delta;
}

}  // namespace

uint32_t select_into(dc_state& st, uint32_t id) {
  object* o = lookup(id);
  if (!o) return 0;
  uint32_t* slot = slot_for(st, o->kind);
  // Kinds without a slot, such as bitmaps, are refused here, before any count has moved.
  if (!slot) return 0;
  const uint32_t old = *slot;
  // Selecting the object already in the slot takes one off and adds one, so its count ends
  // unchanged.
  adjust(old, -1);
  *slot = id;
  o->selected += 1;
  return old;
}

void release_selection(dc_state& st) {
  adjust(st.pen, -1);
  adjust(st.brush, -1);
  adjust(st.font, -1);
}

// Copying a dc_state copies its ids but not their counts. A copy that will be released later needs
// this call first, or the counts fall too low.
void retain_selection(dc_state& st) {
  adjust(st.pen, 1);
  adjust(st.brush, 1);
  adjust(st.font, 1);
}

}  // namespace gdi
