// The rate of return of a stream (159) and its discounted accumulation (162).
// Both accumulate once per time step: during the intermediate evaluations of
// an integration step they give the slot's value unchanged.
#include <algorithm>

#include "engine/equations/state_internal.h"

namespace {

double slot_value(const function_state* r) {
  const float* cell = state_slot_cell(r->slot);
  return cell ? *cell : na_value();
}

// The step's amount; a continued game or resumed run re-evaluates a step
// whose amount was already counted, so only the difference counts then.
double step_amount(function_state* r, double flow) {
  double amount = flow * sim_dt;
  if (state_resuming && run_phase == 5) return amount - r->c;
  r->c = float(amount);
  return amount;
}

// The entries discounted to the record's start with factor f per period; false
// when the sum cannot be formed (its terms would span more than 200 orders of
// magnitude).
bool discounted_sum(const function_state* r, double f, double* sum) {
  double lo = 0, hi = 0;
  bool any = false;
  for (int32_t i = 0; i < r->length; ++i) {
    double e = (double(r->queue[size_t(i)].time) - r->b) / r->a;
    if (!any || e < lo) lo = e;
    if (!any || e > hi) hi = e;
    any = true;
  }
  if (!(f > 0) || (hi - lo) * std::fabs(std::log10(f)) > 200) return false;
  double s = 0;
  for (int32_t i = 0; i < r->length; ++i) {
    double e = (double(r->queue[size_t(i)].time) - r->b) / r->a;
    s += double(r->queue[size_t(i)].value) * std::pow(f, e);
  }
  if (!std::isfinite(s)) return false;
  *sum = s;
  return true;
}

bool changes_sign(const function_state* r) {
  int last = 0;
  for (int32_t i = 0; i < r->length; ++i) {
    float v = r->queue[size_t(i)].value;
    int sign = v > 0 ? 1 : v < 0 ? -1 : 0;
    if (sign == 0) continue;
    if (last != 0 && sign != last) return true;
    last = sign;
  }
  return false;
}

bool opposite(double a, double b) { return (a <= 0 && b >= 0) || (a >= 0 && b <= 0); }

}  // namespace

double rate_of_return_advance(function_state* r, double flow) {
  const double dt = sim_dt, now = sim_time;
  double amount = step_amount(r, flow);
  if (amount == 0) return slot_value(r);
  const state_entry last = r->queue[size_t(r->length - 1)];
  if (r->length < 2 || double(last.time) + r->a <= now + dt / 2) {
    double time = now;
    if (r->a > dt && now - last.time >= r->a - dt / 2)
      time = last.time + r->a * std::trunc((now + dt / 2 - last.time) / r->a);
    if (!state_append(r, float(time), float(amount))) return na_value();
  } else {
    r->queue[size_t(r->length - 1)].value = float(last.value + amount);
  }
  if (!changes_sign(r)) return na_value();

  double previous = slot_value(r);
  if (is_na(float(previous)) || !(previous > -1)) previous = 0;
  const double f0 = 1 / (1 + previous);
  double lo = f0 * 0.999, hi = f0 * 1.001, s_lo = 0, s_hi = 0;
  bool bracketed = false;
  for (int tries = 0; tries < 20; ++tries) {
    if (discounted_sum(r, lo, &s_lo) && discounted_sum(r, hi, &s_hi) && opposite(s_lo, s_hi)) {
      bracketed = true;
      break;
    }
    lo *= 0.9;
    hi *= 1.1;
  }
  if (!bracketed) return na_value();
  for (int rounds = 0; rounds < 200 && hi / lo > 1.001; ++rounds) {
    double mid = std::sqrt(lo * hi), s_mid = 0;
    if (!discounted_sum(r, mid, &s_mid)) return na_value();
    if (opposite(s_lo, s_mid)) {
      hi = mid;
      s_hi = s_mid;
    } else {
      lo = mid;
      s_lo = s_mid;
    }
  }
  double f = s_lo == s_hi ? lo : lo + (hi - lo) * s_lo / (s_lo - s_hi);
  return 1 / f - 1;
}

double discount_advance(function_state* r, double flow, double rate) {
  const double dt = sim_dt, half = double(sim_time) + dt / 2;
  double amount = step_amount(r, flow);
  const double start = r->queue[0].time, period = r->a, fraction = r->b;
  const double growth = std::log(1 + rate);
  double factor;
  if (half > start)
    factor = 1 / std::exp(growth * (std::trunc((half - start) / period) + fraction));
  else
    factor = std::exp(growth * (std::trunc((period + start - half) / period) - fraction));
  r->queue[0].value = float(r->queue[0].value + factor * amount);
  return r->queue[0].value;
}
