// Creation of the function-state records: the capacity each code needs, the
// meaning its numbers take, and the function's initial output.
#include <algorithm>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/state_internal.h"

namespace {

// The order of a cascade: the rounded argument, 1 when it is negative or not
// a number.
int64_t cascade_order(double c) { return std::max<int64_t>(1, state_trunc(c + 0.5, 1, INT64_MAX / 2)); }

// Periods of an even release of `duration` in periods of `period`.
int64_t even_release_periods(double duration, double period) {
  return std::max<int64_t>(1, state_trunc(duration / period + 0.5, 1, INT64_MAX / 2));
}

int64_t needed_capacity(int code, double a, double c, const state_pointers& p) {
  switch (code) {
    case 135:
    case 145:
      return cascade_order(c);
    case 157:
    case 162:
      return 1;
    case 160:
      return (p.vector1 ? std::max<int64_t>(1, p.vector1->length()) : 1) + 1;
    case 161:
      return even_release_periods(a, at_least_step(c)) + 1;
    default:
      return 5;
  }
}

// The profile's y at x, held at its ends. The lookup's own cached segment is
// left alone: the run set-up owns it.
double profile_y(const lookup_points& p, double x) {
  if (x <= p.x[0]) return p.y[0];
  for (int32_t i = 0; i + 1 < p.n; ++i) {
    if (x > p.x[i + 1]) continue;
    double width = double(p.x[i + 1]) - p.x[i];
    return width > 0 ? p.y[i] + (double(p.y[i + 1]) - p.y[i]) * (x - p.x[i]) / width : double(p.y[i + 1]);
  }
  return p.y[p.n - 1];
}

// The tags of a conveyor of valued items: the value profile's y at equally
// spaced x, the last entry taking the first x, times `scale`.
void tag_from_profile(function_state* r, lookup_record* values, double scale) {
  lookup_points pts;
  if (!values || !lookup_points_of(values, &pts)) return;
  double x0 = pts.x[0], span = double(pts.x[pts.n - 1]) - x0;
  int32_t n = r->length;
  for (int32_t m = 0; m < n; ++m) {
    double x = x0 + m * span / n;
    r->queue[size_t(n - 1 - m)].time = float(profile_y(pts, x) * scale);
  }
}

}  // namespace

double init_function_state(int code, int32_t index, int32_t slot, double a, double b, double c,
                           const state_pointers& p) {
  int64_t needed = needed_capacity(code, a, c, p);
  if (!state_capacity_allowed(needed)) return na_value();
  function_state* r = make_state_record(index, int16_t(code), slot, int32_t(needed));
  if (!r) return na_value();
  const double dt = sim_dt, now = sim_time;
  r->started = 0;
  r->b = float(b);
  switch (code) {
    case 133:
      profile_setup(r, p.lookup1, a, b);
      r->c = float(b);
      return b;
    case 134:
      profile_setup(r, p.lookup1, a, b);
      tag_from_profile(r, p.lookup2, c);
      r->c = float(b);
      return b;
    case 135:
    case 145:
      r->length = int16_t(needed);
      r->c = float(b);
      return b;
    case 154:
      return conveyor_setup(r, p.lookup1, a, b);
    case 157:
      r->length = 0;
      r->b = float(c);
      if (a > now + dt / 2) {
        r->a = float(a);
        r->c = float(b);
        return 0;
      }
      r->a = 0;
      r->c = 0;
      return b / dt;
    case 159:
      r->a = float(at_least_step(a));
      r->length = 1;
      if (b == 0) {
        r->queue[0] = state_entry{float(now), 0};
        r->b = float(now);
      } else {
        float start = float(c - r->a);
        r->queue[0] = state_entry{start, float(b)};
        r->b = std::min(start, float(now));
      }
      return na_value();
    case 160: {
      r->a = float(at_least_step(a));
      double phase = std::fmod(b - now, double(r->a));
      if (phase < 0) phase += r->a;
      r->b = float(phase);
      double result = release_setup_profile(r, int32_t(needed - 1), p.vector1, p.vector2);
      r->started = -1;
      r->c = na_value();
      return result;
    }
    case 161: {
      int32_t n = int32_t(needed - 1);
      double period = at_least_step(c);
      r->b = 0;
      r->a = float(period * n);
      r->length = int16_t(n);
      for (int32_t i = 0; i < n; ++i)
        r->queue[size_t(i)] = state_entry{float(1.0 / n), float((n - 1 - i) * b * r->a / n / n)};
      r->started = -1;
      r->c = na_value();
      return b;
    }
    case 162:
      r->a = float(a);
      r->b = float(std::clamp(c, 0.0, 1.0));
      if (std::isnan(c)) r->b = 0;
      r->queue[0] = state_entry{float(b), 0};
      return 0;
    case 131:
      r->a = 1.0f;
      r->c = 0;
      return b;
    case 132:
      r->a = float(a);
      r->c = 0;
      return b;
    default:
      r->a = float(a);
      r->length = 0;
      r->c = float(c);
      return b;
  }
}

double init_simple_function_state(int16_t code, int32_t index, int32_t slot, double p, double q, double r,
                                  double s, double t, double u) {
  function_state* record = make_state_record(index, code, slot, 1);
  if (!record) return na_value();
  record->a = float(q);
  record->b = float(r);
  record->c = float(s);
  record->queue[0] = state_entry{float(t), float(u)};
  record->length = 0;
  record->started = 0;
  return p;
}
