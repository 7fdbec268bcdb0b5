// A vector used as a lookup table over evenly spaced x values: interpolation,
// steps, extrapolation, integral, inverse and slope.
#include <algorithm>
#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

[[noreturn]] void bad_vector_lookup() {
  report_numbered(LEVEL_ERROR, MSG_BAD_VECTOR_LOOKUP, builtin_current_variable().c_str(), double(sim_time));
  abandon_evaluation();
}

// The table: n points v[k] at x_min + k dx.
struct table {
  const float* v;
  int n;
  double x_min, x_max, dx;

  double at(int k) const { return double(v[k]); }
  double xk(int k) const { return x_min + k * dx; }
  // The segment below x (x inside the table); rounding near x_max never
  // gives the last point, which starts no segment.
  int segment(double x) const { return std::clamp(int(std::trunc((x - x_min) / dx)), 0, n - 2); }
  double slope(int k) const { return (at(k + 1) - at(k)) / dx; }
  double interpolate(double x) const {
    int k = segment(x);
    return at(k) + (x - xk(k)) * (at(k + 1) - at(k)) / dx;
  }
  // The integral from x_min to x, x inside the table.
  double integral(double x) const {
    int k = segment(x);
    double sum = 0;
    for (int i = 0; i < k; ++i) sum += (at(i) + at(i + 1)) * dx * 0.5;
    double part = x - xk(k);
    return sum + (at(k) + at(k) + (at(k + 1) - at(k)) * part / dx) * part * 0.5;
  }
  double total() const {
    double sum = 0;
    for (int i = 0; i + 1 < n; ++i) sum += (at(i) + at(i + 1)) * dx * 0.5;
    return sum;
  }
  // The slope at x in [x_min - e, x_max + e]: a segment's slope, the mean of
  // the two slopes at a point, half a slope at the ends.
  double slope_at(double x) const {
    double k_real = std::trunc((x - x_min) / dx + 0.01);
    int k = k_real < 0 ? 0 : int(std::min<double>(k_real, n));
    if (k >= n - 1) return slope(n - 2) * 0.5;
    if (x > xk(k)) return slope(k);
    if (k == 0) return slope(0) * 0.5;
    return (slope(k - 1) + slope(k)) * 0.5;
  }
};

}  // namespace

double vector_lookup(const vector_arg& v, double x, double x_min, double x_max, double mode_value) {
  int n = int(std::min<uint32_t>(v.length(), 1u << 30));
  double mode_real = std::trunc(mode_value + 0.5);
  int mode = std::fabs(mode_real) < 100 ? int(mode_real) : 0;
  if (v.dimensions < 1 || !(x_min < x_max) || n < 2 || !v.fits(0, n) || ((mode == 3 || mode == 9) && n < 3))
    bad_vector_lookup();
  if (std::isnan(x)) return x;
  table t{v.first, n, x_min, x_max, (x_max - x_min) / (n - 1)};
  double dx = t.dx;
  switch (mode) {
    case 2:
      if (x <= x_min) return t.at(0);
      if (x >= x_max) return t.at(n - 1);
      return t.at(t.segment(x));
    case 4:
      if (x <= x_min) return t.at(0);
      if (x >= x_max) return t.at(n - 1);
      return t.at(t.segment(x) + 1);
    case 3:
      if (x <= x_min) return t.at(0) - (t.at(1) - t.at(0)) * (x_min - x) / dx;
      if (x >= x_max) return t.at(n - 1) + (t.at(n - 1) - t.at(n - 2)) * (x - x_max) / dx;
      return t.interpolate(x);
    case 1:
      if (x <= x_min) return 0;
      if (x >= x_max) return t.total();
      return t.integral(x);
    case 7:
      if (x <= x_min) return (t.at(0) + t.at(0) - (x_min - x) * (t.at(1) - t.at(0)) / dx) * (x - x_min) * 0.5;
      if (x >= x_max)
        return t.total() +
               (t.at(n - 1) + t.at(n - 1) + (t.at(n - 1) - t.at(n - 2)) * (x - x_max) / dx) * (x - x_max) * 0.5;
      return t.integral(x);
    case 5:
    case 8:
      return vector_lookup_invert(x, x_min, x_max, dx, n, mode == 8, v.first);
    case 6: {
      double e = 0.01 * dx;
      if (x <= x_min - e || x >= x_max + e) return 0;
      return t.slope_at(x);
    }
    case 9:
      if (x <= x_min + dx / 2) return t.slope(0);
      if (x >= x_max - dx / 2) return t.slope(n - 2);
      return t.slope_at(x);
    default:
      if (x <= x_min) return t.at(0);
      if (x >= x_max) return t.at(n - 1);
      return t.interpolate(x);
  }
}

double vector_lookup_invert(double y, double x_min, double x_max, double dx, int n, bool extrapolate,
                            const float* values) {
  auto v = [values](int k) { return double(values[k]); };
  const double na = double(na_value());
  if (n < 2 || std::isnan(y)) return na;
  bool falling = v(1) < v(0);
  // A flat end has no slope to extrapolate along: NA as outside.
  auto beyond = [&](double x_end, double distance, double den) {
    return extrapolate && den != 0 ? x_end + dx * distance / den : na;
  };
  if (!falling) {
    if (y < v(0)) return beyond(x_min, -(v(0) - y), v(1) - v(0));
    if (y > v(n - 1)) return beyond(x_max, y - v(n - 1), v(n - 1) - v(n - 2));
  } else {
    if (y > v(0)) return beyond(x_min, -(y - v(0)), v(0) - v(1));
    if (y < v(n - 1)) return beyond(x_max, v(n - 1) - y, v(n - 2) - v(n - 1));
  }
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    int t = (lo + hi) / 2;
    bool below = falling ? y > v(t) : y < v(t);
    bool above = falling ? y < v(t) : y > v(t);
    if (below) {
      hi = t - 1;
    } else if (above) {
      lo = t + 1;
    } else {
      return t == n - 1 ? x_max : x_min + dx * t;
    }
  }
  // Values that are not monotone may end the search outside the segments.
  int r = std::clamp(hi, 0, n - 2);
  double span = falling ? v(r) - v(r + 1) : v(r + 1) - v(r);
  if (span == 0) return x_min + dx * r;
  if (!falling) return x_min + dx * r + dx * (y - v(r)) / span;
  return x_min + dx * (r + 1) - dx * (y - v(r + 1)) / span;
}
