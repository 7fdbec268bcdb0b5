#include "platform/gdi/shapes.h"

#include <algorithm>
#include <cmath>

namespace gdi {

void line_pixels(POINT a, POINT b, const std::function<void(int, int)>& plot) { walk_line(a, b, plot); }

void line_pixels_within(POINT a, POINT b, const RECT& limit, const std::function<void(int, int)>& plot,
                        int64_t* before, int64_t* after) {
  constexpr int64_t long_line = 1 << 16;
  if (before) *before = 0;
  if (after) *after = 0;
  const int64_t major = std::max(std::llabs(int64_t(b.x) - a.x), std::llabs(int64_t(b.y) - a.y));
  if (major <= long_line) {
    line_pixels(a, b, plot);
    return;
  }
  double t0 = 0, t1 = 1;
  const double ax = a.x, ay = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  auto cut = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  const double m = 2;
  if (!(cut(-dx, ax - (limit.left - m)) && cut(dx, (limit.right + m) - ax) && cut(-dy, ay - (limit.top - m)) &&
        cut(dy, (limit.bottom + m) - ay))) {
    if (before) *before = major;
    return;
  }
  const int64_t first = std::llround(t0 * double(major)), last = std::llround(t1 * double(major));
  if (before) *before = first;
  if (after) *after = major - last;
  line_pixels(POINT{LONG(std::lround(ax + t0 * dx)), LONG(std::lround(ay + t0 * dy))},
              POINT{LONG(std::lround(ax + t1 * dx)), LONG(std::lround(ay + t1 * dy))}, plot);
}

RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT bounds_of(const std::vector<POINT>& pts, int grow) {
  if (pts.empty()) return RECT{0, 0, 0, 0};
  RECT r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const POINT& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return RECT{r.left - grow, r.top - grow, r.right + 1 + grow, r.bottom + 1 + grow};
}

mask round_rect_fill(const RECT& box, int ew, int eh, const RECT& limit) {
  mask m(intersect(box, limit));
  const double w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return m;
  const double rx = std::clamp<double>(ew, 0, w) / 2, ry = std::clamp<double>(eh, 0, h) / 2;
  for (int y = m.bounds.top; y < m.bounds.bottom; ++y) {
    const double yc = y + 0.5;
    double left = box.left, right = box.right;
    double dy = 0;
    if (ry > 0 && yc < box.top + ry) dy = yc - (box.top + ry);
    else if (ry > 0 && yc > box.bottom - ry) dy = yc - (box.bottom - ry);
    if (dy != 0) {
      const double t = 1 - (dy / ry) * (dy / ry);
      if (t < 0) continue;
      const double dx = rx * std::sqrt(t);
      left = box.left + rx - dx;
      right = box.right - rx + dx;
    }
    // Pixels whose centres lie in [left, right].
    const int x0 = int(std::ceil(left - 0.5)), x1 = int(std::floor(right - 0.5)) + 1;
    m.span(y, x0, x1);
  }
  return m;
}

namespace {

// Runs of `a` that `b` covers too, into `out`.
void intersect_runs(const mask::row_runs& a, const mask::row_runs& b, mask::row_runs& out) {
  out.clear();
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int x0 = std::max(a[i].x0, b[j].x0), x1 = std::min(a[i].x1, b[j].x1);
    if (x0 < x1) out.push_back(mask::run{x0, x1});
    if (a[i].x1 < b[j].x1) ++i;
    else ++j;
  }
}

}  // namespace

mask boundary(const mask& m) {
  // A pixel is inside when its row neighbours (the run without its ends)
  // and the pixels above and below are all set; the rest is the boundary.
  mask out(m.bounds);
  mask::row_runs eroded, partial, inner;
  for (int y = m.bounds.top; y < m.bounds.bottom; ++y) {
    const mask::row_runs& here = m.runs(y);
    if (here.empty()) continue;
    const mask::row_runs& above = m.runs(y - 1);
    const mask::row_runs& below = m.runs(y + 1);
    if (here.size() == 1 && above.size() <= 1 && below.size() <= 1) {
      // One run between rows of at most one (every row of an ellipse or a
      // rounded box): the inner part is one interval, worked out directly.
      const mask::run k = here[0];
      int i0 = k.x0 + 1, i1 = k.x1 - 1;
      if (k.x1 - k.x0 > 2 && !above.empty() && !below.empty()) {
        i0 = std::max({i0, above[0].x0, below[0].x0});
        i1 = std::min({i1, above[0].x1, below[0].x1});
      } else {
        i1 = i0;
      }
      if (i0 >= i1) {
        out.span(y, k.x0, k.x1);
      } else {
        out.span(y, k.x0, i0);
        out.span(y, i1, k.x1);
      }
      continue;
    }
    eroded.clear();
    for (const mask::run& k : here)
      if (k.x1 - k.x0 > 2) eroded.push_back(mask::run{k.x0 + 1, k.x1 - 1});
    intersect_runs(eroded, m.runs(y - 1), partial);
    intersect_runs(partial, m.runs(y + 1), inner);
    // Each run less the inner runs inside it, left to right.
    size_t j = 0;
    for (const mask::run& k : here) {
      int x = k.x0;
      for (; j < inner.size() && inner[j].x0 < k.x1; ++j) {
        if (inner[j].x0 > x) out.span(y, x, inner[j].x0);
        x = inner[j].x1;
      }
      if (x < k.x1) out.span(y, x, k.x1);
    }
  }
  return out;
}

mask round_rect_outline(const RECT& box, int ew, int eh, int w, const RECT& limit) {
  // The boundary is taken on the unclipped shape near the limit, so that
  // the clip edge itself never looks like an outline.
  const RECT grown{limit.left - 1, limit.top - 1, limit.right + 1, limit.bottom + 1};
  mask fill = round_rect_fill(box, ew, eh, grown);
  mask ring = boundary(fill);
  if (w > 1) {
    const RECT inner{box.left + w, box.top + w, box.right - w, box.bottom - w};
    mask rest = round_rect_fill(inner, std::max(0, ew - 2 * w), std::max(0, eh - 2 * w), grown);
    mask band = fill;
    band.subtract(rest);
    ring.unite(band);
  }
  mask out(intersect(ring.bounds, limit));
  out.unite(ring);
  return out;
}

void polygon_fill(mask& m, const std::vector<POINT>& pts, int fill_mode) {
  polygon_fill(m, pts, std::vector<int>{int(pts.size())}, fill_mode);
}

void polygon_fill(mask& m, const std::vector<POINT>& pts, const std::vector<int>& counts, int fill_mode) {
  // The edges of every ring (each closed on itself), crossed together, so
  // that a ring inside another makes a hole under ALTERNATE and under
  // WINDING when it runs the other way.
  struct edge {
    POINT p, q;
  };
  std::vector<edge> edges;
  size_t at = 0;
  for (int count : counts) {
    const size_t n = count > 0 ? size_t(count) : 0;
    if (at + n > pts.size()) break;
    if (n >= 3)
      for (size_t i = 0; i < n; ++i) {
        const POINT& p = pts[at + i];
        const POINT& q = pts[at + (i + 1) % n];
        if (p.y != q.y) edges.push_back(edge{p, q});
      }
    at += n;
  }
  if (edges.empty()) return;
  std::vector<std::pair<double, int>> xs;
  for (int y = m.bounds.top; y < m.bounds.bottom; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    for (const edge& e : edges) {
      const POINT& p = e.p;
      const POINT& q = e.q;
      const bool down = q.y > p.y;
      const double ylo = down ? p.y : q.y, yhi = down ? q.y : p.y;
      if (yc < ylo || yc >= yhi) continue;
      const double x = p.x + (yc - p.y) * double(q.x - p.x) / double(q.y - p.y);
      xs.emplace_back(x, down ? 1 : -1);
    }
    std::sort(xs.begin(), xs.end());
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].second;
      const bool in = fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
      if (!in) continue;
      const int x0 = int(std::ceil(xs[i].first - 0.5)), x1 = int(std::ceil(xs[i + 1].first - 0.5));
      m.span(y, x0, x1);
    }
  }
}

void disc(mask& m, int x, int y, int w) {
  // Odd widths centre on the pixel, even widths on its top-left corner, so
  // a pen of width w covers exactly w rows or columns across a line.
  const double r = w / 2.0, k = (w % 2) ? 0.5 : 0.0;
  const double cx = x + k, cy = y + k;
  // Only the rows and columns of the mask: a wide pen's disc may be far
  // larger than the area drawn on.
  const int top = int(std::max<double>(m.bounds.top, std::floor(cy - r) - 1));
  const int bottom = int(std::min<double>(m.bounds.bottom - 1, std::ceil(cy + r)));
  const int left = int(std::max<double>(m.bounds.left, std::floor(cx - r) - 1));
  const int right = int(std::min<double>(m.bounds.right - 1, std::ceil(cx + r)));
  for (int py = top; py <= bottom; ++py)
    for (int px = left; px <= right; ++px) {
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      if (dx * dx + dy * dy < r * r) m.set(px, py);
    }
}

void wide_line(mask& m, POINT a, POINT b, int w) {
  disc(m, a.x, a.y, w);
  disc(m, b.x, b.y, w);
  if (a.x == b.x && a.y == b.y) return;
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  const double nx = -dy / len * w / 2, ny = dx / len * w / 2;
  // The quad around the segment, filled at pixel centres.
  const double k = (w % 2) ? 0.5 : 0.0;  // as in disc()
  const double qx[4] = {a.x + k + nx, b.x + k + nx, b.x + k - nx, a.x + k - nx};
  const double qy[4] = {a.y + k + ny, b.y + k + ny, b.y + k - ny, a.y + k - ny};
  for (int y = m.bounds.top; y < m.bounds.bottom; ++y) {
    const double yc = y + 0.5;
    double lo = 1e300, hi = -1e300;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      if (qy[i] == qy[j]) continue;
      const double ylo = std::min(qy[i], qy[j]), yhi = std::max(qy[i], qy[j]);
      if (yc < ylo || yc >= yhi) continue;
      const double x = qx[i] + (yc - qy[i]) * (qx[j] - qx[i]) / (qy[j] - qy[i]);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      ++n;
    }
    if (n < 2) continue;
    m.span(y, int(std::ceil(lo - 0.5)), int(std::ceil(hi - 0.5)));
  }
}

namespace {
constexpr double two_pi = 6.283185307179586;
double norm(double a) {
  a = std::fmod(a, two_pi);
  return a < 0 ? a + two_pi : a;
}
}  // namespace

sweep::sweep(const RECT& box, POINT start, POINT end, bool clockwise) {
  cx = (box.left + box.right) / 2.0;
  cy = (box.top + box.bottom) / 2.0;
  double s = std::atan2(cy - start.y, start.x - cx), e = std::atan2(cy - end.y, end.x - cx);
  if (clockwise) std::swap(s, e);
  a0 = norm(s);
  span = norm(e - s);
  if (span == 0) span = two_pi;
}

bool sweep::contains(double px, double py) const {
  const double a = std::atan2(cy - py, px - cx);
  return norm(a - a0) <= span;
}

POINT sweep::on_ellipse(const RECT& box, double angle) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double a = (box.right - box.left - 1) / 2.0, b = (box.bottom - box.top - 1) / 2.0;
  const double dx = std::cos(angle), dy = -std::sin(angle);
  const double k = (a <= 0 || b <= 0) ? 0 : 1 / std::sqrt((dx / a) * (dx / a) + (dy / b) * (dy / b));
  return POINT{LONG(std::floor(cx + k * dx)), LONG(std::floor(cy + k * dy))};
}

}  // namespace gdi
