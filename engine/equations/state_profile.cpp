// Delays shaped by a lookup profile whose x is a delay (or an age) and whose
// y a weight: the batch queue's and the conveyors' initial contents (133,
// 134, 154), the profile delay (136) and the conveyor with leakage (154).
//
// The profile is cut into k equal parts of its x range; part j receives the
// share of the profile's area that lies over it.
#include <algorithm>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/state_internal.h"
#include "engine/foundation/report.h"

namespace {

struct profile_shape {
  lookup_points pts{};
  bool usable = false;  // points with a positive area
  double area = 0;
  double ratio = 1;     // (last x - first x) / (mean x - first x)
};

// The area of the piecewise linear profile over [u, v] inside its x range.
double area_between(const lookup_points& p, double u, double v) {
  double sum = 0;
  for (int32_t i = 0; i + 1 < p.n; ++i) {
    double x0 = p.x[i], x1 = p.x[i + 1];
    double lo = std::max(u, x0), hi = std::min(v, x1);
    if (!(hi > lo) || !(x1 > x0)) continue;
    double y0 = p.y[i], slope = (double(p.y[i + 1]) - y0) / (x1 - x0);
    double ylo = y0 + slope * (lo - x0), yhi = y0 + slope * (hi - x0);
    sum += (hi - lo) * (ylo + yhi) / 2;
  }
  return sum;
}

profile_shape shape_of(lookup_record* profile, bool report) {
  profile_shape s;
  if (profile && lookup_points_of(profile, &s.pts)) {
    double xy = 0;
    for (int32_t i = 0; i + 1 < s.pts.n; ++i) {
      double x0 = s.pts.x[i], x1 = s.pts.x[i + 1], y0 = s.pts.y[i], y1 = s.pts.y[i + 1];
      s.area += (x1 - x0) * (y0 + y1) / 2;
      xy += (x1 - x0) * (x0 * y0 + x1 * y1) / 2;
    }
    s.usable = s.area > 0;
    if (s.usable && xy > 0) {
      double first = s.pts.x[0], last = s.pts.x[s.pts.n - 1];
      double mean = xy / s.area;
      double ratio = (last - first) / (mean - first);
      if (mean > first && std::isfinite(ratio)) s.ratio = ratio;
    }
  }
  if (!s.usable && report) report_numbered(LEVEL_ERROR, MSG_PROFILE_AREA);
  return s;
}

// Parts of the profile for a delay scaled by `scale`: at least 2.
int64_t part_count(double scale, double delay) {
  const double dt = sim_dt;
  return std::max<int64_t>(2, state_trunc(at_least_step(scale * delay) / dt + 0.5, 2, INT64_MAX / 4));
}

// Each part's share of the area. A profile without area shares its amount
// equally, so nothing that enters the delay is lost.
std::vector<double> shares_of(const profile_shape& s, int64_t k) {
  std::vector<double> shares(size_t(k), 1.0 / double(k));
  if (!s.usable) return shares;
  double first = s.pts.x[0], width = (double(s.pts.x[s.pts.n - 1]) - first) / double(k);
  for (int64_t j = 0; j < k; ++j)
    shares[size_t(j)] = area_between(s.pts, first + double(j) * width, first + double(j + 1) * width) / s.area;
  return shares;
}

// Slices whose start lies below the exit position B leave; the amount that
// left.
double conveyor_leave(function_state* r) {
  double left = 0;
  const double exit = r->b;
  while (r->length >= 2 && r->queue[0].time < exit) {
    double start = r->queue[0].time, end = r->queue[1].time, amount = r->queue[0].value;
    if (end <= exit) {
      left += amount;
      state_drop_front(r, 2);
      continue;
    }
    double part = amount * (exit - start) / (end - start);
    left += part;
    r->queue[0].value = float(amount - part);
    r->queue[0].time = float(exit);
    break;
  }
  return left;
}

}  // namespace

double profile_setup(function_state* r, lookup_record* profile, double delay, double amount) {
  profile_shape s = shape_of(profile, true);
  int64_t k = part_count(1, delay);
  if (!state_capacity_allowed(k)) return 0;
  std::vector<double> shares = shares_of(s, k);
  for (int64_t j = 1; j <= k; ++j) {
    float time = float(double(sim_time) - double(j) * sim_dt);
    if (!grow_state_queue(r, 0, time)) break;
    r->queue[0].value = float(amount * shares[size_t(j - 1)]);
  }
  return amount;
}

void profile_advance(function_state* r, lookup_record* profile, double amount, double delay) {
  const double dt = sim_dt;
  const bool first = r->started == 0;
  const double steady = r->b, growth = r->c;
  profile_shape s = shape_of(profile, first);
  r->c = float(s.ratio);
  int64_t k = part_count(s.ratio, delay);
  if (!state_capacity_allowed(k)) return;
  double width = at_least_step(s.ratio * delay) / double(k);
  std::vector<double> shares = shares_of(s, k);
  double cumulative = 0;
  for (int64_t j = 1; j <= k; ++j) {
    double share = shares[size_t(j - 1)];
    cumulative += share;
    double q = share * amount;
    if (first) q += (1 - cumulative) * steady * dt * std::pow(1 + growth * dt, double(j));
    float due = float(double(sim_time) + width + double(j - 1) * dt);
    int32_t at = 0;
    while (at < r->length && r->queue[size_t(at)].time < due - width / 4) ++at;
    if (at < r->length && std::fabs(double(r->queue[size_t(at)].time) - due) <= width / 4) {
      r->queue[size_t(at)].value = float(r->queue[size_t(at)].value + q);
      continue;
    }
    while (at < r->length && r->queue[size_t(at)].time < due) ++at;
    if (!grow_state_queue(r, at, due)) return;
    r->queue[size_t(at)].value = float(q);
  }
  if (first) r->started = 1;
}

double conveyor_setup(function_state* r, lookup_record* profile, double transit, double amount) {
  profile_shape s = shape_of(profile, true);
  int64_t k = part_count(1, transit);
  if (!state_capacity_allowed(2 * k)) return 0;
  std::vector<double> shares = shares_of(s, k);
  r->length = 0;
  for (int64_t j = 1; j <= k; ++j) {
    if (!state_append(r, float(double(j - 1) / double(k)), float(amount * shares[size_t(j - 1)]))) break;
    if (!state_append(r, float(double(j) / double(k)), 0)) break;
  }
  const double dt = sim_dt;
  r->b = float(dt / at_least_step(transit));
  r->c = float(conveyor_leave(r) / dt);
  return r->c;
}

double conveyor_advance(function_state* r, double input, double transit, double leak) {
  const double dt = sim_dt;
  const double t = at_least_step(transit);
  double keep = 1;
  if (leak != 0) {
    keep = 1 - dt * leak;
    for (int32_t i = 0; i < r->length; ++i) r->queue[size_t(i)].value = float(r->queue[size_t(i)].value * keep);
  }
  const double exit = r->b;
  if (r->length > 0) {
    double span = exit + 1 - double(r->queue[0].time);
    double g = span > 0 ? 1 / span : 0;
    if (g != 1)
      for (int32_t i = 0; i < r->length; ++i)
        r->queue[size_t(i)].time = float(exit + (double(r->queue[size_t(i)].time) - exit) * g);
  }
  if (r->length == 0) {
    state_append(r, float(exit), 0);
    state_append(r, float(exit + 1 - dt / t), 0);
  }
  float from = r->queue[size_t(r->length - 1)].time;
  state_append(r, from, float(input * dt * keep));
  state_append(r, float(exit + 1), 0);
  r->b = float(exit + dt / t);
  r->c = float(conveyor_leave(r) / dt);
  return r->c;
}
