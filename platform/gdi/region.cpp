// Region objects: creation from rectangles, ellipses and polygons, set
// operations and queries. Regions are in device pixels.
#include "platform/gdi/objects.h"
#include "platform/gdi/region_value.h"
#include "platform/gdi/shapes.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi_rings.h"

using namespace gdi;

namespace {

// Bounds both the number of polygons and their points taken together.
constexpr int max_points = 1 << 20;

region* get_region(HRGN h) { return get<region>(handle_id(h)); }

// Takes ownership of the region; an id of 0 from insert is reported as out of memory.
HRGN publish(std::unique_ptr<region> r) {
  const uint32_t id = insert(std::move(r));
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HRGN>(id);
}

// A region holding the pixels of a mask, one box per run.
HRGN from_mask(const mask& m) {
  // Runs are half open, from k.x0 up to but not including k.x1, and each box is one pixel high.
  std::vector<pixman_box32_t> boxes;
  for (int y = m.bounds.top; y < m.bounds.bottom; ++y)
    for (const mask::run& k : m.runs(y)) boxes.push_back(pixman_box32_t{k.x0, y, k.x1, y + 1});
  auto r = std::make_unique<region>();
  // The init call below overwrites the region without releasing what it held, so the old value is
  // finished first.
  pixman_region32_fini(&r->r);
  // pixman sorts the boxes and joins rows that match, so a plain 10x5 block arrives as five boxes
  // and ends as one rectangle. Without boxes the region is empty.
  pixman_region32_init_rects(&r->r, boxes.data(), int(boxes.size()));
  return publish(std::move(r));
}

// Lets callers pass corners in either order: 10, 0, 2, 5 becomes left 2, top 0, right 10, bottom
// 5.
RECT normal(int l, int t, int r, int b) { return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

// Shapes never reach beyond what a surface can hold.
constexpr RECT everything{-(1 << 15), -(1 << 15), 1 << 15, 1 << 15};

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  auto rg = std::make_unique<region>();
  const RECT rc = normal(l, t, r, b);
  // With no width or height the region stays as constructed, and a handle is still returned.
  if (rc.right > rc.left && rc.bottom > rc.top)
    pixman_region32_init_rect(&rg->r, rc.left, rc.top, unsigned(rc.right - rc.left), unsigned(rc.bottom - rc.top));
  return publish(std::move(rg));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return HRGN{};
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  const RECT box = normal(l, t, r, b);
  // The shape is computed from the full box, and only the area it is filled in is cut to the
  // limits. A huge box thus keeps its curve but does not need a mask of its own size.
  return from_mask(round_rect_fill(box, std::abs(w), std::abs(h), intersect(box, everything)));
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  const RECT box = normal(l, t, r, b);
  // An ellipse is a rounded rectangle whose corner ellipse is as large as the box: a 40x20 box
  // gets 40x20 corners.
  return from_mask(round_rect_fill(box, box.right - box.left, box.bottom - box.top, intersect(box, everything)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) return HRGN{};
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fill_mode) {
  // A single polygon is a list of one, so the parameter checks are left to CreatePolyPolygonRgn.
  return CreatePolyPolygonRgn(pts, &count, 1, fill_mode);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int fill_mode) {
  if (!pts || !counts || polys <= 0 || polys > max_points || (fill_mode != ALTERNATE && fill_mode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HRGN{};
  }
  // 64 bits wide, because the sum of many int counts can exceed an int before it is compared with
  // the limit.
  int64_t total = 0;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 0) total = max_points + 1;
    total += counts[i];
  }
  if (total > max_points) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HRGN{};
  }
  std::vector<POINT> v(pts, pts + total);
  // The mask covers only the points' bounds within the limits, which keeps its size bounded
  // however far out the points lie.
  mask m(intersect(bounds_of(v, 0), everything));
  polygon_fill(m, v, std::vector<int>(counts, counts + polys), fill_mode);
  return from_mask(m);
}

int CombineRgn(HRGN hd, HRGN h1, HRGN h2, int mode) {
  region* d = get_region(hd);
  region* a = get_region(h1);
  // RGN_COPY does not use h2, so it is not looked up; b stands in as a only to pass the check
  // below.
  region* b = mode == RGN_COPY ? a : get_region(h2);
  if (!d || !a || !b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  switch (mode) {
    case RGN_AND: pixman_region32_intersect(&d->r, &a->r, &b->r); break;
    case RGN_OR: pixman_region32_union(&d->r, &a->r, &b->r); break;
    case RGN_DIFF: pixman_region32_subtract(&d->r, &a->r, &b->r); break;
    case RGN_COPY: pixman_region32_copy(&d->r, &a->r); break;
    case RGN_XOR: {
      // The destination may also be one of the sources, so both differences are taken into
      // temporaries before d is written. For 0..10 and 5..15 they are 0..5 and 10..15, and their
      // union is the result.
      region_value ab, ba;
      pixman_region32_subtract(ab.get(), &a->r, &b->r);
      pixman_region32_subtract(ba.get(), &b->r, &a->r);
      pixman_region32_union(&d->r, ab.get(), ba.get());
      break;
    }
    default:
      // An unknown mode leaves the destination as it was.
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
  }
  return region_kind(&d->r);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  region* rg = get_region(h);
  if (!rg) return FALSE;
  const RECT rc = normal(l, t, r, b);
  // The region is replaced in place and its handle stays valid. Both branches below initialise it
  // again, which must happen after this release.
  pixman_region32_fini(&rg->r);
  if (rc.right > rc.left && rc.bottom > rc.top)
    pixman_region32_init_rect(&rg->r, rc.left, rc.top, unsigned(rc.right - rc.left), unsigned(rc.bottom - rc.top));
  else
    pixman_region32_init(&rg->r);
  return TRUE;
}

int OffsetRgn(HRGN h, int dx, int dy) {
  region* rg = get_region(h);
  if (!rg) return ERROR;
  pixman_region32_translate(&rg->r, dx, dy);
  // Moving does not change the kind, so this reports what the region already was.
  return region_kind(&rg->r);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  region* rg = get_region(h);
  return rg && pixman_region32_contains_point(&rg->r, x, y, nullptr) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  region* rg = get_region(h);
  if (!rg || !rc) return FALSE;
  const RECT n = normal(rc->left, rc->top, rc->right, rc->bottom);
  pixman_box32_t box{n.left, n.top, n.right, n.bottom};
  // A partial overlap counts as well as full containment; only PIXMAN_REGION_OUT gives FALSE.
  return pixman_region32_contains_rectangle(&rg->r, &box) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN ha, HRGN hb) {
  region* a = get_region(ha);
  region* b = get_region(hb);
  return a && b && pixman_region32_equal(&a->r, &b->r) ? TRUE : FALSE;
}

int GetRgnBox(HRGN h, LPRECT box) {
  region* rg = get_region(h);
  if (!rg || !box) return ERROR;
  // The extents of an empty region may still hold old coordinates, so the box is zeroed for one
  // instead of copying them.
  const pixman_box32_t* e = pixman_region32_extents(&rg->r);
  *box = pixman_region32_not_empty(&rg->r) ? RECT{e->x1, e->y1, e->x2, e->y2} : RECT{0, 0, 0, 0};
  return region_kind(&rg->r);
}
