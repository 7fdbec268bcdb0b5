#pragma once
// The pixel side of drawing. A `target` opens a context's surface for
// writing (flushing Cairo, reading a DIB section's bits) and closes it again
// (marking the surface dirty, writing the bits back). Shapes become coverage
// masks in device pixels; fills combine a paint (solid colour, hatch or
// pattern) with the destination through a ROP2, only inside the clip.
#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"

namespace gdi {

// Pixels covered by a shape, in device coordinates, inside `bounds`.
struct mask {
  RECT bounds{0, 0, 0, 0};
  std::vector<uint8_t> on;
  mask() = default;
  explicit mask(RECT b);
  int width() const { return bounds.right - bounds.left; }
  bool inside(int x, int y) const {
    return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
  }
  bool get(int x, int y) const {
    return inside(x, y) && on[size_t(y - bounds.top) * size_t(width()) + size_t(x - bounds.left)];
  }
  void set(int x, int y, bool v = true) {
    if (inside(x, y)) on[size_t(y - bounds.top) * size_t(width()) + size_t(x - bounds.left)] = v;
  }
  // Sets pixels [x0, x1) of row y.
  void span(int y, int x0, int x1);
  void unite(const mask& o);
  void subtract(const mask& o);
  bool any() const;
};

// What a fill writes at each pixel.
struct paint {
  enum class kind { none, solid, pattern } what = kind::none;
  uint32_t colour = 0;  // solid; hatch lines
  const brush* br = nullptr;
  uint32_t fg = 0, bg = 0;  // mono patterns: 0 bits fg (text), 1 bits bg
  bool skip_bg = false;      // hatches in TRANSPARENT mode
  int org_x = 0, org_y = 0;  // brush origin, surface pixels
  // The pixel at surface (x, y); false where nothing is drawn.
  bool at(int x, int y, uint32_t& px) const;
};

class target {
 public:
  // Opens the context's surface; check ok() before drawing.
  explicit target(dc& d);
  ~target();
  target(const target&) = delete;
  target& operator=(const target&) = delete;
  bool ok() const { return px_ != nullptr; }
  bool mono() const { return mono_; }
  dc& context() { return dc_; }
  // Pixel access in surface coordinates (no clip). Writing through row()
  // marks the surface changed; peek() only reads.
  uint32_t* row(int y) {
    wrote_ = true;
    return px_ + size_t(y) * size_t(stride_);
  }
  const uint32_t* peek(int y) const { return px_ + size_t(y) * size_t(stride_); }
  int width() const { return w_; }
  int height() const { return h_; }
  // The clip in surface pixels.
  const region_value& clip() const { return clip_; }
  bool visible(int sx, int sy) const;

  // Fills in device coordinates.
  void fill_mask(const mask& m, const paint& p, int rop2);
  void fill_rect(const RECT& device, const paint& p, int rop2);
  void fill_region(const region_value& device, const paint& p, int rop2);
  void put(int sx, int sy, uint32_t px, int rop2);

  // Paints of the context's state.
  paint solid(COLORREF c) const;
  paint brush_paint(uint32_t brush_id) const;
  paint pen_paint() const;
  paint bk_paint() const;

 private:
  dc& dc_;
  bitmap* dib_ = nullptr;
  uint32_t* px_ = nullptr;
  int stride_ = 0, w_ = 0, h_ = 0;
  bool mono_ = false;
  bool wrote_ = false;
  region_value clip_;
};

}  // namespace gdi
