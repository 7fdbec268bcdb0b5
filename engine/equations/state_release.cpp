// Profile releases (160 by a profile vector, 161 evenly): what flows in is
// released over the coming periods by the profile's fractions. The queue
// holds one entry per period (fraction, quantity still to release in it) and
// behind them the further entry: what remains of the current period's
// quantity. Periods are A / n long; their boundaries fall where Time + B is a
// whole multiple of A / n.
#include <algorithm>

#include "engine/equations/state_internal.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/report.h"

namespace {

// Elements from the vector's first element to the end of its last dimension.
int64_t elements_from_first(const vector_arg& v) {
  int64_t length = v.length();
  if (length <= 0) return 0;
  int64_t offset = v.base && v.first ? int64_t(v.first - v.base) : 0;
  if (offset < 0) return 0;
  return length - offset % length;
}

double period_index(double time, double phase, double period) { return std::floor((time + phase) / period); }

}  // namespace

double release_setup_profile(function_state* r, int32_t periods, const vector_arg* profile,
                             const vector_arg* quantities) {
  const int32_t n = std::max<int32_t>(1, periods);
  r->length = int16_t(n);
  for (int32_t i = 0; i <= n; ++i) r->queue[size_t(i)] = state_entry{0, 0};
  double sum = 0;
  bool profile_ok = profile && profile->first && profile->fits(0, n);
  if (profile_ok)
    for (int32_t i = 0; i < n; ++i) sum += profile->first[i];
  if (!profile_ok || !(sum > 1e-6)) {
    report_numbered(LEVEL_ERROR, MSG_RELEASE_PROFILE_ZERO);
    for (int32_t i = 0; i < n; ++i) r->queue[size_t(i)].time = float(1.0 / n);
  } else {
    for (int32_t i = 0; i < n; ++i) r->queue[size_t(i)].time = float(profile->first[i] / sum);
  }
  if (quantities) {
    int64_t m = elements_from_first(*quantities);
    if (!quantities->first || m <= 0 || !quantities->fits(0, m)) {
      report_numbered(LEVEL_ERROR, MSG_QUANTITIES_DO_NOT_FIT);
    } else {
      double further = 0;
      for (int64_t i = 0; i < m; ++i) {
        if (i < n)
          r->queue[size_t(i)].value = quantities->first[i];
        else
          further += quantities->first[i];
      }
      r->queue[size_t(n)].value = float(further);
    }
  }
  r->c = na_value();
  r->started = -1;
  return release_advance(r, 0, true);
}

double release_advance(function_state* r, double input, bool setting_up) {
  const int32_t n = std::max<int32_t>(1, r->length);
  const double dt = sim_dt, now = sim_time;
  const double period = double(r->a) / n;
  const double amount = input * dt;
  std::vector<state_entry>& q = r->queue;
  state_entry& further = q[size_t(n)];
  const bool resume = state_resuming && run_phase == 5;
  if (resume && !is_na(r->c)) {
    // The step is computed again (a game's next interval, a resumed run):
    // its release was made already and stands; only the input taken at it
    // may have changed since.
    const float* cell = state_slot_cell(r->slot);
    if (!cell) return na_value();
    if (float(amount) == r->c) return *cell;
    const double released = double(*cell) * dt - double(r->c) * double(q[0].time);
    r->c = float(amount);
    return (double(r->c) * double(q[0].time) + released) / dt;
  }
  if (!is_na(r->c)) {
    if (r->started == 1) {
      for (int32_t k = 0; k + 1 < n; ++k) q[size_t(k)].value = q[size_t(k + 1)].value;
      q[size_t(n - 1)].value = 0;
    }
    q[0].value = further.value;
    for (int32_t k = 1; k < n; ++k) q[size_t(k)].value = float(q[size_t(k)].value + double(q[size_t(k)].time) * r->c);
  }
  const double f0 = q[0].time;
  double release;
  bool c_set = false;
  if (r->started != -1 &&
      period_index(now + dt / 2, r->b, period) > period_index(now - dt / 2, r->b, period)) {
    r->started = 1;
    if (n > 1) {
      double part = std::min(1.0, dt / period) * q[1].value;
      release = double(q[0].value) + part;
      further.value = float(q[1].value - part);
    } else {
      // A single period: the boundary releases what is left of it.
      release = q[0].value;
      further.value = 0;
    }
  } else {
    r->started = 0;
    double end = (period_index(now, r->b, period) + 1) * period - r->b;
    double left = end - now;
    double fraction = left > 0 ? std::min(1.0, dt / left) : 1.0;
    release = fraction * q[0].value;
    further.value = float(q[0].value - release);
    if (setting_up && f0 < 1) {
      r->c = float(release / (1 - f0));
      c_set = true;
    }
  }
  if (!c_set) r->c = float(amount);
  return (double(r->c) * f0 + release) / dt;
}
