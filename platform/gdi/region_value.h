#pragma once
// A pixman region with value semantics, for regions kept inside contexts
// (clip regions, saved states) rather than behind handles.
#include <pixman.h>

#include "platform/win32/visual_types.h"

namespace gdi {

class region_value {
 public:
  region_value() { pixman_region32_init(&r_); }
  explicit region_value(const RECT& rc);
  region_value(const region_value& o) {
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
  }
  region_value& operator=(const region_value& o) {
    if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
    return *this;
  }
  ~region_value() { pixman_region32_fini(&r_); }
  pixman_region32_t* get() { return &r_; }
  const pixman_region32_t* get() const { return &r_; }
  void intersect_rect(const RECT& rc);
  void translate(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
  bool empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }
  RECT box() const;
  // The rectangles, banded top to bottom.
  const pixman_box32_t* rects(int& count) const {
    return pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), &count);
  }

 private:
  pixman_region32_t r_;
};

// NULLREGION, SIMPLEREGION or COMPLEXREGION of a pixman region.
int region_kind(const pixman_region32_t* r);

}  // namespace gdi
