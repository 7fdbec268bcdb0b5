// The clip region of a context (device coordinates), and drawing with
// regions: FillRgn, FrameRgn, InvertRgn and PaintRgn.
#include <algorithm>

#include "platform/gdi/raster.h"
#include "platform/gdi/recording.h"
#include "platform/gdi/sys_brush.h"
#include "platform/win32/error.h"

using namespace gdi;

namespace {

// Stands for "no clip" where a clip must be combined with something.
constexpr RECT everything{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

region* get_region(HRGN h) { return get<region>(handle_id(h)); }

// What drawing can reach: the context's surface area (device coordinates)
// less what other windows cover, cut by its clip region.
region_value visible(const dc& d) {
  // surface_clip and surface_region are in surface pixels, while the result is in device
  // coordinates, so the origin is taken off both. With origin (10, 20), surface pixel (15, 25)
  // becomes device point (5, 5).
  const RECT& sc = d.surface_clip;
  region_value v(RECT{sc.left - d.origin.x, sc.top - d.origin.y, sc.right - d.origin.x, sc.bottom - d.origin.y});
  if (d.surface_region) {
    // translate moves a region in place, so a copy is shifted. Shifting the context's own region
    // would make it drift by the origin at every call.
    region_value covered = *d.surface_region;
    covered.translate(-d.origin.x, -d.origin.y);
    pixman_region32_intersect(v.get(), v.get(), covered.get());
  }
  // The clip is already in device coordinates and goes in unshifted. Without one, the surface
  // limits alone decide.
  if (d.st.clip) pixman_region32_intersect(v.get(), v.get(), const_cast<pixman_region32_t*>(d.st.clip->get()));
  return v;
}

int visible_kind(const dc& d) {
  region_value v = visible(d);
  return region_kind(v.get());
}

// Stores the new clip but returns the kind of the visible region, not of the clip: a clip lying
// wholly outside the surface is kept, yet reported as empty. An unknown mode returns ERROR before
// the assignment, so the old clip survives.
int combine_clip(dc& d, const region_value& r, int mode) {
  if (mode == RGN_COPY) {
    d.st.clip = r;
    return visible_kind(d);
  }
  // With no clip set, combining starts from the huge square. RGN_DIFF then leaves that square with
  // a hole in it, and from here on the context does have a clip. The bounds match the range to
  // which to_device clamps.
  region_value cur = d.st.clip ? *d.st.clip : region_value(everything);
  region_value out;
  switch (mode) {
    case RGN_AND: pixman_region32_intersect(out.get(), cur.get(), const_cast<pixman_region32_t*>(r.get())); break;
    case RGN_OR: pixman_region32_union(out.get(), cur.get(), const_cast<pixman_region32_t*>(r.get())); break;
    case RGN_DIFF: pixman_region32_subtract(out.get(), cur.get(), const_cast<pixman_region32_t*>(r.get())); break;
    // The exclusive or is built from the two one-sided differences. For spans 0 to 10 and 5 to 15,
    // a is 0 to 5, b is 10 to 15, and out holds both without the shared middle.
    case RGN_XOR: {
      region_value a, b;
      pixman_region32_subtract(a.get(), cur.get(), const_cast<pixman_region32_t*>(r.get()));
      pixman_region32_subtract(b.get(), const_cast<pixman_region32_t*>(r.get()), cur.get());
      pixman_region32_union(out.get(), a.get(), b.get());
      break;
    }
    default:
      return ERROR;
  }
  d.st.clip = out;
  return visible_kind(d);
}

region_value copy_of(const region& r) {
  region_value v;
  pixman_region32_copy(v.get(), const_cast<pixman_region32_t*>(&r.r));
  return v;
}

}  // namespace

int ExtSelectClipRgn(HDC h, HRGN hr, int mode) {
  dc* d = get_dc(h);
  if (!d) return ERROR;
  // A null region means "remove the clip", which makes sense for RGN_COPY alone. The optional
  // becomes empty rather than holding an empty region, which would hide everything.
  if (!hr) {
    if (mode != RGN_COPY) return ERROR;
    d->st.clip.reset();
    return visible_kind(*d);
  }
  region* r = get_region(hr);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // The clip gets its own copy, so later changes to the region behind the handle don't reach the
  // context.
  return combine_clip(*d, copy_of(*r), mode);
}

int SelectClipRgn(HDC h, HRGN hr) { return ExtSelectClipRgn(h, hr, RGN_COPY); }

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  dc* d = get_dc(h);
  if (!d) return ERROR;
  // The rectangle is mapped with the transform in force now. Changing the mapping later does not
  // move the stored clip.
  return combine_clip(*d, region_value(rect_to_device(d->st, RECT{l, t, r, b})), RGN_AND);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  dc* d = get_dc(h);
  if (!d) return ERROR;
  return combine_clip(*d, region_value(rect_to_device(d->st, RECT{l, t, r, b})), RGN_DIFF);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  dc* d = get_dc(h);
  if (!d) return ERROR;
  if (d->st.clip) {
    // The offset is a distance, so it is taken as the difference of two mapped points and the
    // origins cancel out. In MM_TEXT with a viewport origin of 50, dx = 5 gives 55 - 50 = 5.
    const POINT a = to_device(d->st, 0, 0), b = to_device(d->st, dx, dy);
    d->st.clip->translate(b.x - a.x, b.y - a.y);
  }
  return visible_kind(*d);
}

int GetClipBox(HDC h, LPRECT box) {
  dc* d = get_dc(h);
  if (!d || !box) return ERROR;
  const region_value v = visible(*d);
  const RECT r = v.box();
  // An axis that runs backwards swaps the corners on the way to logical units, so the box is put
  // in order again afterwards.
  const POINT a = to_logical(d->st, r.left, r.top), b = to_logical(d->st, r.right, r.bottom);
  *box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return region_kind(v.get());
}

int GetClipRgn(HDC h, HRGN hr) {
  dc* d = get_dc(h);
  region* r = get_region(hr);
  if (!d || !r) return -1;
  // Returning 0 for "no clip" leaves the caller's region as it was; its old contents must not be
  // taken for a clip.
  if (!d->st.clip) return 0;
  pixman_region32_copy(&r->r, d->st.clip->get());
  return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  const POINT p = to_device(d->st, x, y);
  region_value v = visible(*d);
  return pixman_region32_contains_point(v.get(), p.x, p.y, nullptr) ? TRUE : FALSE;
}

BOOL FillRgn(HDC h, HRGN hr, HBRUSH hb) {
  dc* d = get_dc(h);
  region* r = get_region(hr);
  const uint32_t b = brush_id_of(hb);
  if (!d || !r || !get<brush>(b)) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  // The region is used as it stands, without to_device: its coordinates count as device units
  // whatever the mapping mode. Recording follows the drawing, so a context without a usable target
  // records nothing.
  t.fill_region(copy_of(*r), t.brush_paint(b), R2_COPYPEN);
  if (d->rec) record_region(*d, copy_of(*r), b);
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN hr) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  // The selected brush is turned back into a handle, so FillRgn makes the same checks and
  // recording as for a brush passed in.
  return FillRgn(h, hr, make_handle<HBRUSH>(d->st.brush));
}

BOOL InvertRgn(HDC h, HRGN hr) {
  dc* d = get_dc(h);
  region* r = get_region(hr);
  if (!d || !r) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  // R2_NOT inverts what is already there and ignores the paint's colour, so the 0 here has no
  // effect on the pixels.
  t.fill_region(copy_of(*r), t.solid(0), R2_NOT);
  if (d->rec) record_region(*d, copy_of(*r), 0);
  return TRUE;
}

BOOL FrameRgn(HDC h, HRGN hr, HBRUSH hb, int w, int ht) {
  dc* d = get_dc(h);
  region* r = get_region(hr);
  const uint32_t b = brush_id_of(hb);
  if (!d || !r || !get<brush>(b) || w < 0 || ht < 0) return FALSE;
  // The frame is what erosion by (w, ht) takes away from the region.
  region_value inner = copy_of(*r);
  // A pixel stays in inner if the pixels w to either side and ht above and below it are in the
  // region too. For a span 0 to 10 and w = 2, the copies 2 to 12 and -2 to 8 leave 2 to 8, a frame
  // two pixels wide at each end. With w = 6 the copies don't meet, inner is empty and the whole
  // region is painted.
  for (const auto& [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, ht}, std::pair{0, -ht}}) {
    region_value moved = copy_of(*r);
    moved.translate(dx, dy);
    pixman_region32_intersect(inner.get(), inner.get(), moved.get());
  }
  region_value frame = copy_of(*r);
  pixman_region32_subtract(frame.get(), frame.get(), inner.get());
  target t(*d);
  if (!t.ok()) return FALSE;
  t.fill_region(frame, t.brush_paint(b), R2_COPYPEN);
  if (d->rec) record_region(*d, frame, b);
  return TRUE;
}
