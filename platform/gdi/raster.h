#pragma once
// The pixel side of drawing. A `target` opens a context's surface for
// writing (flushing Cairo, reading a DIB section's bits) and closes it again
// (marking the surface dirty, writing the bits back). Shapes become coverage
// masks in device pixels; fills combine a paint (solid colour, hatch or
// pattern) with the destination through a ROP2, only inside the clip.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"

namespace gdi {

// Pixels covered by a shape, in device coordinates, inside `bounds`, kept
// as sorted runs per row: a shape costs what its outline costs, not what its
// bounding box holds (an arc of a huge circle crosses a window in a few
// thousand pixels, but its box covers all of it).
struct mask {
  struct run {
    int x0, x1;  // [x0, x1)
  };
  // The runs of one row: two kept in place (most rows of most shapes have
  // one or two), more on the heap.
  class row_runs {
   public:
    row_runs() = default;
    row_runs(const row_runs& o) { assign(o.begin(), o.end()); }
    row_runs& operator=(const row_runs& o) {
      if (this != &o) assign(o.begin(), o.end());
      return *this;
    }
    row_runs(row_runs&&) = default;
    row_runs& operator=(row_runs&&) = default;
    run* begin() { return data(); }
    run* end() { return data() + n_; }
    const run* begin() const { return data(); }
    const run* end() const { return data() + n_; }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    run& operator[](size_t i) { return data()[i]; }
    const run& operator[](size_t i) const { return data()[i]; }
    run& back() { return data()[n_ - 1]; }
    void clear() { n_ = 0; }
    void push_back(run r) {
      reserve(n_ + 1);
      data()[n_++] = r;
    }
    run* insert(run* at, run r) {
      const size_t i = size_t(at - data());
      reserve(n_ + 1);
      run* d = data();
      for (size_t k = n_; k > i; --k) d[k] = d[k - 1];
      d[i] = r;
      ++n_;
      return d + i;
    }
    void erase(run* first, run* last) {
      run* d = data();
      const size_t i = size_t(first - d), j = size_t(last - d);
      for (size_t k = j; k < n_; ++k) d[i + k - j] = d[k];
      n_ -= uint32_t(j - i);
    }
    void assign(const run* first, const run* last) {
      n_ = 0;
      reserve(size_t(last - first));
      for (const run* r = first; r != last; ++r) data()[n_++] = *r;
    }

   private:
    run* data() { return heap_ ? heap_.get() : in_; }
    const run* data() const { return heap_ ? heap_.get() : in_; }
    void reserve(size_t want) {
      if (want <= cap_) return;
      const uint32_t cap = uint32_t(std::max<size_t>(want, size_t(cap_) * 2));
      std::unique_ptr<run[]> grown(new run[cap]);
      std::copy(data(), data() + n_, grown.get());
      heap_ = std::move(grown);
      cap_ = cap;
    }
    run in_[2];
    uint32_t n_ = 0, cap_ = 2;
    std::unique_ptr<run[]> heap_;
  };
  RECT bounds{0, 0, 0, 0};
  mask() = default;
  explicit mask(RECT b);

  int width() const { return bounds.right - bounds.left; }
  bool inside(int x, int y) const {
    return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
  }
  bool get(int x, int y) const;
  void set(int x, int y, bool v = true);
  // Sets pixels [x0, x1) of row y.
  void span(int y, int x0, int x1);
  // Clears pixels [x0, x1) of row y.
  void clear_span(int y, int x0, int x1);
  void unite(const mask& o);
  void subtract(const mask& o);
  bool any() const;
  // The runs of row y (empty outside the bounds).
  // Inline: every scan of a mask reads its rows through here.
  const row_runs& runs(int y) const {
    if (y < bounds.top || y >= bounds.bottom) return no_runs_;
    return rows_[size_t(y - bounds.top)];
  }

 private:
  static const row_runs no_runs_;
  std::vector<row_runs> rows_;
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
