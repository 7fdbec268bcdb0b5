// Readable axis ranges: pure arithmetic on the data's ends.
#include "engine/foundation/axis_ranges.h"

#include <algorithm>
#include <cmath>

double nice_number(double value, double span, int down) {
  // Infinities would never leave the mantissa loops below.
  if (!std::isfinite(value) || !std::isfinite(span)) return value;
  double scale = 1;
  if (value > 0 && span > 0 && value > 10 * span) {
    // A value far above its span keeps its leading digits: round to whole
    // units of the power of ten where the span falls below one.
    while (span > 0.9999) {
      span /= 10;
      value /= 10;
      scale *= 10;
    }
    if (value >= 1000000) return value * scale;
    return down ? scale * std::trunc(value) : scale * std::trunc(value + 1);
  }
  if (value > 0 && value < 1) {
    while (value < 1) {
      value *= 10;
      scale /= 10;
    }
  }
  while (value > 1) {
    value /= 10;
    scale *= 10;
  }
  if (down) {
    for (int step = 9; step >= 2; --step)
      if (step / 10.0 < value) return scale * (step / 10.0);
    return scale * 0.1;
  }
  if (value > 0.9) return scale;
  for (int step = 1; step <= 9; ++step)
    if (step / 10.0 >= value) return scale * (step / 10.0);
  return scale;
}

void nice_axis_range(double min, double max, double* lower, double* upper) {
  if (min < -AXIS_LIMIT || max > AXIS_LIMIT) {
    *lower = -AXIS_LIMIT;
    *upper = AXIS_LIMIT;
    return;
  }
  double lo, hi;
  if (min >= 0) {
    lo = (max <= 0 || 2 * min < max) ? 0 : nice_number(min, max - min, 1);
    hi = nice_number(max, max - min, 0);
  } else if (max > 0) {
    double a = -min;
    double big = a <= max ? max : a, small = a <= max ? a : max;
    if (small >= 0.3 * big) {
      // Mixed data of similar reach either side: a symmetric axis.
      double n = nice_number(big, 0, 0);
      lo = -n;
      hi = n;
    } else {
      hi = nice_number(max, 0, 0);
      lo = -nice_number(a, 0, 0);
    }
  } else {
    double a = -min, b = -max;
    hi = 2 * b < a ? 0 : -nice_number(b, 0, 1);
    lo = -nice_number(a, 0, 0);
  }
  lo = std::max(lo, -AXIS_LIMIT);
  hi = std::min(hi, AXIS_LIMIT);
  if (hi - lo > AXIS_LIMIT) {
    lo /= 2;
    hi /= 2;
  }
  *lower = lo;
  *upper = hi;
}

void round_axis_range(double min, double max, double* lower, double* upper) {
  double span = max - min;
  if (!(span >= 1e-9)) {
    nice_axis_range(min, max, lower, upper);
    return;
  }
  double f = 1;
  if (span < 4.1)
    do f *= 10;
    while (span * f < 4.1);
  // Outward to multiples of 1/f; an end within 0.05 of a multiple inside
  // snaps to it, so that 2.97 stays 3 rather than opening a new step.
  *lower = (min >= 0 ? std::trunc(min * f + 0.05) : std::trunc(min * f - 0.95)) / f;
  *upper = (max >= 0 ? std::trunc(max * f + 0.95) : std::trunc(max * f - 0.05)) / f;
}

int automatic_x_divisions(double span, int fallback) {
  if (!(span > 0 && span < 10000)) return fallback;
  double m = 1;
  while (m * span < 4.5) m *= 10;
  int n = int(m * span - 0.5) + 1;
  if (n > 20) {
    int k = 1;
    while (n / k > 20) ++k;
    while (n % k) ++k;
    if (k == n && n < 40) k = 1;
    n /= k;
  }
  while (n < 4) n *= 2;
  return n;
}
