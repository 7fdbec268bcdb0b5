// MoveToEx, LineTo, Polyline, Polygon and PolyPolygon.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/recording.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/stroke.h"
#include "platform/win32/gdi_rings.h"

using namespace gdi;

namespace {

// Polygon point counts beyond this are refused rather than drawn.
constexpr int max_points = 1 << 20;

std::vector<POINT> to_device_points(const dc_state& st, const POINT* pts, int count) {
  std::vector<POINT> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[size_t(i)] = to_device(st, pts[i].x, pts[i].y);
  return out;
}

}  // namespace

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  if (old) *old = d->st.position;
  d->st.position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT pos) {
  dc* d = get_dc(h);
  if (!d || !pos) return FALSE;
  *pos = d->st.position;
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  dc* d = get_dc(h);
  if (!d) return FALSE;
  {
    target t(*d);
    if (!t.ok()) return FALSE;
    const POINT from = to_device(d->st, d->st.position.x, d->st.position.y), to = to_device(d->st, x, y);
    stroke(t, {from, to}, false);
    if (d->rec) record_line(*d, from, to);
  }
  d->st.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int count) {
  dc* d = get_dc(h);
  if (!d || !pts || count < 2 || count > max_points) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  const std::vector<POINT> dev = to_device_points(d->st, pts, count);
  stroke(t, dev, false);
  if (d->rec) record_points(*d, metafile::dl_op::polyline, dev);
  return TRUE;
}

namespace {

// The rings' interior under the fill mode, then each ring's outline over it.
BOOL fill_rings(HDC h, const POINT* pts, const std::vector<int>& counts) {
  dc* d = get_dc(h);
  if (!d || !pts) return FALSE;
  int64_t total = 0;
  for (int n : counts) {
    if (n < 2) return FALSE;
    total += n;
  }
  if (counts.empty() || total > max_points) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  const std::vector<POINT> dev = to_device_points(d->st, pts, int(total));
  mask fill(intersect(bounds_of(dev, 0), device_limit(t, 0)));
  polygon_fill(fill, dev, counts, d->st.fill_mode);
  // The outline is drawn over the interior, not combined with it, so that
  // each pixel is written once under any ROP2.
  mask line(fill.bounds);
  const pen* pn = get<pen>(d->st.pen);
  const bool thin = pn && pn->style != PS_NULL && pen_width(t) <= 1;
  if (thin) {
    pixel_runs edge(line);
    size_t at = 0;
    for (int n : counts) {
      for (size_t i = 0; i < size_t(n); ++i) {
        const POINT a = dev[at + i], b = dev[at + (i + 1) % size_t(n)];
        const int64_t major = std::max(std::llabs(int64_t(b.x) - a.x), std::llabs(int64_t(b.y) - a.y));
        // A short edge is walked whole with the plotting inlined; the mask
        // keeps only what lies within it either way.
        if (major <= (1 << 16))
          walk_line(a, b, [&](int x, int y) { edge.add(x, y); });
        else
          line_pixels_within(a, b, line.bounds, [&](int x, int y) { edge.add(x, y); });
      }
      at += size_t(n);
    }
    edge.flush();
    fill.subtract(line);
  }
  t.fill_mask(fill, t.brush_paint(d->st.brush), d->st.rop2);
  if (thin && counts.size() == 1 && dash_table(pn->style).empty()) {
    // A solid thin outline of one ring is the edge walked above: every
    // pixel of it lies within the ring's bounds, and painted from one mask
    // each is painted once, as a stroke of the ring paints it.
    stroke_mask(t, line);
  } else {
    size_t at = 0;
    for (int n : counts) {
      stroke(t, std::vector<POINT>(dev.begin() + long(at), dev.begin() + long(at + size_t(n))), true);
      at += size_t(n);
    }
  }
  if (d->rec) {
    if (counts.size() == 1)
      record_points(*d, metafile::dl_op::polygon, dev);
    else
      record_rings(*d, dev, counts);
  }
  return TRUE;
}

}  // namespace

BOOL Polygon(HDC h, const POINT* pts, int count) {
  if (count < 2 || count > max_points) return FALSE;
  return fill_rings(h, pts, {count});
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int polys) {
  if (!counts || polys <= 0 || polys > max_points) return FALSE;
  return fill_rings(h, pts, std::vector<int>(counts, counts + polys));
}
