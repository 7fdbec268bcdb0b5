// Draws from a lookup taken as a density that is linear between its points:
// a uniform share of the area under it, turned back into the x where the
// area from the first point reaches that share.
#include <cfloat>
#include <cmath>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/random_frame.h"

namespace {

// The width of the lookup's end states; a cached area equal to it cannot be
// told apart from a plain end state and is computed again.
constexpr float END_STATE_WIDTH = 4096.0f;

double segment_area(const float* x, const float* y, int32_t i) {
  return (double{x[i + 1]} - x[i]) * (double{y[i]} + y[i + 1]) / 2;
}

// The area under the lookup, kept in its cache as the below-first state with
// the area in place of the width. Evaluating the lookup below its first
// point still answers y[0], because the rise is 0.
float lookup_area_cached(lookup_record* lk, const lookup_points& p) {
  if (lk->cached_x0 == -FLT_MAX && lk->cached_width != END_STATE_WIDTH) return lk->cached_width;
  double area = 0;
  for (int32_t i = 0; i + 1 < p.n; ++i) area += segment_area(p.x, p.y, i);
  lk->cached_index = -1;
  lk->cached_x0 = -FLT_MAX;
  lk->cached_x1 = p.x[0];
  lk->cached_y0 = p.y[0];
  lk->cached_rise = 0;
  lk->cached_width = static_cast<float>(area);
  return lk->cached_width;
}

}  // namespace

double lookup_inverse_area(const float* x, const float* y, int32_t n, double target) {
  for (int32_t i = 0; i + 1 < n; ++i) {
    double s = segment_area(x, y, i);
    if (target <= s) {
      double dx = double{x[i + 1]} - x[i];
      double dy = double{y[i + 1]} - y[i];
      // On a nearly flat segment the quadratic would lose its precision;
      // the area grows in proportion to x there.
      if (0.0001 * dx <= std::fabs(dy))
        return x[i] + (std::sqrt(double{y[i]} * y[i] + 2 * target * dy / dx) - y[i]) * dx / dy;
      return x[i] + target / s * dx;
    }
    target -= s;
  }
  return x[n - 1];
}

double random_lookup(int family, lookup_record* lookup, double min, double max, double shift, double stretch,
                     double seed) {
  lookup_points p;
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({shift, stretch}) ||
      !lookup_points_of(lookup, &p) || p.n < 2)
    return random_invalid(family, "RANDOM LOOKUP");
  const double area = lookup_area_cached(lookup, p);
  if (!(area > 0) || !std::isfinite(area)) return random_invalid(family, "RANDOM LOOKUP");
  random_draw_context ctx = random_context(family, seed, "RANDOM LOOKUP");
  return random_framed(ctx, min, max, [&]() -> random_try {
    double x = lookup_inverse_area(p.x, p.y, p.n, ctx.u() * area);
    return {x * stretch + shift, true};
  });
}
