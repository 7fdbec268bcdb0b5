// Numeric built-ins that the interpreter does not compute inline. Results
// that are not finite are left for the interpreter's check to catch.
#include <cmath>

#include "engine/equations/builtins.h"

namespace {

// Whole powers up to this are multiplied out, so that small powers give the
// same rounding as repeated multiplication; larger ones would take a loop
// of that many steps and go to the library's power function.
constexpr double POWER_MULTIPLY_LIMIT = 4096;
// Divisors below this leave the value as it is.
constexpr double SMALLEST_DIVISOR = 0.000001;

}  // namespace

double power_value(double a, double b) {
  double whole = std::trunc(b);
  if (b == whole) {
    if (std::fabs(whole) > POWER_MULTIPLY_LIMIT) return std::pow(a, whole);
    int k = static_cast<int>(whole);
    if (k < 0) {
      a = 1 / a;
      k = -k;
    }
    double r = 1.0;
    for (; k >= 8; k -= 8) r = r * a * a * a * a * a * a * a * a;
    for (; k > 0; --k) r *= a;
    return r;
  }
  if (a == 0 && b > 0) return 0.0;
  return std::exp(b * std::log(a));
}

double modulo_value(double a, double b) {
  if (b < SMALLEST_DIVISOR) return a;
  return a - b * std::trunc(a / b);
}

double quantum_value(double a, double b) {
  if (b < SMALLEST_DIVISOR) return a;
  double q = a / b;
  return q > -2000000000.0 && q < 2000000000.0 ? b * std::trunc(q) : a;
}

double log_gamma(double x) {
  double z = x - 1;
  double t = z + 5.5;
  t -= (z + 0.5) * std::log(t);
  double ser = 1 + 76.18009173 / (z + 1) - 86.50532033 / (z + 2) + 24.01409822 / (z + 3) -
               1.231739516 / (z + 4) + 0.00120858003 / (z + 5) - 0.00000536382 / (z + 6);
  return std::log(2.50662827465 * ser) - t;
}

double rectangular_share(double a, double b, double c, double d) {
  double half = static_cast<float>(c * 0.5);
  if (d >= b + half) return 0.0;
  if (d <= b - half) return a;
  return (b + half - d) * a / c;
}
