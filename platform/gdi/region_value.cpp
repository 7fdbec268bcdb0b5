/*
 * Builds, clips and measures pixman regions for region_value, turning rectangles without area into
 * empty regions, and classifies a region by its rectangle count.
 */
#include "platform/gdi/region_value.h"

#include "platform/win32/gdi.h"

namespace gdi {

region_value::region_value(const RECT& rc) {
  if (rc.right > rc.left && rc.bottom > rc.top)
    pixman_region32_init_rect(&r_, rc.left, rc.top, unsigned(rc.right - rc.left), unsigned(rc.bottom - rc.top));
  else
    pixman_region32_init(&r_);
}

void region_value::intersect_rect(const RECT& rc) {
  // Needed before the unsigned casts below: a width of -1 would turn into 4294967295.
  if (rc.right <= rc.left || rc.bottom <= rc.top) {
    pixman_region32_clear(&r_);
    return;
  }
  pixman_region32_intersect_rect(&r_, &r_, rc.left, rc.top, unsigned(rc.right - rc.left),
                                 unsigned(rc.bottom - rc.top));
}

RECT region_value::box() const {
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
  if (empty()) return RECT{0, 0, 0, 0};
  return RECT{b->x1, b->y1, b->x2, b->y2};
}

int region_kind(const pixman_region32_t* r) {
  // Counts the banded rectangles, so an L shape, which needs two, is already COMPLEXREGION.
  const int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(r));
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace gdi
