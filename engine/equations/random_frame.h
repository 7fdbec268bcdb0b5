#pragma once
// What the distributions share: the draw context of one call (its stream and
// its budget of rejections), the frame of tries within [min, max], the
// messages, and the pure shaping steps that turn given uniform numbers into
// values (kept apart so that they can be checked with chosen numbers).
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"

struct random_draw_context {
  int family;
  random_stream* stream;
  const char* function;
  int rejections_left = RANDOM_REJECTION_LIMIT;
  bool gave_up = false;

  double u() { return random_next(stream); }
  // Counts one rejected candidate; false once the call has used up its
  // rejections (the draw then gives up).
  bool reject() {
    if (--rejections_left > 0) return true;
    gave_up = true;
    return false;
  }
};

random_draw_context random_context(int family, double seed, const char* function);

// One try: a value, or none when the method could not make one.
struct random_try {
  double value;
  bool ok;
};
constexpr random_try RANDOM_NO_VALUE = {0, false};

// True when no value is NaN, every parameter is finite and min <= max.
bool random_bounds_valid(double min, double max, double seed);
bool random_all_finite(std::initializer_list<double> values);

// Answers the call whose tries all failed (message 2614 and NA for the model
// family, a uniform number for the others), and the call that gave up.
double random_exhausted(random_draw_context& ctx, double min, double max);
double random_gave_up(random_draw_context& ctx);
double random_invalid(int family, const char* function);

// Up to RANDOM_TRIES tries of `method` for a value within [min, max].
template <class Method>
double random_framed(random_draw_context& ctx, double min, double max, Method method) {
  for (int t = 0; t < RANDOM_TRIES; ++t) {
    random_try r = method();
    if (ctx.gave_up) return random_gave_up(ctx);
    if (r.ok && min <= r.value && r.value <= max) return r.value;
  }
  return random_exhausted(ctx, min, max);
}

// A draw that one distribution makes from another over the whole float range
// (gamma's exponential, the negative binomial's gamma and Poisson draws).
// Failed tries count as rejections; false when none succeeded, and the
// enclosing try then fails.
template <class Method>
bool random_nested(random_draw_context& ctx, Method method, double* out) {
  for (int t = 0; t < RANDOM_TRIES; ++t) {
    random_try r = method();
    if (ctx.gave_up) return false;
    if (r.ok && -FLT_MAX <= r.value && r.value <= FLT_MAX) {
      *out = r.value;
      return true;
    }
    if (!ctx.reject()) return false;
  }
  return false;
}

// ---- methods: raw values before stretch and shift ----
random_try normal_deviate(random_draw_context& ctx);
random_try gamma_raw(random_draw_context& ctx, double shape);
random_try poisson_raw(random_draw_context& ctx, double mean);

// ---- shaping steps ----
// The polar method's pair from two uniform numbers: false when the point
// falls outside the unit circle (or on its centre); else the deviate to use
// now and the one to keep.
bool polar_pair(double u1, double u2, double* now, double* kept);
// The triangular value of u.
double triangular_shape(double u, double start, double peak, double end);
// The x at which the area under the lookup's points, from the first point,
// reaches target (the last point's x when the area is smaller).
double lookup_inverse_area(const float* x, const float* y, int32_t n, double target);
