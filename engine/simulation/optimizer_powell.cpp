// The direction-set search: line searches along each direction of a set in
// turn, the set renewed by the displacement of an iteration, every point
// kept inside the bounds and on the discrete steps. The searched value is
// what evaluate_payoff returns (the negative payoff), or in a payoff
// sensitivity its distance to the target.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/simulation/optimizer.h"

// Zero-based indices into the direction set, used only when there are exactly as many as
// parameters; otherwise the directions are searched in their stored order.
std::vector<int32_t> opt_direction_order;
// The point, payoff, iterations and simulations are those of the first pass, while
// total_iterations adds up over the passes.
powell_pass_summary opt_pass_summary;

namespace {

enum {
  MSG_LINE_SEARCH = 851,
  MSG_LINE_DONE = 852,
  MSG_BRACKETED = 853,
  MSG_AT_BOUND = 854,
  MSG_ITERATION = 859,
  MSG_DIRECTION = 860,
  MSG_ITERATION_LIMIT = 861,
  MSG_DISPLACEMENT = 862,
  MSG_DISPLACEMENT_END = 863,
  MSG_NEW_DIRECTION = 864,
  MSG_KEEP_DIRECTIONS = 865,
  MSG_ITERATION_DONE = 866,
  MSG_ITERATION_POINT = 867,
  MSG_START_POINT = 871,
  MSG_PASS_START = 872,
  MSG_PASS_ITERATIONS = 873,
  MSG_PASS_POINT = 874,
  MSG_START_DONE = 875,
};

constexpr double GOLD = 1.618034;
constexpr double CGOLD = 0.381966;
// Keeps the denominator of the parabola formula away from zero when three points lie on a straight
// line.
constexpr double TINY = 1e-20;
constexpr int BRENT_ITERATIONS = 100;

using vec = std::vector<double>;

struct line_point_t {
  double t = 0;
  double f = 0;
  bool fault = false;
};

// A range of the line parameter t; a side whose flag is false is unbounded, whatever its number
// says.
struct interval {
  bool has_low = false, has_high = false;
  double low = 0, high = 0;
};

bool stopped() { return optimiser_state.stop_code != 0; }

void list_components(const vec& v) {
  for (size_t j = 0; j < opt_parameters.size(); ++j)
    report_message(LEVEL_PLAIN, "%s : %15.11g", opt_parameters[j].name.c_str(), v[j]);
}

// Turns the parameter bounds into bounds on t, keeping the tightest on each side. With p = 2, xi =
// 0.5 and bounds 0 and 5, t may run from -4 to 6; a negative xi swaps the two sides.
interval line_limits(const vec& p, const vec& xi) {
  interval r;
  auto upper = [&](double t) {
    if (!r.has_high || t < r.high) r.high = t;
    r.has_high = true;
  };
  auto lower = [&](double t) {
    if (!r.has_low || t > r.low) r.low = t;
    r.has_low = true;
  };
  for (size_t j = 0; j < opt_parameters.size(); ++j) {
    const opt_parameter& q = opt_parameters[j];
    if (xi[j] == 0) continue;
    if (q.has_high) {
      // A point already on or past the bound gets room 0, so the limit never ends up on the wrong
      // side of the start.
      const double room = p[j] < q.high ? (q.high - p[j]) / xi[j] : 0;
      if (xi[j] > 0) upper(room);
      else lower(room);
    }
    if (q.has_low) {
      const double room = p[j] > q.low ? (q.low - p[j]) / xi[j] : 0;
      if (xi[j] < 0) upper(room);
      else lower(room);
    }
  }
  return r;
}

// The smallest t that moves some parameter by its scaled working step, used as the tolerance of
// the line search. A min_step of 0.1 at scale 3 along xi = 0.5 gives 0.6.
double line_resolution(const vec& xi, double scale) {
  double best = 0;
  bool any = false;
  for (size_t j = 0; j < opt_parameters.size(); ++j) {
    const opt_parameter& q = opt_parameters[j];
    if (xi[j] == 0) continue;
    double m = scale;
    // A discrete parameter moves by whole steps, so its multiplier is rounded and is at least 1.
    if (q.step_kind == 'D') m = std::max(1.0, round_half_away(scale));
    if (q.has_low && q.has_high && q.min_step > 0) {
      // The multiplier is limited to a quarter of the range: with a range of 10 and steps of 1,
      // 2.5 rounds to 3 and a scale of 8 becomes 3.
      const double k = std::max(1.0, round_half_away(0.25 * (q.high - q.low) / q.min_step));
      if (k < m) m = k;
    }
    const double r = q.min_step * m / std::fabs(xi[j]);
    if (!any || r < best) best = r;
    any = true;
  }
  return any ? best : 0;
}

// Like line_resolution, but combining all components into one length. For a single xi = 2 with
// min_step 0.1 and scale 1 it is 0.2 / 4 = 0.05, which moves the parameter by 0.1.
double bound_resolution(const vec& xi, double scale) {
  double top = 0, bottom = 0;
  for (size_t j = 0; j < opt_parameters.size(); ++j) {
    const double c = xi[j] * opt_parameters[j].min_step * scale;
    top += c * c;
    bottom += xi[j] * xi[j];
  }
  // An almost zero direction gives 0 instead of a division by nearly nothing.
  return bottom < 1e-10 ? 0 : std::sqrt(top) / bottom;
}

// Measures p + t·xi; the best line point follows the lowest value that did
// not fault.
void line_point(const vec& p, const vec& xi, line_point_t& lp, line_point_t* best) {
  const size_t n = opt_parameters.size();
  for (size_t j = 0; j < n; ++j) {
    double v = p[j] + lp.t * xi[j];
    // Only the slot value is clamped; lp.t keeps the t that was asked for.
    clamp_parameter_value(opt_parameters[j], &v);
    *opt_parameters[j].slot = float(v);
  }
  double f = evaluate_payoff(xi.data());
  if (optimiser_state.sensitivity_search) f = std::fabs(f - optimiser_state.target);
  lp.f = f;
  lp.fault = optimiser_state.fault;
  // A tie keeps the earlier point, so the start is left only for a real improvement.
  if (best && !lp.fault && lp.f < best->f) *best = lp;
}

// The working search: the value of a faulted point stays as evaluate_payoff
// gave it (very large), so a faulted point is never preferred.
struct line_search {
  // The point and direction are held by reference and must not change while the search runs. Each
  // measurement updates best, which is why bracket and brent do not hand back a minimum:
  // line_minimize reads best afterwards.
  const vec& p;
  const vec& xi;
  interval limits;
  line_point_t best;
  bool hit_bound = false;

  // Once hit_bound is set it stays set, and it makes line_minimize treat the bracket as possibly
  // ending at a bound.
  double cut(double t) {
    if (limits.has_high && t > limits.high) {
      hit_bound = true;
      return limits.high;
    }
    if (limits.has_low && t < limits.low) {
      hit_bound = true;
      return limits.low;
    }
    return t;
  }
  line_point_t measure(double t) {
    line_point_t lp;
    lp.t = t;
    line_point(p, xi, lp, &best);
    return lp;
  }
  bool worse(const line_point_t& a, const line_point_t& b) const { return a.fault || (!b.fault && a.f > b.f); }

  // A downhill bracket a, b, c from a (known) and the trial b. False when a
  // stop code ended it.
  bool bracket(line_point_t& a, line_point_t& b, line_point_t& c) {
    b = measure(cut(b.t));
    if (stopped()) return false;
    // After the swap the way from a to b leads downhill, so the next step continues in that
    // direction, which may be towards negative t.
    if (worse(b, a)) std::swap(a, b);
    double tc = cut(b.t + GOLD * (b.t - a.t));
    // Cutting at a bound can bring the third point back onto a or b; the known value is then
    // reused instead of being measured again.
    if (tc == a.t) c = a;
    else if (tc == b.t) c = b;
    else c = measure(tc);
    if (stopped()) return false;
    while (!c.fault && b.f > c.f) {
      // Nothing can be measured beyond the bound, so the search ends here although the value may
      // still be falling towards c.
      if ((limits.has_high && c.t == limits.high) || (limits.has_low && c.t == limits.low)) break;
      const double r = (b.t - a.t) * (b.f - c.f);
      const double q = (b.t - c.t) * (b.f - a.f);
      double denominator = std::max(std::fabs(q - r), TINY);
      if (q - r < 0) denominator = -denominator;
      // The lowest point of the parabola through the three points. For values 9, 4 and 1 at t = 0,
      // 1 and 2, r = 3 and q = 5, so u = 1 + 8 / 4 = 3.
      double u = b.t - ((b.t - c.t) * q - (b.t - a.t) * r) / (2.0 * denominator);
      // A nearly straight parabola could point very far away, so one step may go at most 100 times
      // the distance from b to c.
      const double ulim = b.t + 100.0 * (c.t - b.t);
      line_point_t pu;
      // The parabola points between b and c. A value below c makes it the middle of a bracket, one
      // above b makes it the new end, and anything else is no help, so a golden step beyond c
      // follows.
      if ((b.t - u) * (u - c.t) > 0) {
        pu = measure(cut(u));
        if (stopped()) return false;
        if (!pu.fault && pu.f < c.f) {
          a = b;
          b = pu;
          return true;
        }
        if (worse(pu, b)) {
          c = pu;
          return true;
        }
        pu = measure(cut(c.t + GOLD * (c.t - b.t)));
      } else if ((c.t - u) * (u - ulim) > 0) {
        pu = measure(cut(u));
        if (stopped()) return false;
        if (!pu.fault && pu.f < c.f) {
          b = c;
          c = pu;
          // The parabola step still went downhill, so a golden step is measured beyond it; the
          // common shift below then drops the oldest point.
          pu = measure(cut(c.t + GOLD * (c.t - b.t)));
        }
      } else if ((u - ulim) * (ulim - c.t) >= 0) {
        pu = measure(cut(ulim));
      } else {
        pu = measure(cut(c.t + GOLD * (c.t - b.t)));
      }
      if (stopped()) return false;
      a = b;
      b = c;
      c = pu;
    }
    return true;
  }

  // Brent's refinement inside [low, high] around x.
  void brent(line_point_t low_end, line_point_t high_end, line_point_t x, double tol_base) {
    line_point_t w = x, v = x;
    double a = low_end.t, b = high_end.t, fa = low_end.f, fb = high_end.f;
    double d = 0, e = 0;
    // The small constant keeps the tolerance positive when the resolution is 0.
    const double tol1 = tol_base + 1e-10, tol2 = 2 * tol1;
    for (int iteration = 0; iteration < BRENT_ITERATIONS; ++iteration) {
      const double xm = 0.5 * (a + b);
      if (x.t - a <= tol1 && b - x.t <= tol1) return;
      // With both ends equal to the middle the function looks flat here, and further evaluations
      // would not narrow anything down.
      if (fa == x.f && fb == x.f) return;
      if (std::fabs(e) > tol1) {
        double r = (x.t - w.t) * (x.f - v.f);
        double q = (x.t - v.t) * (x.f - w.f);
        double pp = (x.t - v.t) * q - (x.t - w.t) * r;
        q = 2.0 * (q - r);
        if (q > 0) pp = -pp;
        q = std::fabs(q);
        const double etemp = e;
        e = d;
        // The parabola is trusted only if its step is under half the step before last and lands
        // inside the interval. Otherwise the golden section cuts the larger part, which guarantees
        // steady shrinking.
        if (std::fabs(pp) >= std::fabs(0.5 * q * etemp) || pp <= q * (a - x.t) || pp >= q * (b - x.t)) {
          e = x.t >= xm ? a - x.t : b - x.t;
          d = CGOLD * e;
        } else {
          d = pp / q;
          const double u = x.t + d;
          if (u - a < tol2 || b - u < tol2) d = xm - x.t >= 0 ? 0.95 * tol1 : -0.95 * tol1;
        }
      } else {
        e = x.t >= xm ? a - x.t : b - x.t;
        d = CGOLD * e;
      }
      // Points closer than the tolerance tell nothing new, so a shorter step is lengthened to 0.9
      // of it with its direction kept.
      const double u = std::fabs(d) >= tol1 ? x.t + d : x.t + (d >= 0 ? 0.9 * tol1 : -0.9 * tol1);
      line_point_t pu = measure(u);
      if (stopped()) return;
      if (!pu.fault && pu.f <= x.f) {
        if (u >= x.t) {
          a = x.t;
          fa = x.f;
        } else {
          b = x.t;
          fb = x.f;
        }
        v = w;
        w = x;
        x = pu;
      } else {
        // A trial that faulted still narrows the interval, like any worse point, but is kept out
        // of w and v so that no later parabola is fitted through its value.
        if (u < x.t) {
          a = u;
          fa = pu.f;
        } else {
          b = u;
          fb = pu.f;
        }
        if (!pu.fault && (pu.f <= w.f || w.t == x.t)) {
          v = w;
          w = pu;
        } else if (!pu.fault && (pu.f <= v.f || v.t == x.t || v.t == w.t)) {
          v = pu;
        }
      }
    }
  }
};

// On entry *f must be the value at p. After an improvement p and *f describe the new point and xi
// becomes the displacement travelled; otherwise all three are unchanged. The result tells whether
// the point moved.
bool line_minimize(vec& p, vec& xi, double scale, double* f) {
  const optimizer_settings_t& s = optimizer_settings;
  line_search ls{p, xi, line_limits(p, xi), {}, false};
  interval& lim = ls.limits;
  const double r = line_resolution(xi, scale);
  // Room smaller than the resolution counts as none. If both sides vanish this way, there is
  // nothing to search and no evaluation is spent.
  if (lim.has_high && lim.high <= r) lim.high = 0;
  if (lim.has_low && lim.low >= -r) lim.low = 0;
  ls.best.t = 0;
  ls.best.f = *f;
  bool fault_or_stop = false;
  if (!(lim.has_high && lim.has_low && lim.high == 0 && lim.low == 0)) {
    // The first trial stays within half the available room: a high limit of 0.6 gives 0.3. With no
    // room upwards it turns downwards, so a low limit of -0.4 gives -0.2.
    double trial = 0.5;
    if (lim.has_high) {
      if (lim.high == 0) {
        trial = -0.5;
        if (lim.has_low && lim.low / 2 >= -0.5) trial = lim.low / 2;
      } else {
        trial = std::min(0.5, lim.high / 2);
      }
    }
    if (s.out > 3) report_numbered(LEVEL_PLAIN, MSG_LINE_SEARCH);
    line_point_t a{0, *f, false}, b{trial, 0, false}, c;
    if (!ls.bracket(a, b, c)) {
      fault_or_stop = true;
    } else if (!(a.f == *f && b.f == *f && c.f == *f && !a.fault && !b.fault && !c.fault)) {
      line_point_t first = a, second = c;  // first has the larger t
      if (first.t < second.t) std::swap(first, second);
      if (s.out > 3) report_numbered(LEVEL_PLAIN, MSG_BRACKETED);
      if (!ls.hit_bound) {
        ls.brent(second, first, b, r);
      } else {
        double rb = bound_resolution(xi, scale);
        line_point_t& better = second.f < first.f ? second : first;
        // The refinement needs a middle point distinct from the ends; if b fell onto the better
        // end, the midpoint is measured instead.
        if (b.t == better.t && first.t - second.t > 2 * rb) b = ls.measure(0.5 * (first.t + second.t));
        bool done = false;
        const bool on_high = lim.has_high && better.t == lim.high;
        const bool on_low = lim.has_low && better.t == lim.low;
        // The best value lies on a bound. One point just inside is measured: if it is worse, the
        // minimum is taken to be at the bound and the refinement is skipped.
        if (!stopped() && better.f < b.f && !better.fault && (on_high || on_low)) {
          double t = 0;
          if (on_high) {
            // If the interval is shorter than the resolution, the distance is halved until the
            // probe lies inside it.
            t = lim.high - rb;
            while (lim.has_low && t < lim.low && rb > 0) t = lim.high - (rb /= 2);
          } else {
            t = lim.low + rb;
            while (lim.has_high && t > lim.high && rb > 0) t = lim.low + (rb /= 2);
          }
          line_point_t inner = ls.measure(t);
          if (!stopped() && better.f < inner.f) {
            done = true;
            if (s.out > 3) report_numbered(LEVEL_PLAIN, MSG_AT_BOUND);
          }
        }
        if (!done && !stopped()) ls.brent(second, first, b, r);
      }
      if (stopped()) fault_or_stop = true;
    }
  }
  double t = 0;
  if (ls.best.f < *f) {
    t = ls.best.t;
    *f = ls.best.f;
    for (size_t j = 0; j < p.size(); ++j) {
      // The direction is scaled before it is added, so that the caller receives the step itself
      // and can use it as the next direction.
      xi[j] *= t;
      p[j] += xi[j];
      clamp_parameter_value(opt_parameters[j], &p[j]);
    }
  }
  if (!fault_or_stop && !optimiser_state.fault) {
    if (s.out > 3) report_point(message_text(MSG_LINE_DONE), p.data(), xi.data(), -*f, false);
    if (s.tra > 3) write_trace_line(false, -*f);
  }
  return t != 0;
}

void init_directions(std::vector<vec>& directions, const vec& point) {
  const optimizer_settings_t& s = optimizer_settings;
  const size_t n = opt_parameters.size();
  directions.assign(n, vec(n, 0.0));
  for (size_t i = 0; i < n; ++i) {
    const opt_parameter& q = opt_parameters[i];
    // Each direction is one axis. With min_step 0.1 and tol 5 its length is 4, so the usual first
    // trial of 0.5 moves the parameter by 2.
    double c = q.min_step * s.tol * 8.0;
    if (q.has_high && q.high == point[i] && point[i] > 0) c = -c;
    if (q.has_low && q.low == point[i] && point[i] < 0) c = -c;
    directions[i][i] = c;
  }
}

// One pass; its iteration count.
int32_t powell_pass(vec& p, std::vector<vec>& directions, vec& xit, double* f) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  const size_t n = p.size();
  bool moved_before = false;
  for (int32_t iteration = 1;; ++iteration) {
    // The first iterations search coarsely: with 4 parameters and tol 5 the scales are 5, 4, 3 and
    // then 1, if max allows. An iteration without movement drops straight to 1.
    const double scale = iteration < s.max && iteration < int32_t(n) && (iteration == 1 || moved_before)
                             ? s.tol - (s.tol - 1) * double(iteration - 1) / double(n)
                             : 1.0;
    if (s.out > 2) report_numbered(LEVEL_PLAIN, MSG_ITERATION, int(iteration));
    // Position and value before the iteration, needed below for the total displacement and the
    // test for a new direction.
    const vec pt = p;
    const double fp = *f;
    double largest = 0;
    size_t largest_at = 0;
    bool moved = false;
    for (size_t k = 0; k < n; ++k) {
      const size_t i = opt_direction_order.size() == n ? size_t(opt_direction_order[k]) : k;
      if (s.out > 3) {
        report_numbered(LEVEL_PLAIN, MSG_DIRECTION, int(i + 1));
        list_components(directions[i]);
      }
      xit = directions[i];
      const double before = *f;
      const bool line_moved = line_minimize(p, xit, scale, f);
      if (st.fault || stopped()) return iteration;
      if (line_moved) {
        moved = true;
        directions[i] = xit;
        // A direction that shrank below its working steps is stretched
        // until one component reaches its target again.
        bool all_small = true;
        double ratio = 0;
        bool any = false;
        for (size_t j = 0; j < n; ++j) {
          if (xit[j] == 0) continue;
          double target = double(float(2 * scale * opt_parameters[j].min_step));
          if (xit[j] < 0) target = -target;
          if (std::fabs(xit[j]) >= std::fabs(target)) all_small = false;
          // The target takes the sign of the component, so the ratio is positive, and the smallest
          // one is used. Components 0.1 and 0.3 with targets 1 and 1.2 give 10 and 4; stretching
          // by 4 makes them 0.4 and 1.2.
          const double r = target / xit[j];
          if (!any || r < ratio) ratio = r;
          any = true;
        }
        if (any && all_small)
          for (double& c : directions[i]) c *= ratio;
      }
      // The direction with the largest single decrease is remembered, as it is the one to be
      // replaced later.
      if (before - *f > largest) {
        largest = before - *f;
        largest_at = i;
      }
    }
    // The pass may converge only at the finest scale, since a coarse search can miss a small
    // improvement. The floor of 1 keeps the relative test usable for values near zero.
    if (std::fabs(fp - *f) <= scale * 1e-6 * std::max(std::fabs(fp), 1.0) && scale == 1.0) return iteration;
    // With one parameter, a single line search covers the whole space and no other direction can
    // be formed.
    if (n == 1) return iteration;
    if (iteration == s.max) {
      report_numbered(LEVEL_PLAIN, MSG_ITERATION_LIMIT);
      st.iteration_limit = true;
      return iteration;
    }
    if (moved) {
      vec displacement(n);
      for (size_t j = 0; j < n; ++j) displacement[j] = p[j] - pt[j];
      if (s.out > 3) {
        report_numbered(LEVEL_PLAIN, MSG_DISPLACEMENT);
        list_components(displacement);
        report_numbered(LEVEL_PLAIN, MSG_DISPLACEMENT_END);
      }
      const interval lim = line_limits(p, displacement);
      // A full step repeats the displacement of the iteration from p; it is shortened if a bound
      // lies nearer, and skipped if there is no room at all.
      double factor = 1.0;
      bool extrapolate = true;
      if (lim.has_high && lim.high < 1) {
        if (lim.high > 0) factor = lim.high;
        else extrapolate = false;
      }
      if (extrapolate) {
        line_point_t pe;
        pe.t = factor;
        // Only a probe: no best point is passed, and p and *f stay as they are.
        line_point(p, displacement, pe, nullptr);
        if (st.fault || stopped()) return iteration;
        const double fe = pe.f;
        if (fe < fp) {
          const double sc = std::max({std::fabs(fe), std::fabs(fp), std::fabs(*f)});
          const double a = (fp - *f - largest) / sc, b = (fp - fe) / sc;
          // Powell's test, with the differences divided by sc to limit their squares. For fp = 10,
          // *f = 4, fe = 1 and largest = 4, a = 0.2 and b = 0.9, giving 0.24 - 3.24 = -3, so the
          // new direction is taken.
          const double test = (fp - 2 * *f + fe) * 2 * a * a - b * b * largest;
          if (test < 0) {
            if (s.out > 3) report_numbered(LEVEL_PLAIN, MSG_NEW_DIRECTION);
            line_minimize(p, displacement, scale, f);
            if (st.fault || stopped()) return iteration;
            // Dropping the direction of the largest decrease, which the displacement mostly
            // repeats, helps to keep the set from becoming linearly dependent. One leaves and one
            // joins, so the count stays n.
            directions.erase(directions.begin() + long(largest_at));
            directions.push_back(displacement);
          } else if (s.out > 3) {
            report_numbered(LEVEL_PLAIN, MSG_KEEP_DIRECTIONS);
          }
        }
      }
    }
    if (s.out > 2) {
      report_numbered(LEVEL_PLAIN, MSG_ITERATION_DONE, int(iteration));
      report_point(message_text(MSG_ITERATION_POINT), p.data(), xit.data(), -*f, false);
    }
    if (s.tra > 2) write_trace_line(false, -*f);
    moved_before = moved;
  }
}

}  // namespace

void clamp_parameter_value(const opt_parameter& p, double* value) {
  // Rounding comes before the bounds, so a bound that is not a multiple of the step still holds:
  // with step 2 and a high bound of 7, 7.2 is rounded to 8 and then cut to 7.
  if (p.step_kind == 'D' && p.step > 0) *value = round_half_away(*value / p.step) * p.step;
  if (p.has_high && *value > p.high) *value = p.high;
  if (p.has_low && *value < p.low) *value = p.low;
}

// Derives min_step, the unit for the tolerances and jumps of the searches, from step and the
// current sca. It must be called again whenever sca changes.
void set_working_steps(const std::vector<double>& start) {
  const double sca = optimizer_settings.sca;
  for (size_t i = 0; i < opt_parameters.size(); ++i) {
    opt_parameter& p = opt_parameters[i];
    switch (p.step_kind) {
      case 'A':
      case 'B': p.min_step = p.step * sca; break;
      case 'D': {
        const double r = round_half_away(p.step * sca);
        // A result that rounds to 0 would leave the parameter unable to move, so the full step is
        // used instead.
        p.min_step = r < 1 ? p.step : r;
        break;
      }
      default:
        // Here step is a fraction: 0.01 of a range from 0 to 50 is 0.5. Without both bounds it is
        // relative to the start, so 200 gives 2, and the floor of 1 keeps the step from vanishing
        // at a start of 0.
        p.min_step = p.has_low && p.has_high ? p.step * (p.high - p.low) : p.step * std::max(start[i], 1.0);
        break;
    }
  }
}

// Runs up to pas passes, each continuing from the point and value of the last. *f must hold the
// value at point on entry.
void powell_passes(std::vector<double>& point, double* f, std::vector<double>& xit) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  st.allowance = s.sim > 10 ? s.sim : 0;
  report_point(message_text(MSG_START_POINT), point.data(), xit.data(), -*f, false);
  std::vector<vec> directions;
  for (int32_t pass = 1; pass <= s.pas && !stopped(); ++pass) {
    st.pass_number = pass;
    // powell_pass returns as soon as it sees the fault flag, so one left over from the previous
    // pass would end this one after its first line search.
    st.fault = false;
    st.iteration_limit = false;
    if (s.out > 1) report_numbered(LEVEL_PLAIN, MSG_PASS_START, int(pass));
    // Every pass begins again with the parameter axes, which discards a direction set that may
    // have degenerated.
    init_directions(directions, point);
    const int32_t iterations = powell_pass(point, directions, xit, f);
    if (pass == 1) {
      opt_pass_summary.point = point;
      opt_pass_summary.payoff = -*f;
      opt_pass_summary.iterations = iterations;
      opt_pass_summary.simulations = st.simulation_count;
    }
    if (s.out > 1) {
      report_numbered(LEVEL_PLAIN, MSG_PASS_ITERATIONS, int(iterations));
      report_point(message_text(MSG_PASS_POINT), point.data(), xit.data(), -*f, false);
    }
    if (s.tra > 1) write_trace_line(false, -*f);
    opt_pass_summary.total_iterations += iterations;
  }
  // A used-up simulation allowance ends only this start, so its stop code is cleared and does not
  // halt what follows.
  if (s.sim > 10 && st.allowance == 0) st.stop_code = 0;
  st.allowance = 0;
  if (s.out != 0) report_point(message_text(MSG_START_DONE), nullptr, xit.data(), st.best_payoff, true);
}
