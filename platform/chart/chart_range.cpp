#include "platform/chart/chart_range.h"

#include <cmath>

namespace chart {

axis_range nice_range(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return axis_range{};
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) lo -= 1, hi += 1;
  const double raw = (hi - lo) / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  const double step = (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * magnitude;
  axis_range r;
  r.step = step;
  // A hair of slack, so that values on a step do not get a step of their own.
  r.min = std::floor(lo / step + 1e-9) * step;
  r.max = std::ceil(hi / step - 1e-9) * step;
  if (r.min == r.max) r.max = r.min + step;
  return r;
}

}  // namespace chart
