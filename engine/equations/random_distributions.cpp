// The continuous distributions: normal, exponential, Weibull, gamma,
// triangular and beta.
#include <cmath>

#include "engine/equations/builtins.h"
#include "engine/equations/random_frame.h"

namespace {

// The second shape of the gamma method for shapes above 1.
constexpr double GAMMA_SMALL_D1 = 0.00001;

// Inverts the exponential distribution: u = 0.5 gives 0.693. A u of 0 gives infinity, which
// random_nested turns down.
random_try exponential_raw(random_draw_context& ctx) { return {-std::log(ctx.u()), true}; }

// Shapes below 1: a mixture of a power and an exponential envelope, with an
// exponential draw of the same stream to accept or reject.
random_try gamma_below_one(random_draw_context& ctx, double a) {
  // p is uniform up to b, and its part below 1 selects the power branch. For a = 0.5, b is 1.184,
  // so that branch gets about 84% of the candidates.
  const double b = 1 + 0.3678794 * a;
  for (;;) {
    double p = b * ctx.u();
    double x, e;
    if (p < 1) {
      x = std::exp(std::log(p) / a);
      if (!random_nested(ctx, [&] { return exponential_raw(ctx); }, &e)) return RANDOM_NO_VALUE;
      // An exponential e is at least x with probability exp(-x), so this comparison does the
      // thinning without another exp.
      if (e >= x) return {x, true};
    } else if (p < 0.9999 * b) {
      // Leaving out the top of the range keeps b - p above 0 and x finite; x is at least about 1
      // here, so its logarithm is not negative.
      x = -std::log((b - p) / a);
      if (!random_nested(ctx, [&] { return exponential_raw(ctx); }, &e)) return RANDOM_NO_VALUE;
      if ((1 - a) * std::log(x) <= e) return {x, true};
    }
    if (!ctx.reject()) return RANDOM_NO_VALUE;
  }
}

// Shapes above 1: rejection from a Cauchy-like envelope around the mode.
random_try gamma_above_one(random_draw_context& ctx, double a) {
  // The mode of the density, above 0 because gamma_raw sends only shapes above 1 here.
  const double c = a - 1;
  const double s = std::sqrt(2 * c + 1);
  for (;;) {
    double d1 = 2 * ctx.u() - 1;
    double d2 = 2 * ctx.u() - 1;
    // For a point inside the circle, d2 / d1 is the tangent of a uniform angle, found without
    // calling tan. A tiny d1 is refused because the slope would become huge.
    if (d1 * d1 + d2 * d2 <= 1 && std::fabs(d1) >= GAMMA_SMALL_D1) {
      double y = d2 / d1;
      double x = s * y + c;
      if (x > 0) {
        // Relative to the mode: y = 0 gives x = c and e = 1. The test for x > 0 must come first
        // because of the logarithm.
        double e = (1 + y * y) * std::exp(c * std::log(x / c) - s * y);
        if (ctx.u() <= e) return {x, true};
      }
    }
    if (!ctx.reject()) return RANDOM_NO_VALUE;
  }
}

// One beta candidate from u1 and u2 for shapes big >= small; false when the
// candidate is rejected.
bool beta_attempt(double u1, double u2, double big, double small, double* x) {
  if (small > 1.001) {
    // m is the mode and peak the unscaled density there, so the ratio below is at most 1. Shapes 3
    // and 2 give m = 2/3 and peak = 0.148; u2 = 0.5 is then accepted when u1 is at most 0.844.
    double m = (big - 1) / (big + small - 2);
    double peak = std::pow(m, big - 1) * std::pow(1 - m, small - 1);
    *x = u2;
    return u1 <= std::pow(u2, big - 1) * std::pow(1 - u2, small - 1) / peak;
  }
  if (small > 0.999) {
    *x = u2;
    // With both shapes near 1 the density is taken as flat, and u2 is accepted whatever u1 is.
    return big < 1.001 || u1 <= std::pow(u2, big - 1);
  }
  if (big > 1.001) {
    *x = std::pow(1 - std::pow(u2, 1 / small), 1 / big);
    return u1 <= std::pow((1 - *x) / (1 - std::pow(*x, big)), small - 1);
  }
  // The acceptance ratio does not fall below this power, so a smaller u1 needs no further test.
  // With both shapes 0.5 the limit is 0.707.
  if (u1 <= std::pow(big, 1 - small)) {
    *x = std::pow(1 - std::pow(u2, 1 / small), 1 / big);
    return true;
  }
  double s = std::pow(u1, 1 / (1 - small));
  if (big + u2 * (1 - big) < s) return false;
  double v = std::pow(u2, 1 / small);
  *x = std::pow(1 - v, 1 / big);
  // The comparison is multiplied through by 1 - x, which avoids a division by zero when x is 1.
  return (1 - *x) * s <= v;
}

}  // namespace

// Writes the outputs only on success. With u1 = 0.5 and u2 = 0.75, d1 is 0, d2 is 0.5 and r is
// 0.25, so now is about 1.665 and kept is 0.
bool polar_pair(double u1, double u2, double* now, double* kept) {
  double d1 = 2 * u1 - 1;
  double d2 = 2 * u2 - 1;
  double r = d1 * d1 + d2 * d2;
  // The centre has no direction: -2 ln r / r would be infinite.
  if (!(r < 1) || r == 0) return false;
  double f = std::sqrt(-2 * std::log(r) / r);
  *kept = d1 * f;
  *now = d2 * f;
  return true;
}

// Each accepted point yields two deviates. The spare waits in the stream's state, so a later call
// on that stream may return it without drawing uniform numbers.
random_try normal_deviate(random_draw_context& ctx) {
  random_state& st = ctx.stream->state;
  if (st.deviate_waiting) {
    // Cleared before returning so that the spare is handed out once.
    st.deviate_waiting = 0;
    return {st.cached_deviate, true};
  }
  for (;;) {
    double u1 = ctx.u();
    double u2 = ctx.u();
    double now, kept;
    if (polar_pair(u1, u2, &now, &kept)) {
      // The spare is rounded to float, while the deviate returned now keeps double precision.
      st.cached_deviate = static_cast<float>(kept);
      st.deviate_waiting = 1;
      return {now, true};
    }
    if (!ctx.reject()) return RANDOM_NO_VALUE;
  }
}

random_try gamma_raw(random_draw_context& ctx, double a) {
  // Shape 1 is the exponential distribution; the method for larger shapes
  // would divide by a - 1.
  if (a == 1) return exponential_raw(ctx);
  return a < 1 ? gamma_below_one(ctx, a) : gamma_above_one(ctx, a);
}

// l is the share of the area left of the peak, and m the position between start and end. For 0, 2,
// 10, l is 0.2; u = 0.2 gives the peak 2 and u = 0.8 gives 6. Needs start < end.
double triangular_shape(double u, double start, double peak, double end) {
  double l = (peak - start) / (end - start);
  double m = u <= l ? std::sqrt(u * l) : 1 - std::sqrt((1 - u) * (1 - l));
  return start + m * (end - start);
}

double random_normal(int family, double min, double max, double mean, double sd, double seed) {
  // An sd of 0 is accepted: each try then equals the mean, and a mean outside the bounds uses up
  // all the tries.
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({mean, sd}) || sd < 0)
    return random_invalid(family, "RANDOM NORMAL");
  random_draw_context ctx = random_context(family, seed, "RANDOM NORMAL");
  return random_framed(ctx, min, max, [&]() -> random_try {
    random_try z = normal_deviate(ctx);
    return {z.value * sd + mean, z.ok};
  });
}

double random_exponential(int family, double min, double max, double shift, double stretch, double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({shift, stretch}))
    return random_invalid(family, "RANDOM EXPONENTIAL");
  random_draw_context ctx = random_context(family, seed, "RANDOM EXPONENTIAL");
  return random_framed(ctx, min, max, [&]() -> random_try {
    return {exponential_raw(ctx).value * stretch + shift, true};
  });
}

double random_weibull(int family, double min, double max, double shape, double shift, double stretch,
                      double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({shape, shift, stretch}) || shape <= 0)
    return random_invalid(family, "RANDOM WEIBULL");
  random_draw_context ctx = random_context(family, seed, "RANDOM WEIBULL");
  // Dividing by the mean of the unit Weibull gives the draws a mean of 1.
  const double unit_mean = std::exp(log_gamma(1 / shape + 1));
  return random_framed(ctx, min, max, [&]() -> random_try {
    // This is (-ln u) to the power 1 / shape, scaled. For shape 2 and u = 0.5 it is 0.833 / 0.886,
    // about 0.94.
    double x = std::exp(std::log(-std::log(ctx.u())) / shape) / unit_mean;
    return {x * stretch + shift, true};
  });
}

double random_gamma(int family, double min, double max, double shape, double shift, double stretch, double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({shape, shift, stretch}) || shape <= 0)
    return random_invalid(family, "RANDOM GAMMA");
  random_draw_context ctx = random_context(family, seed, "RANDOM GAMMA");
  return random_framed(ctx, min, max, [&]() -> random_try {
    random_try x = gamma_raw(ctx, shape);
    return {x.value * stretch + shift, x.ok};
  });
}

double random_triangular(int family, double min, double max, double start, double peak, double end,
                         double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({start, peak, end}) || !(start <= peak) ||
      !(peak <= end) || !(start < end))
    return random_invalid(family, "RANDOM TRIANGULAR");
  random_draw_context ctx = random_context(family, seed, "RANDOM TRIANGULAR");
  return random_framed(ctx, min, max, [&]() -> random_try {
    return {triangular_shape(ctx.u(), start, peak, end), true};
  });
}

double random_beta(int family, double min, double max, double alpha, double beta, double shift, double stretch,
                   double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({alpha, beta, shift, stretch}) || alpha <= 0 ||
      beta <= 0)
    return random_invalid(family, "RANDOM BETA");
  random_draw_context ctx = random_context(family, seed, "RANDOM BETA");
  // beta_attempt expects the larger shape first. Swapping the shapes mirrors the distribution, so
  // for alpha 2 and beta 5 a candidate of 0.7 is returned as 0.3.
  const bool mirrored = alpha < beta;
  const double big = mirrored ? beta : alpha;
  const double small = mirrored ? alpha : beta;
  return random_framed(ctx, min, max, [&]() -> random_try {
    // A try whose attempts are all rejected has no candidate: it fails like
    // a value outside the bounds.
    for (int attempt = 0; attempt < RANDOM_BETA_ATTEMPTS; ++attempt) {
      double u1 = ctx.u();
      double u2 = ctx.u();
      double x;
      if (beta_attempt(u1, u2, big, small, &x)) {
        if (mirrored) x = 1 - x;
        return {x * stretch + shift, true};
      }
      // Leaving the loop here has gave_up set, so random_framed ends the call instead of trying
      // again.
      if (!ctx.reject()) break;
    }
    return RANDOM_NO_VALUE;
  });
}
