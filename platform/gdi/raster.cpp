/*
 * Stores shapes as runs of pixels per row and writes paints through them onto a context's surface.
 * A target computes the clip in surface pixels once, when it is built; each fill adds the
 * context's origin to its device coordinates, cuts the shape to that clip and writes the rows
 * left. Plain solid copies fill whole spans, while other paints are asked for each pixel and go
 * through put(). The destructor publishes the result, so a target must end before others read the
 * surface or the DIB bits, and its context must outlive it.
 */
#include "platform/gdi/raster.h"

#include <algorithm>

#include "platform/gdi/dib.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/rop.h"

namespace gdi {

// Reversed bounds collapse to an empty mask, so the row count below cannot be negative.
mask::mask(RECT b) : bounds(b) {
  if (bounds.right < bounds.left) bounds.right = bounds.left;
  if (bounds.bottom < bounds.top) bounds.bottom = bounds.top;
  rows_ = std::vector<row_runs>(size_t(bounds.bottom - bounds.top));
}

const mask::row_runs mask::no_runs_{};

bool mask::get(int x, int y) const {
  const row_runs& r = runs(y);
  // The first run ending after x.
  auto it = std::upper_bound(r.begin(), r.end(), x, [](int v, const run& k) { return v < k.x1; });
  // With runs [2, 5) and [8, 10), x = 5 finds the second run, which starts at 8, so the pixel is
  // not covered.
  return it != r.end() && it->x0 <= x;
}

void mask::set(int x, int y, bool v) {
  if (v) span(y, x, x + 1);
  else clear_span(y, x, x + 1);
}

// Keeps each row sorted, with a gap of at least one pixel between runs; get() and clear_span()
// search by run ends and rely on this. Parts outside the bounds are dropped.
void mask::span(int y, int x0, int x1) {
  if (y < bounds.top || y >= bounds.bottom) return;
  x0 = std::max<int>(x0, bounds.left);
  x1 = std::min<int>(x1, bounds.right);
  if (x0 >= x1) return;
  row_runs& r = rows_[size_t(y - bounds.top)];
  // Lines add their pixels in order: extend or append at the end first.
  if (r.empty() || x0 > r.back().x1) {
    r.push_back(run{x0, x1});
    return;
  }
  // The new span starts inside or right at the end of the last run, so no earlier run can be
  // touched and only the end may grow.
  if (x0 >= r.back().x0) {
    r.back().x1 = std::max(r.back().x1, x1);
    return;
  }
  // The first run that touches or follows [x0, x1), and the first after it.
  auto first = std::lower_bound(r.begin(), r.end(), x0, [](const run& k, int v) { return k.x1 < v; });
  auto last = first;
  while (last != r.end() && last->x0 <= x1) ++last;
  if (first == last) {
    r.insert(first, run{x0, x1});
    return;
  }
  // All runs from `first` up to `last` become one. Adding [3, 5) to [0, 3), [5, 8), [10, 12) gives
  // [0, 8), [10, 12). The new end is taken from the last merged run before it is erased.
  first->x0 = std::min(first->x0, x0);
  first->x1 = std::max((last - 1)->x1, x1);
  r.erase(first + 1, last);
}

// The columns need no cut to the bounds, since stored runs already lie inside them.
void mask::clear_span(int y, int x0, int x1) {
  if (y < bounds.top || y >= bounds.bottom || x0 >= x1) return;
  row_runs& r = rows_[size_t(y - bounds.top)];
  auto first = std::upper_bound(r.begin(), r.end(), x0, [](int v, const run& k) { return v < k.x1; });
  if (first == r.end() || first->x0 >= x1) return;
  if (first->x0 < x0 && first->x1 > x1) {
    // A hole in the middle of one run.
    const run right{x1, first->x1};
    // `right` was copied first because this line overwrites the old end. Clearing [3, 6) from [0,
    // 10) leaves [0, 3) and [6, 10).
    first->x1 = x0;
    // The insert may move the runs to the heap, so `first` must not be used after it.
    r.insert(first + 1, right);
    return;
  }
  if (first->x0 < x0) {
    first->x1 = x0;
    ++first;
  }
  auto last = first;
  while (last != r.end() && last->x1 <= x1) ++last;
  // Runs wholly inside the cleared span are erased below; one that only starts in it keeps its
  // tail from x1 on.
  if (last != r.end() && last->x0 < x1) last->x0 = x1;
  r.erase(first, last);
}

void mask::unite(const mask& o) {
  // Only rows common to both masks count: the bounds of this one do not grow.
  const int y0 = std::max(bounds.top, o.bounds.top), y1 = std::min(bounds.bottom, o.bounds.bottom);
  for (int y = y0; y < y1; ++y)
    for (const run& k : o.runs(y)) span(y, k.x0, k.x1);
}

void mask::subtract(const mask& o) {
  const int y0 = std::max(bounds.top, o.bounds.top), y1 = std::min(bounds.bottom, o.bounds.bottom);
  for (int y = y0; y < y1; ++y) {
    if (rows_[size_t(y - bounds.top)].empty()) continue;
    for (const run& k : o.runs(y)) clear_span(y, k.x0, k.x1);
  }
}

bool mask::any() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const row_runs& r) { return !r.empty(); });
}

bool paint::at(int x, int y, uint32_t& px) const {
  switch (what) {
    case kind::none:
      return false;
    case kind::solid:
      px = colour;
      return true;
    case kind::pattern: {
      const int pw = br->pattern_width, ph = br->pattern_height;
      int u = (x - org_x) % pw, v = (y - org_y) % ph;
      // The remainder takes the sign of the dividend: 3 pixels left of the origin with a width of
      // 8 gives -3, which becomes column 5.
      if (u < 0) u += pw;
      if (v < 0) v += ph;
      const uint32_t bit = br->pattern[size_t(v) * size_t(pw) + size_t(u)];
      if (br->style == BS_HATCHED) {
        if (bit) {
          px = colour;
          return true;
        }
        px = bg;
        // False leaves the destination as it was between the hatch lines; `px` is then ignored.
        return !skip_bg;
      }
      if (br->pattern_mono) {
        px = bit ? bg : fg;
        return true;
      }
      px = 0xFF000000 | bit;
      return true;
    }
  }
  return false;
}

target::target(dc& d) : dc_(d) {
  cairo_surface_t* s = d.pixels();
  // Returning here leaves px_ null, which ok() reports and the fills test.
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return;
  if (d.memory) {
    dib_ = get<bitmap>(d.bitmap);
    // The bits must be read into the surface before its pixels are used. For other bitmaps dib_
    // goes back to null, so the destructor writes no bits.
    if (dib_ && dib_->dib_section) dib_to_surface(*dib_);
    else dib_ = nullptr;
  }
  cairo_surface_flush(s);
  px_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  if (!px_) return;
  // Cairo gives the stride in bytes; rows are stepped in 32-bit pixels here.
  stride_ = cairo_image_surface_get_stride(s) / 4;
  w_ = cairo_image_surface_get_width(s);
  h_ = cairo_image_surface_get_height(s);
  mono_ = d.mono();
  RECT area = d.surface_clip;
  // Cutting to the surface matters for memory safety of the fills: they write through row(), which
  // checks nothing.
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, w_);
  area.bottom = std::min<LONG>(area.bottom, h_);
  clip_ = region_value(area);
  if (d.surface_region) pixman_region32_intersect(clip_.get(), clip_.get(), const_cast<pixman_region32_t*>(d.surface_region->get()));
  if (d.st.clip) {
    // The context's own clip is in device coordinates, so a copy is moved by the origin and the
    // stored one stays unchanged.
    region_value c = *d.st.clip;
    c.translate(d.origin.x, d.origin.y);
    pixman_region32_intersect(clip_.get(), clip_.get(), c.get());
  }
}

target::~target() {
  // wrote_ is set by row(), so a target that only peeked neither dirties the surface nor rewrites
  // the DIB bits.
  if (!px_ || !wrote_) return;
  cairo_surface_mark_dirty(dc_.surface);
  if (dib_) surface_to_dib(*dib_);
}

bool target::visible(int sx, int sy) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(clip_.get()), sx, sy, nullptr);
}

namespace {

// Solid paint copied as it is: whole spans are written at once.
bool plain_copy(const paint& p, int rop2, bool mono, uint32_t& px) {
  if (p.what != paint::kind::solid || rop2 != R2_COPYPEN) return false;
  // Must give the same pixel as put() with R2_COPYPEN, as the fills choose between the two.
  px = (mono ? mono_pixel(p.colour) : p.colour) | 0xFF000000;
  return true;
}

}  // namespace

// Does no clipping: the caller must pass a point inside the clip.
void target::put(int sx, int sy, uint32_t px, int rop2) {
  uint32_t& d = row(sy)[sx];
  if (mono_) px = mono_pixel(px);
  d = rop2 == R2_COPYPEN ? (px | 0xFF000000) : apply_rop2(rop2, px, d);
}

void target::fill_mask(const mask& m, const paint& p, int rop2) {
  if (!ok() || p.what == paint::kind::none) return;
  int n = 0;
  const pixman_box32_t* boxes = clip_.rects(n);
  const int ox = dc_.origin.x, oy = dc_.origin.y;
  uint32_t px_copy = 0;
  const bool copy = plain_copy(p, rop2, mono_, px_copy);
  for (int i = 0; i < n; ++i) {
    // With origin (10, 20), the run [5, 8) on mask row 2 lands on surface row 22, pixels 15 to 17.
    // Clip boxes do not overlap, so an inverting ROP2 hits each pixel once.
    const int y0 = std::max<int>(boxes[i].y1, m.bounds.top + oy), y1 = std::min<int>(boxes[i].y2, m.bounds.bottom + oy);
    if (y0 >= y1 || boxes[i].x2 <= m.bounds.left + ox || boxes[i].x1 >= m.bounds.right + ox) continue;
    for (int y = y0; y < y1; ++y)
      for (const mask::run& k : m.runs(y - oy)) {
        const int x0 = std::max<int>(boxes[i].x1, k.x0 + ox), x1 = std::min<int>(boxes[i].x2, k.x1 + ox);
        if (x0 >= x1) continue;
        if (copy) {
          std::fill(row(y) + x0, row(y) + x1, px_copy);
          continue;
        }
        for (int x = x0; x < x1; ++x) {
          uint32_t px;
          if (p.at(x, y, px)) put(x, y, px, rop2);
        }
      }
  }
}

void target::fill_rect(const RECT& r, const paint& p, int rop2) {
  if (!ok() || p.what == paint::kind::none) return;
  region_value area(RECT{r.left + dc_.origin.x, r.top + dc_.origin.y, r.right + dc_.origin.x, r.bottom + dc_.origin.y});
  pixman_region32_intersect(area.get(), area.get(), clip_.get());
  int n = 0;
  const pixman_box32_t* boxes = area.rects(n);
  uint32_t px_copy = 0;
  const bool copy = plain_copy(p, rop2, mono_, px_copy);
  for (int i = 0; i < n; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      if (copy) {
        std::fill(row(y) + boxes[i].x1, row(y) + boxes[i].x2, px_copy);
        continue;
      }
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) {
        uint32_t px;
        if (p.at(x, y, px)) put(x, y, px, rop2);
      }
    }
}

void target::fill_region(const region_value& device, const paint& p, int rop2) {
  if (!ok() || p.what == paint::kind::none) return;
  // A copy, because moving and clipping would change the caller's region.
  region_value area = device;
  area.translate(dc_.origin.x, dc_.origin.y);
  pixman_region32_intersect(area.get(), area.get(), clip_.get());
  int n = 0;
  const pixman_box32_t* boxes = area.rects(n);
  uint32_t px_copy = 0;
  const bool copy = plain_copy(p, rop2, mono_, px_copy);
  for (int i = 0; i < n; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      if (copy) {
        std::fill(row(y) + boxes[i].x1, row(y) + boxes[i].x2, px_copy);
        continue;
      }
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) {
        uint32_t px;
        if (p.at(x, y, px)) put(x, y, px, rop2);
      }
    }
}

paint target::solid(COLORREF c) const {
  paint p;
  p.what = paint::kind::solid;
  p.colour = to_pixel(c);
  return p;
}

paint target::brush_paint(uint32_t brush_id) const {
  paint p;
  const brush* b = get<brush>(brush_id);
  // The empty paint has kind none, which makes the fills return at once.
  if (!b || b->style == BS_NULL) return p;
  if (b->style == BS_SOLID) return solid(b->colour);
  p.what = paint::kind::pattern;
  // The paint points at the brush without owning it, so the brush must live as long as the paint
  // is used.
  p.br = b;
  p.colour = to_pixel(b->colour);
  p.fg = to_pixel(dc_.st.text);
  p.bg = to_pixel(dc_.st.bk);
  p.skip_bg = dc_.st.bk_mode == TRANSPARENT;
  // at() receives surface coordinates, so the context's origin is added to the brush origin.
  p.org_x = dc_.st.brush_org.x + dc_.origin.x;
  p.org_y = dc_.st.brush_org.y + dc_.origin.y;
  return p;
}

paint target::pen_paint() const {
  const pen* pn = get<pen>(dc_.st.pen);
  if (!pn || pn->style == PS_NULL) return paint{};
  return solid(pn->colour);
}

paint target::bk_paint() const { return solid(dc_.st.bk); }

}  // namespace gdi
