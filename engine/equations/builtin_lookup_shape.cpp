// Lookup functions that read the table without its cache: step forms,
// inversion, slope and area.
#include <bit>

#include "engine/equations/builtin_lookup.h"
#include "engine/foundation/model_db.h"

namespace {

const double NA = std::bit_cast<float>(NA_BITS);

// Slope of segment k; the caller makes sure the segment has a width.
double segment_slope(const lookup_points& p, int32_t k) {
  return (double{p.y[k + 1]} - p.y[k]) / (double{p.x[k + 1]} - p.x[k]);
}

// Area of the part of segment i (from x[i-1] to x[i]) between t and x[i].
double area_to_point(const lookup_points& p, int32_t i, double t) {
  double span = p.x[i] - t;
  return span * (p.y[i] + span * (double{p.y[i - 1]} - p.y[i]) / (2.0 * (double{p.x[i]} - p.x[i - 1])));
}

// First index whose x is at or beyond t; n when none is.
int32_t first_at_or_after(const lookup_points& p, double t) {
  int32_t i = 0;
  while (i < p.n && !(t <= p.x[i])) ++i;
  return i;
}

}  // namespace

double lookup_backward(lookup_record* lk, double x) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  if (p.n == 1) return p.y[0];
  if (x < p.x[1]) return p.y[0];
  if (x >= p.x[p.n - 1]) return p.y[p.n - 1];
  for (int32_t i = 1; i < p.n; ++i)
    if (x < p.x[i]) return p.y[i - 1];
  return NA;
}

double lookup_forward(lookup_record* lk, double x) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  if (x <= p.x[0]) return p.y[0];
  if (x >= p.x[p.n - 1]) return p.y[p.n - 1];
  for (int32_t i = 1; i < p.n; ++i)
    if (x <= p.x[i]) return p.y[i];
  return NA;
}

double lookup_invert(lookup_record* lk, double v) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  for (int32_t i = 1; i < p.n; ++i) {
    double x0 = p.x[i - 1], x1 = p.x[i], y0 = p.y[i - 1], y1 = p.y[i];
    if (y0 <= v && v <= y1) return y1 > y0 ? x0 + (x1 - x0) * (v - y0) / (y1 - y0) : x0;
    if (y1 < v && v <= y0) return y1 < y0 ? x0 + (x1 - x0) * (y0 - v) / (y0 - y1) : x0;
  }
  return NA;
}

double lookup_slope(lookup_record* lk, double x, double d) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  int32_t n = p.n;
  // At an end the direction says which answer is wanted; a one-point table
  // has no segment to take a slope from.
  auto end_slope = [&](double end_x, int32_t k) {
    if (d == 0 && x != end_x) return 0.0;
    if (d < 0 || n < 2 || !(p.x[k] < p.x[k + 1])) return NA;
    return d == 0 ? segment_slope(p, k) / 2 : segment_slope(p, k);
  };
  if (x != x) return NA;
  if (x <= p.x[0]) return end_slope(p.x[0], 0);
  if (x >= p.x[n - 1]) return end_slope(p.x[n - 1], n - 2);
  int32_t i = 1;
  while (i < n - 1 && !(x <= p.x[i])) ++i;
  if (!(p.x[i - 1] < p.x[i])) return NA;
  if (x < p.x[i]) return segment_slope(p, i - 1);
  if (!(p.x[i] < p.x[i + 1])) return NA;
  return (segment_slope(p, i - 1) + segment_slope(p, i)) / 2;
}

double lookup_area(lookup_record* lk, double a, double b) {
  lookup_points p;
  if (!lookup_points_of(lk, &p)) return NA;
  if (!(a < b)) return 0.0;
  int32_t n = p.n;
  int32_t i = first_at_or_after(p, a);
  int32_t j = first_at_or_after(p, b);
  if (i == n) return (b - a) * p.y[n - 1];
  if (j == 0) return (b - a) * p.y[0];
  double area = 0.0;
  if (i > 0 && a < p.x[i])
    area = area_to_point(p, i, a);
  else if (i == 0)
    area = p.y[0] * (p.x[0] - a);
  for (int32_t k = i; k <= j - 2; ++k) area += (double{p.x[k + 1]} - p.x[k]) * (double{p.y[k]} + p.y[k + 1]) / 2;
  if (j - 1 < i)
    area -= area_to_point(p, i, b);
  else if (j < n && b > p.x[j - 1])
    area += (b - p.x[j - 1]) *
            (p.y[j - 1] + (b - p.x[j - 1]) * (double{p.y[j]} - p.y[j - 1]) / (2.0 * (double{p.x[j]} - p.x[j - 1])));
  else if (j == n)
    area += (b - p.x[n - 1]) * p.y[n - 1];
  return area;
}
