// The counting distributions: Poisson, binomial and negative binomial.
#include <cmath>

#include "engine/equations/builtins.h"
#include "engine/equations/random_frame.h"

namespace {

// Draws random counts. Each public function checks its arguments, opens a draw context and gives
// random_framed a closure that makes one try, which random_framed repeats until a value lies
// within the bounds. The size of the mean or of the trial count decides whether a try multiplies
// uniform numbers, counts trials or uses rejection. The rejection loops spend one budget held in
// the context, so a call ends even when candidates keep failing.
constexpr double PI = 3.14159265358979;
// Below this mean a Poisson count multiplies uniform numbers; above it a
// rejection method costs the same whatever the mean.
constexpr double POISSON_PRODUCT_BELOW = 12;
constexpr int BINOMIAL_COUNT_BELOW = 25;
// The product method needs about mean + 1 factors; this many means the
// stream is not behaving as a uniform stream.
constexpr int PRODUCT_FACTOR_LIMIT = 10000;

// Multiplies uniform numbers until the product is no longer above exp(-mean); the count is the
// number of factors less one, hence the start at -1. With mean 1 the limit is 0.368, and draws
// 0.8, 0.6, 0.5 give products 0.8, 0.48, 0.24 and so a count of 2.
random_try poisson_product(random_draw_context& ctx, double mean) {
  const double g = std::exp(-mean);
  int k = -1;
  double t = 1;
  do {
    ++k;
    t *= ctx.u();
    // Setting gave_up ends the whole call; a plain failed try would be repeated by the caller.
    if (k >= PRODUCT_FACTOR_LIMIT) {
      ctx.gave_up = true;
      return RANDOM_NO_VALUE;
    }
  } while (t > g);
  return {double(k), true};
}

// Needs a mean above 0 for the logarithm, which the switch in poisson_raw guarantees.
random_try poisson_rejection(random_draw_context& ctx, double mean) {
  const double q = std::sqrt(2 * mean);
  const double l = std::log(mean);
  const double g = mean * l - log_gamma(mean + 1);
  for (;;) {
    double y, e;
    for (;;) {
      y = std::tan(PI * ctx.u());
      e = q * y + mean;
      // A negative candidate has no count and must not reach log_gamma.
      if (e >= 0) break;
      if (!ctx.reject()) return RANDOM_NO_VALUE;
    }
    e = std::floor(e);
    // The exponent is the log of the candidate's probability relative to that at the mean, so y =
    // 0 with a whole mean gives t = 0.9.
    double t = 0.9 * (1 + y * y) * std::exp(e * l - log_gamma(e + 1) - g);
    if (ctx.u() <= t) return {e, true};
    if (!ctx.reject()) return RANDOM_NO_VALUE;
  }
}

// Fixed for all tries of one call. Probability 0.8 with 30 trials gives q = 0.2, mirror set and a
// = 6; a raw count of 5 then becomes 25.
struct binomial_setup {
  int32_t n;    // trials
  double q;     // the probability drawn with, at most 0.5
  bool mirror;  // the count is of the other outcome
  double a;     // n * q
};

random_try binomial_waiting(random_draw_context& ctx, const binomial_setup& b) {
  const double g = std::exp(-b.a);
  int32_t j = 0;
  double t = 1;
  // Stopping at n keeps the count within the number of trials, which the product alone would not
  // ensure.
  while (j < b.n) {
    t *= ctx.u();
    if (t < g) break;
    ++j;
  }
  return {double(j), true};
}

random_try binomial_rejection(random_draw_context& ctx, const binomial_setup& b) {
  const double n = b.n;
  const double whole = log_gamma(n + 1);
  const double lq = std::log(b.q);
  const double lr = std::log(1 - b.q);
  const double w = std::sqrt(2 * b.a * (1 - b.q));
  for (;;) {
    double y, e;
    for (;;) {
      y = std::tan(PI * ctx.u());
      e = w * y + b.a;
      // The upper limit makes the floor at most n, so n - e + 1 stays at least 1 for log_gamma.
      // With n = 30, 30.7 becomes 30 and 31 is rejected.
      if (e >= 0 && e < n + 1) break;
      if (!ctx.reject()) return RANDOM_NO_VALUE;
    }
    e = std::floor(e);
    double t = 1.2 * w * (1 + y * y) *
               std::exp(whole - log_gamma(e + 1) - log_gamma(n - e + 1) + e * lq + (n - e) * lr);
    if (ctx.u() <= t) return {e, true};
    if (!ctx.reject()) return RANDOM_NO_VALUE;
  }
}

// With 24 trials each one is drawn; 100 trials with q = 0.005 give a = 0.5 and the product method,
// with q = 0.1 they give a = 10 and rejection.
random_try binomial_raw(random_draw_context& ctx, const binomial_setup& b) {
  random_try x;
  if (b.n < BINOMIAL_COUNT_BELOW) {
    int32_t count = 0;
    for (int32_t i = 0; i < b.n; ++i)
      if (ctx.u() < b.q) ++count;
    x = {double(count), true};
  } else if (b.a < 1) {
    x = binomial_waiting(ctx, b);
  } else {
    x = binomial_rejection(ctx, b);
  }
  // A failed try is mirrored too, but its ok flag stays false and the value is ignored.
  if (b.mirror) x.value = b.n - x.value;
  return x;
}

}  // namespace

random_try poisson_raw(random_draw_context& ctx, double mean) {
  return mean < POISSON_PRODUCT_BELOW ? poisson_product(ctx, mean) : poisson_rejection(ctx, mean);
}

double random_poisson(int family, double min, double max, double mean, double shift, double stretch,
                      double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({mean, shift, stretch}) || mean < 0)
    return random_invalid(family, "RANDOM POISSON");
  random_draw_context ctx = random_context(family, seed, "RANDOM POISSON");
  return random_framed(ctx, min, max, [&]() -> random_try {
    random_try x = poisson_raw(ctx, mean);
    return {x.value * stretch + shift, x.ok};
  });
}

double random_binomial(int family, double min, double max, double probability, double trials, double shift,
                       double stretch, double seed) {
  // The limit on trials keeps the rounded number within int32_t.
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({probability, trials, shift, stretch}) ||
      trials < 0 || trials + 0.5 >= 2147483648.0)
    return random_invalid(family, "RANDOM BINOMIAL");
  binomial_setup b;
  b.n = static_cast<int32_t>(trials + 0.5);
  if (probability >= 1) return b.n;
  if (probability <= 0) return 0;
  b.mirror = probability > 0.5;
  b.q = b.mirror ? 1 - probability : probability;
  b.a = b.n * b.q;
  random_draw_context ctx = random_context(family, seed, "RANDOM BINOMIAL");
  return random_framed(ctx, min, max, [&]() -> random_try {
    random_try x = binomial_raw(ctx, b);
    return {x.value * stretch + shift, x.ok};
  });
}

double random_negative_binomial(int family, double min, double max, double probability, double order,
                                double shift, double stretch, double seed) {
  if (!random_bounds_valid(min, max, seed) || !random_all_finite({probability, order, shift, stretch}) ||
      !(probability > 0 && probability < 1) || order <= 0)
    return random_invalid(family, "RANDOM NEGATIVE BINOMIAL");
  random_draw_context ctx = random_context(family, seed, "RANDOM NEGATIVE BINOMIAL");
  // The Poisson mean is g / r, on average order / r: probability 0.25 and order 3 give r = 1/3 and
  // a mean of 9.
  const double r = probability / (1 - probability);
  // A Poisson count whose mean is gamma distributed.
  return random_framed(ctx, min, max, [&]() -> random_try {
    double g, x;
    // The gamma draw comes first because its value sets the Poisson mean; both use the same stream
    // and rejection budget.
    if (!random_nested(ctx, [&] { return gamma_raw(ctx, order); }, &g)) return RANDOM_NO_VALUE;
    if (!random_nested(ctx, [&] { return poisson_raw(ctx, g / r); }, &x)) return RANDOM_NO_VALUE;
    return {x, true};
  });
}
