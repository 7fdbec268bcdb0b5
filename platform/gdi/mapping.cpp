// Mapping modes: window and viewport origins and extents.
#include <cstdlib>

#include "platform/gdi/dc.h"

using namespace gdi;

namespace {

// The two modes in which set_extent accepts new extents; in the others SetMapMode alone decides
// them.
bool scalable(const dc_state& st) { return st.map_mode == MM_ISOTROPIC || st.map_mode == MM_ANISOTROPIC; }

// Isotropic mode keeps one unit the same size on both axes: the viewport
// extent of the axis with the larger scale shrinks to the other's scale.
void isotropic_adjust(dc_state& st) {
  if (st.map_mode != MM_ISOTROPIC) return;
  SIZE& v = st.viewport_ext;
  const SIZE& w = st.window_ext;
  // Past this point both window extents serve as divisors, and a zero viewport extent has no scale
  // to match.
  if (!w.cx || !w.cy || !v.cx || !v.cy) return;
  // Cross-multiplying compares |v.cx| / |w.cx| with |v.cy| / |w.cy| without dividing, so no
  // precision is lost; 64 bits hold the product of two 32-bit magnitudes.
  const int64_t ax = std::llabs(int64_t(v.cx)) * std::llabs(int64_t(w.cy));  // |xs| * |wx wy|
  const int64_t ay = std::llabs(int64_t(v.cy)) * std::llabs(int64_t(w.cx));  // |ys| * |wx wy|
  if (ax > ay) {
    // Adding half the divisor rounds to nearest. Window 100 x 200 and viewport 300 x 300 give ax =
    // 60000 and ay = 30000, so the new width is (100 * 300 + 100) / 200 = 150.
    const int64_t n = (std::llabs(int64_t(w.cx)) * std::llabs(int64_t(v.cy)) + std::llabs(int64_t(w.cy)) / 2) /
                      std::llabs(int64_t(w.cy));
    // Only the magnitude changes; the sign holds the direction of the axis and has to survive.
    v.cx = LONG(v.cx < 0 ? -n : n);
  } else if (ay > ax) {
    const int64_t n = (std::llabs(int64_t(w.cy)) * std::llabs(int64_t(v.cx)) + std::llabs(int64_t(w.cx)) / 2) /
                      std::llabs(int64_t(w.cx));
    v.cy = LONG(v.cy < 0 ? -n : n);
  }
}

}  // namespace

int SetMapMode(HDC h, int mode) {
  dc* d = get_dc(h);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  dc_state& st = d->st;
  const int old = st.map_mode;
  // Stored before the switch because isotropic_adjust returns at once unless the state already
  // says MM_ISOTROPIC.
  st.map_mode = mode;
  // Units per inch of the metric modes, at 96 pixels per inch; y points up.
  int per_inch = 0;
  switch (mode) {
    case MM_TEXT:
      st.window_ext = SIZE{1, 1};
      st.viewport_ext = SIZE{1, 1};
      break;
    case MM_LOMETRIC: per_inch = 254; break;
    case MM_HIMETRIC: per_inch = 2540; break;
    case MM_LOENGLISH: per_inch = 100; break;
    case MM_HIENGLISH: per_inch = 1000; break;
    case MM_TWIPS: per_inch = 1440; break;
    case MM_ISOTROPIC:
      // Starts as the current scale, made isotropic.
      if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC && old != MM_TEXT) break;
      if (old == MM_TEXT) {
        st.window_ext = SIZE{1, 1};
        st.viewport_ext = SIZE{1, 1};
      }
      isotropic_adjust(st);
      break;
    case MM_ANISOTROPIC:
      break;
  }
  if (per_inch) {
    // The ratio of the two extents is the scale: 720 units in MM_TWIPS come to 720 * 96 / 1440 =
    // 48 pixels.
    st.window_ext = SIZE{per_inch, per_inch};
    st.viewport_ext = SIZE{96, -96};
  }
  return old;
}

int GetMapMode(HDC h) {
  dc* d = get_dc(h);
  return d ? d->st.map_mode : 0;
}

namespace {

// Shared by the set and offset calls of both origins: `field` picks the origin, and `offset` adds
// x and y to it instead of replacing it. `old` may be null.
BOOL set_point(HDC h, POINT dc_state::*field, int x, int y, LPPOINT old, bool offset) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  POINT& p = d->st.*field;
  if (old) *old = p;
  p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}

BOOL get_point(HDC h, POINT dc_state::*field, LPPOINT out) {
  dc* d = get_dc(h);
  if (!d || !out) return FALSE;
  *out = d->st.*field;
  return TRUE;
}

BOOL set_extent(HDC h, SIZE dc_state::*field, int x, int y, SIZE* old) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  SIZE& s = d->st.*field;
  if (old) *old = s;
  // Tested before the zero check, so a zero extent in a fixed mode still succeeds and changes
  // nothing. `old` has been filled by then in either case.
  if (!scalable(d->st)) return TRUE;  // fixed in the other modes
  if (x == 0 || y == 0) return FALSE;
  s = SIZE{x, y};
  // The viewport is refitted after a change to either extent, and the size asked for is not
  // remembered, so order matters. From 1 x 1 extents, window 300 x 200 and then viewport 300 x 200
  // keeps 300 x 200; the viewport first is cut to 200 x 200, and the window then cuts it to 200 x
  // 133.
  isotropic_adjust(d->st);
  return TRUE;
}

BOOL get_extent(HDC h, SIZE dc_state::*field, SIZE* out) {
  dc* d = get_dc(h);
  if (!d || !out) return FALSE;
  *out = d->st.*field;
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, &dc_state::window_org, x, y, old, false); }
BOOL GetWindowOrgEx(HDC h, LPPOINT org) { return get_point(h, &dc_state::window_org, org); }
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old) {
  return set_point(h, &dc_state::window_org, dx, dy, old, true);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  return set_point(h, &dc_state::viewport_org, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC h, LPPOINT org) { return get_point(h, &dc_state::viewport_org, org); }
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
  return set_point(h, &dc_state::viewport_org, dx, dy, old, true);
}
BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) { return set_extent(h, &dc_state::window_ext, x, y, old); }
BOOL GetWindowExtEx(HDC h, SIZE* ext) { return get_extent(h, &dc_state::window_ext, ext); }
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) { return set_extent(h, &dc_state::viewport_ext, x, y, old); }
BOOL GetViewportExtEx(HDC h, SIZE* ext) { return get_extent(h, &dc_state::viewport_ext, ext); }

BOOL LPtoDP(HDC h, LPPOINT pts, int count) {
  dc* d = get_dc(h);
  // A null array is accepted only with a count of 0, which succeeds and converts nothing.
  if (!d || (!pts && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = to_device(d->st, pts[i].x, pts[i].y);
  return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT pts, int count) {
  dc* d = get_dc(h);
  if (!d || (!pts && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = to_logical(d->st, pts[i].x, pts[i].y);
  return TRUE;
}
