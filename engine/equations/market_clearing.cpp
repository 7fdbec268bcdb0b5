// Priority profiles and the market-clearing search.
#include "engine/equations/market_clearing.h"

#include <cfloat>
#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// Widths at or below this, zero and negative ones included, are raised to it by width_of, because
// the share and mean-price formulas divide by the width.
constexpr double MIN_WIDTH = 0.05;
// Below this many widths from the centre, normal_share replaces the polynomial with a straight
// line.
constexpr double CENTRE_BLEND = 0.05;
constexpr double MIN_PRICE = 1e-6;
// Below this elasticity demand hardly falls with price, so profile_price_bound gives no upper end
// rather than an astronomically large one.
constexpr double MIN_ELASTICITY = 1e-6;
// The share of the reference quantity still wanted at the upper end of a
// constant-elasticity profile's price range.
constexpr double ELASTIC_END_SHARE = 1e-8;
// Top of the price range searched when an allocation has no profile that bounds the price, for
// example when every request is of kind 0.
constexpr double DEFAULT_HIGH_PRICE = 100;
// The false-position search halves its interval at least every other round
// in practice; this bound only stops a search that can no longer improve.
constexpr int CLEARING_ROUNDS = 1000;

// Kind of a code: trunc(t) mod 10, with the sign of the dividend.
int profile_kind(double code) { return int(std::fmod(std::trunc(code), 10.0)); }

// Polynomial approximation of the cumulative normal distribution that holds for z >= 0 only, so
// callers pass a distance from the centre and apply the symmetry themselves.
double normal_cdf(double z) {
  double t = 1 / (1 + 0.33267 * z);
  double phi = std::exp(-z * z / 2) / std::sqrt(6.28318530717958);
  return 1 - phi * t * (0.436184 + t * (-0.120168 + 0.937298 * t));
}

// The polynomial gives only roughly 0.5 at z = 0. Blending linearly from exactly 0.5 there to its
// value at CENTRE_BLEND makes u and 1 - u in demand_share meet at the centre, so demand has no
// jump for the price search to trip over.
double normal_share(double z) {
  if (z < CENTRE_BLEND) {
    double e = z / CENTRE_BLEND;
    return e * normal_cdf(CENTRE_BLEND) + 0.5 * (1 - e);
  }
  return normal_cdf(z);
}

double width_of(const float* profile) {
  double w = profile[2];
  return w <= MIN_WIDTH ? MIN_WIDTH : w;
}

// Share of the quantity still wanted at p, kinds 1 to 4.
double demand_share(int kind, double c, double w, double p) {
  switch (kind) {
    case 1:
      // The share falls linearly across the full width w around c: with c = 10, w = 4 and p = 9 it
      // is (12 - 9) / 4 = 0.75.
      if (p <= c - w / 2) return 1;
      if (p >= c + w / 2) return 0;
      return (c + w / 2 - p) / w;
    case 2: {
      if (p <= c - w / 2) return 1;
      if (p >= c + w / 2) return 0;
      // Triangular density, so the share is quadratic on either side of the centre. With c = 10, w
      // = 4 and p = 9, d is 0.25 and the share 0.5 + 2 * 0.1875 = 0.875; at p = 8, d is 0.5 and
      // the share reaches 1, meeting the early return above.
      double d = std::fabs(p - c) / w;
      return p <= c ? 0.5 + 2 * (d - d * d) : 0.5 - 2 * (d - d * d);
    }
    case 3: {
      double u = normal_share(std::fabs(p - c) / w);
      return p < c ? u : 1 - u;
    }
    default: {
      // Two-sided exponential with scale w; both branches give 0.5 at the centre. Only kind 4 gets
      // here, since profile_quantity_at_price handles 0 and 5 and rejects the rest.
      double m = (p - c) / w;
      return m < 0 ? 1 - 0.5 * std::exp(m) : 0.5 * std::exp(-m);
    }
  }
}

// Fields a profile row must have before it is read: the code alone for kind 0, code, centre, limit
// and elasticity for kind 5, otherwise code, centre and width.
int fields_needed(int kind) { return kind == 0 ? 1 : kind == 5 ? 4 : 3; }

// Constant elasticity around the reference price c. With c = 10, e = 2 and p = 20, inside the
// limit, demand is q / 4 and supply 4q. The limit is a floor on the price for demand and a ceiling
// for supply, so neither quantity grows without end. An elasticity of zero or less makes the
// quantity fixed.
double elastic_quantity(const float* profile, double p, double q, int side) {
  double c = profile[1], limit = profile[2], e = profile[3];
  if (e <= 0) return q;
  // A ratio that is not positive has no logarithm: nothing is offered there,
  // and demand stays at its reference quantity.
  if (side == PROFILE_DEMAND) {
    double ratio = std::fmax(p, limit) / c;
    return ratio > 0 ? q * std::exp(-e * std::log(ratio)) : q;
  }
  if (p < MIN_PRICE) return 0;
  double ratio = std::fmin(p, limit) / c;
  return ratio > 0 ? q * std::exp(e * std::log(ratio)) : 0;
}

}  // namespace

// A text of 0 selects the general too-few-fields message. Callers read the profile straight after
// their checks, so they rely on control not coming back from here.
void raise_profile_error(int text) {
  report_numbered(LEVEL_ERROR, MSG_PROFILE_ERROR, message_text(text ? text : MSG_PROFILE_TOO_FEW_FIELDS));
  abandon_evaluation();
}

// The kind is checked before the field count because the count needed depends on it. A negative
// quantity counts as 0. Supply takes the complement of the demand share: with q = 100 and a share
// of 0.75, demand is 75 and supply 25.
double profile_quantity_at_price(const float* profile, int k, double p, double q, int side) {
  if (q < 0) q = 0;
  if (k < 1) raise_profile_error(0);
  int kind = profile_kind(profile[0]);
  if (kind < 0 || kind > 5) raise_profile_error(MSG_PROFILE_KIND);
  if (k < fields_needed(kind)) raise_profile_error(0);
  if (kind == 0) return q;
  if (kind == 5) return elastic_quantity(profile, p, q, side);
  double s = demand_share(kind, profile[1], width_of(profile), p);
  return side == PROFILE_DEMAND ? s * q : (1 - s) * q;
}

// End 0 is the upper price and end 1 the lower. Kind 0 reacts to no price and so has no bound,
// which clear_market recognises by the NA value and skips.
double profile_price_bound(const float* profile, int k, int end) {
  if (k < 1) raise_profile_error(0);
  int kind = profile_kind(profile[0]);
  if (kind < 0 || kind > 5) raise_profile_error(MSG_PROFILE_KIND);
  if (kind == 0) return na_value();
  // Message by kind for a row that is too short; entry 0 is never used because kind 0 has returned
  // by then.
  static const int too_few_text[6] = {0, 1133, 1133, 1134, 1135, 1136};
  if (k < fields_needed(kind)) raise_profile_error(too_few_text[kind]);
  double c = profile[1];
  if (kind == 5) {
    double limit = profile[2], e = profile[3];
    if (end == 1) return limit > 0 ? limit : MIN_PRICE;
    if (e < MIN_ELASTICITY) return na_value();
    // Where demand has fallen to ELASTIC_END_SHARE of the reference
    // quantity: c (p/c)^-e = share. Held within the float range, as every
    // price ends up in a float.
    double upper = c * std::exp(-std::log(ELASTIC_END_SHARE) / e);
    return std::isfinite(upper) ? std::fmin(upper, double(FLT_MAX)) : double(FLT_MAX);
  }
  double w = width_of(profile);
  // Kinds 1 and 2 end exactly half a width from the centre. Kinds 3 and 4 have endless tails, cut
  // where little is left: at 10 widths kind 4 still wants 0.5 * exp(-10), about 0.00002 of its
  // quantity.
  double reach = kind <= 2 ? w / 2 : kind == 3 ? 5 * w : 10 * w;
  return end == 0 ? c + reach : c - reach;
}

// Mean of the profile's prices from p upwards, which excess_supply uses to weight what is still
// wanted at p. Kinds 4 and 5 give their centre whatever p is.
double profile_mean_price(const float* profile, int k, double p) {
  if (k < 1) raise_profile_error(0);
  int kind = profile_kind(profile[0]);
  if (kind < 0 || kind > 5) raise_profile_error(MSG_PROFILE_KIND);
  if (kind == 0) return 0;
  if (k < fields_needed(kind)) raise_profile_error(0);
  double c = profile[1];
  if (kind >= 4) return c;
  double w = width_of(profile);
  double lo = c - w / 2, hi = c + w / 2;
  if (kind == 1) {
    if (p <= lo) return c;
    if (p >= hi) return p;
    // Midpoint between p and the upper end: with c = 10, w = 4 and p = 9 it is (9 + 12) / 2 =
    // 10.5.
    return (p + c + w / 2) / 2;
  }
  if (kind == 2) {
    if (p <= lo) return c;
    if (p >= hi) return p;
    // Integral of t * (1 - t) from m to 1, the first moment of the triangle's outer part with t
    // measured in half widths from the centre.
    auto area = [](double m) { return 1.0 / 6 - m * m / 2 + m * m * m / 3; };
    if (p > c) {
      // With c = 10, w = 4 and p = 11, m is 0.5 and area 1/12, giving 10 + 4 / 12 / 0.25 = 11.33,
      // a third of the way from p to the end at 12.
      double m = 2 * (p - c) / w;
      return c + w * area(m) / ((1 - m) * (1 - m));
    }
    double m = 2 * (c - p) / w;
    return c + (w / 2) * area(m) / (0.5 + m * m);
  }
  double d = std::fabs(p - c), delta = 1e-6 * w;
  double base = normal_cdf(d / w);
  // A forward difference of the cumulative curve stands for the density at p; the mean of a normal
  // tail is then the centre plus variance times density over the tail's share.
  double g = (normal_cdf((d + delta) / w) - base) / delta;
  double tail = p > c ? 1 - base : base;
  // Far out the tail can come out as 0 or less, which must not be divided by. The centre stands
  // in, and the next line lifts it to p, as no mean of prices from p upwards lies below p.
  double mean = tail <= 0 ? c : c + w * w * g / tail;
  return mean < p ? p : mean;
}

// Supply minus demand at price p, the function clear_market seeks a zero of: negative means
// shortage, positive surplus. In the two allocation modes b[0] holds the total supply, so b must
// not be written until the search is over.
double excess_supply(double p, const float* q, const float* profiles, int k, const float* b,
                     const float* supply_profiles, int n, int m, int ks, int mode) {
  double wanted = 0, weighted = 0;
  for (int i = 0; i < n; ++i) {
    const float* profile = profiles + size_t(i) * size_t(k);
    double want = profile_quantity_at_price(profile, k, p, q[i], PROFILE_DEMAND);
    wanted += want;
    if (mode == CLEAR_ALLOCATE_PROFILED) weighted += want * profile_mean_price(profile, k, p);
  }
  if (mode == CLEAR_ALLOCATE) return b[0] - wanted;
  if (mode == CLEAR_ALLOCATE_PROFILED) {
    // With nothing wanted the price is the first requester's centre; without
    // requesters (or centres) there is none, and 0 stands for it.
    double average = wanted != 0 ? weighted / wanted : (n > 0 && k > 1 ? double(profiles[1]) : 0.0);
    return profile_quantity_at_price(supply_profiles, ks, average, b[0], PROFILE_SUPPLY) - wanted;
  }
  double offered = 0;
  for (int j = 0; j < m; ++j)
    offered += profile_quantity_at_price(supply_profiles + size_t(j) * size_t(ks), ks, p, b[j], PROFILE_SUPPLY);
  return offered - wanted;
}

// Rounds the allocations whose code is 10 or more to whole numbers by largest remainder. For 2.5,
// 3.75 and 1.75 the fractions sum to 2, so the two 0.75 parts are rounded up and the result is 2,
// 4, 2, still 8 in total. A leftover below one unit is dropped.
void integer_allocations(float* b, int n, const float* profiles, int k) {
  if (k < 1) return;
  auto flagged = [&](int i) { return profiles[size_t(i) * size_t(k)] >= 10; };
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (!flagged(i)) continue;
    any = true;
    // One flagged allocation above a million leaves them all unrounded; this pass finishes before
    // anything is written.
    if (b[i] > 1e6f) return;
  }
  if (!any) return;
  double remainder = 0;
  for (int i = 0; i < n; ++i)
    if (flagged(i)) remainder += double(b[i]) - std::trunc(double(b[i]));
  // The margin below 1 lets fractions that should sum to a whole unit count as one despite
  // rounding error.
  while (remainder > 0.999) {
    int best = -1;
    double best_part = 0;
    for (int i = 0; i < n; ++i) {
      if (!flagged(i)) continue;
      double part = double(b[i]) - std::trunc(double(b[i]));
      // On equal fractions the earlier element wins. An element already raised has no fraction
      // left and is not picked again.
      if (part > best_part) {
        best_part = part;
        best = i;
      }
    }
    if (best < 0) break;
    b[best] = float(std::trunc(double(b[best])) + 1);
    remainder -= 1;
  }
  for (int i = 0; i < n; ++i)
    if (flagged(i)) b[i] = float(std::trunc(double(b[i])));
}

double clear_market(const float* q, const float* profiles, int n, int k, float* b, const float* supply_profiles,
                    int m, int ks, int mode) {
  // Codes from 10 up ask for whole-number allocations, which have no meaning when only a price is
  // sought.
  const double code_limit = mode == CLEAR_PRICE_ONLY ? 5 : 15;
  double lo = 0, hi = 0;
  bool bounded = false;
  auto widen = [&](const float* profile, int fields) {
    if (fields < 1) raise_profile_error(0);
    double code = profile[0];
    // Written as a negated range test so that a NaN code is rejected too.
    if (!(code >= 0 && code <= code_limit)) raise_profile_error(MSG_PROFILE_KIND);
    for (int end = 0; end < 2; ++end) {
      double bound = profile_price_bound(profile, fields, end);
      if (is_na(float(bound)) || !std::isfinite(bound)) continue;
      if (!bounded || bound < lo) lo = bound;
      if (!bounded || bound > hi) hi = bound;
      bounded = true;
    }
  };
  for (int i = 0; i < n; ++i) widen(profiles + size_t(i) * size_t(k), k);
  if (mode == CLEAR_PRICE_ONLY)
    for (int j = 0; j < m; ++j) widen(supply_profiles + size_t(j) * size_t(ks), ks);

  double demand = 0, supply = 0;
  for (int i = 0; i < n; ++i)
    if (q[i] > 0) demand += q[i];
  if (mode == CLEAR_PRICE_ONLY) {
    for (int j = 0; j < m; ++j)
      if (b[j] > 0) supply += b[j];
  } else if (b[0] > 0) {
    supply = b[0];
  }
  // Excess that counts as zero, relative to the larger side: with 1000 wanted it is 0.001.
  const double tol = 1e-6 * std::fmax(demand, supply);

  if (!bounded) {
    if (mode == CLEAR_PRICE_ONLY) return na_value();
    lo = 0;
    hi = DEFAULT_HIGH_PRICE;
  }
  auto excess = [&](double p) { return excess_supply(p, q, profiles, k, b, supply_profiles, n, m, ks, mode); };

  const double mid = (lo + hi) / 2, step = (hi - lo) / 10;
  const double f_mid = excess(mid);
  double x_lo = mid, x_hi = mid, f_lo = f_mid, f_hi = f_mid;
  bool sign_change = f_mid == 0;
  if (f_mid < 0) {
    // Walks from the middle towards the end where the sign may change, keeping the last two prices
    // as the bracket. The half step of slack lets the fifth probe land on hi despite rounding:
    // with a range of 8 to 12 it tries 10.4, 10.8 and so on to 12. Without a sign change f_hi is
    // left as the excess at hi, which the shortage case needs.
    for (double x = mid + step; x - step / 2 < hi; x += step) {
      double f = excess(x);
      x_lo = x_hi;
      f_lo = f_hi;
      x_hi = x;
      f_hi = f;
      if (f >= 0) {
        sign_change = true;
        break;
      }
    }
  } else if (f_mid > 0) {
    for (double x = mid - step; x + step / 2 > lo; x -= step) {
      double f = excess(x);
      x_hi = x_lo;
      f_hi = f_lo;
      x_lo = x;
      f_lo = f;
      if (f <= 0) {
        sign_change = true;
        break;
      }
    }
  }

  // Copied now because b[0] is also the first requester's result and is overwritten while the
  // supply is still needed.
  const float supply_given = mode == CLEAR_PRICE_ONLY ? 0.0f : b[0];
  if (sign_change) {
    double price = x_lo, f_last = f_lo;
    if (std::fabs(f_lo) > tol) {
      double f_prev = 0;
      for (int round = 0; round < CLEARING_ROUNDS; ++round) {
        if (x_hi - x_lo <= 1e-6 * (hi - lo)) break;
        // False position between the bracket's ends: excesses of -20 at 10 and 30 at 11 give 10.4.
        // When the last two excesses differ by less than tol the interpolation has stalled, and
        // the midpoint is taken instead. The bracket keeps f_lo below 0 and f_hi at or above it,
        // so the divisor is not zero.
        double x = std::fabs(f_last - f_prev) >= tol ? x_lo - (x_hi - x_lo) * f_lo / (f_hi - f_lo)
                                                      : (x_lo + x_hi) / 2;
        double f = excess(x);
        if (f < 0) {
          x_lo = x;
          f_lo = f;
        } else {
          x_hi = x;
          f_hi = f;
        }
        f_prev = f_last;
        f_last = f;
        price = x;
        if (std::fabs(f) <= tol) break;
      }
    }
    // The search can also stop on a narrow interval where the excess jumps past zero. Only a miss
    // a hundred times beyond tol is reported.
    if (std::fabs(f_last) > 100 * tol)
      report_numbered(LEVEL_ERROR, MSG_CLEARING_INEXACT, builtin_current_variable().c_str(), double(sim_time));
    // Must return before the loop below, since in this mode b is the caller's supply and stays
    // unchanged.
    if (mode == CLEAR_PRICE_ONLY) return price;
    for (int i = 0; i < n; ++i)
      b[i] = float(profile_quantity_at_price(profiles + size_t(i) * size_t(k), k, price, q[i], PROFILE_DEMAND));
    integer_allocations(b, n, profiles, k);
    return mode == CLEAR_ALLOCATE ? price : 0;
  }

  if (f_mid > 0) {
    // Surplus at every price: every request in full, as given.
    if (mode == CLEAR_PRICE_ONLY) return lo;
    for (int i = 0; i < n; ++i) b[i] = q[i];
    integer_allocations(b, n, profiles, k);
    // The downward scan ended at lo, so f_lo is the supply left over there.
    return mode == CLEAR_ALLOCATE ? lo : f_lo;
  }

  // Shortage at every price: the supply is shared in proportion to what is
  // wanted at the highest price.
  if (mode == CLEAR_PRICE_ONLY) return hi;
  // In CLEAR_ALLOCATE s - f_hi is the total wanted at hi. Fixed requests of 40 and 80 against a
  // supply of 60 give f_hi = -60 and a factor of 60 / 120, so they get 20 and 40.
  const double s = supply_given;
  for (int i = 0; i < n; ++i)
    b[i] = s <= 0 ? 0.0f
                  : float(profile_quantity_at_price(profiles + size_t(i) * size_t(k), k, hi, q[i], PROFILE_DEMAND) *
                          s / (s - f_hi));
  integer_allocations(b, n, profiles, k);
  return mode == CLEAR_ALLOCATE ? hi : 0;
}

namespace {

[[noreturn]] void raise_shape_error(int text) { raise_profile_error(text); }

bool holds(const vector_arg& v, int64_t count) { return v.fits(0, count); }

}  // namespace

double allocate_by_priority(const vector_arg& allocations, const vector_arg& requests,
                            const vector_arg& profiles, double supply) {
  const int64_t n = allocations.length(), k = profiles.length();
  // The shapes are checked at every evaluation: the elements used move with
  // the equation's own subscripts, and a later element must not read past
  // its variable either.
  if (requests.dimensions == 0) raise_shape_error(1142);
  if (!holds(requests, n)) raise_shape_error(1143);
  if (allocations.dimensions == 0) raise_shape_error(1144);
  if (!holds(allocations, n)) raise_shape_error(1145);
  const int32_t family = requests.family_from_end(0);
  if (family != allocations.family_from_end(0)) raise_shape_error(1146);
  if (profiles.dimensions < 2 || profiles.family_from_end(1) != family) raise_shape_error(1147);
  if (!holds(profiles, n * k)) raise_shape_error(1148);
  // Must precede the write of the supply into the first allocation, which needs an element to
  // exist.
  if (n < 1) return na_value();

  // The supply travels in the first allocation's cell, and clear_market then overwrites all n
  // cells with the results. Its price is dropped; the function's value is the first allocation.
  allocations.first[0] = float(supply);
  clear_market(requests.first, profiles.first, int(n), int(k), allocations.first, nullptr, 0, 0, CLEAR_ALLOCATE);
  return allocations.first[0];
}

double allocate_by_priority_2d(const vector_arg& demand, const vector_arg& demand_profiles,
                               const vector_arg& supply, const vector_arg& supply_profiles) {
  const int64_t n = demand.length(), k = demand_profiles.length();
  const int64_t m = supply.length(), ks = supply_profiles.length();
  if (demand.dimensions == 0) raise_shape_error(1149);
  if (supply.dimensions == 0) raise_shape_error(1150);
  if (!holds(demand, n)) raise_shape_error(1151);
  if (!holds(supply, m)) raise_shape_error(1152);
  if (demand_profiles.dimensions < 2 || demand_profiles.family_from_end(1) != demand.family_from_end(0))
    raise_shape_error(1153);
  if (!holds(demand_profiles, n * k)) raise_shape_error(1154);
  if (supply_profiles.dimensions < 2 || supply_profiles.family_from_end(1) != supply.family_from_end(0))
    raise_shape_error(1155);
  if (!holds(supply_profiles, m * ks)) raise_shape_error(1156);
  // The supply cells are passed where allocations would be written, but CLEAR_PRICE_ONLY only
  // reads them. With no price bound on either side the result is NA.
  return clear_market(demand.first, demand_profiles.first, int(n), int(k), supply.first, supply_profiles.first,
                      int(m), int(ks), CLEAR_PRICE_ONLY);
}

double priority_profile_value(const vector_arg& quantity, const vector_arg& profile, double price, int side) {
  const int64_t k = profile.length();
  if (!holds(profile, k)) raise_shape_error(1148);
  check_vector_argument(quantity, 0, 1);
  // Called for its checks alone: it reports a short profile with the message for its kind, where
  // the next call would give the general one.
  profile_price_bound(profile.first, int(k), 0);
  return profile_quantity_at_price(profile.first, int(k), price, quantity.first[0], side);
}
