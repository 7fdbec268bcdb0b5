// Width-based and multi-source allocation built-ins.
#include "engine/equations/allocation.h"

#include <cmath>
#include <vector>

#include "engine/equations/market_clearing.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// The multi-source passes stop long before this unless they cycle without
// settling; a cycle is reported as shipments that do not settle.
constexpr int MULTI_SOURCE_PASS_LIMIT = 1000;
// Up to this pass the total change may rise from one pass to the next; after it, a single rise
// ends the run as not settling.
constexpr int MULTI_SOURCE_GROWTH_PASSES = 100;

// Scratch arrays shared by the calls and kept between them, so that repeated evaluations need not
// allocate. The multi-source arrays only grow, so elements past the current sizes are stale and
// loops must be bounded by the counts, not by size().
struct allocation_workspace {
  std::vector<int32_t> order;
  std::vector<float> requests, shipped, source_buffer, converted, destination_buffer, previous, spare;
};
allocation_workspace work;

// Truncates toward zero, held within the int range.
int64_t truncated_count(double n) {
  // Written as a negated test so that a NaN lands here too; it then counts as fewer than one
  // requester. Both limits fit an int, which the report call converts to.
  if (!(n > -2e9)) return -2000000000;
  if (n > 2e9) return 2000000000;
  return int64_t(std::trunc(n));
}

// Zero width: requester i is served in full above its priority, not at all
// below it. The price is the priority of the band where the supply, taken
// from the highest priority down, runs out.
float zero_width_price(const float* q, const float* p, const std::vector<int32_t>& order, float s) {
  // With requests 5 and 5 at priorities 1 and 2 and a supply of 7, the higher one takes 5, the
  // lower brings the sum to 10, and the price is 1.
  float taken = 0.0f;
  for (size_t at = order.size(); at-- > 0;) {
    taken += q[order[at]];
    if (taken >= s) return p[order[at]];
  }
  // The caller comes here only when its own total exceeds the supply, but it added in another
  // order; float rounding can leave this sum just short, and the lowest priority is then the
  // answer.
  return p[order[0]];
}

}  // namespace

void reset_allocation_workspace() { work = allocation_workspace{}; }

// Starts at the bottom of the lowest band, where everybody wants the full request, and raises the
// price from band edge to band edge. Demand is linear between edges, so the price is interpolated
// in the stretch where it falls to the supply. With requests 10 and 10, priorities 1 and 2, width
// 1 and supply 12, it starts at 0.5 with 8 to shed at 10 per unit of price, giving 1.3.
double find_allocation_price(const vector_arg& requests, const vector_arg& priorities, double n_value, double w,
                             double s_value) {
  const int64_t n = truncated_count(n_value);
  if (n < 1) {
    report_numbered(LEVEL_ERROR, MSG_TOO_FEW_REQUESTERS, int(n));
    return na_value();
  }
  check_vector_argument(requests, 0, n);
  check_vector_argument(priorities, 0, n);
  const float* q = requests.first;
  const float* p = priorities.first;
  const float h = float(w * 0.5);
  const float width = float(w);
  const float s = float(s_value);

  std::vector<int32_t>& order = work.order;
  order.resize(size_t(n));
  float total = 0.0f;
  for (int64_t i = 0; i < n; ++i) {
    order[size_t(i)] = int32_t(i);
    total += q[i];
  }
  // A shell sort of the indices by rising priority; the caller's arrays stay as they are.
  // Afterwards the front is the lowest priority and the back the highest.
  for (int64_t gap = n / 2; gap > 0; gap /= 2)
    for (int64_t i = gap; i < n; ++i)
      for (int64_t j = i; j >= gap && p[order[size_t(j)]] < p[order[size_t(j - gap)]]; j -= gap)
        std::swap(order[size_t(j)], order[size_t(j - gap)]);

  const int32_t first = order.front(), last = order.back();
  // These two exits leave 0 < s < total for the code below, which is what makes the division by
  // the total valid. The first price is the top of the highest band, where nobody receives
  // anything; the second is the bottom of the lowest, where everybody is served in full.
  if (s <= 0.0f) return p[last] + h;
  if (total <= s) return p[first] - h;
  // One common band: total 10, supply 4, priority 3 and width 2 give 4 - 2 * 4 / 10 = 3.2.
  if (p[last] == p[first]) return p[0] + h - width * s / total;
  // Must come before the slopes, which divide by the width. The negated test sends a NaN width
  // this way as well.
  if (!(width > 0.0f)) return zero_width_price(q, p, order, s);

  float x = p[first] - h;
  // The change in demand still needed, negative while demand exceeds the supply; slope is the
  // change in demand per unit of price.
  float g = s - total;
  float slope = -q[first] / width;
  size_t next_start = 1, next_end = 0;
  const size_t count = size_t(n);
  // Each pass consumes one band edge, so 2n passes meet them all.
  for (size_t pass = 0; pass < 2 * count && next_end < count; ++pass) {
    // Only the highest band is left, so the price is measured down from its top, free of the
    // rounding gathered in g. In the example above with supply 5 this gives 2.5 - 5 / 10 = 2. A
    // negligible last request would make the quotient meaningless, hence the band's top.
    if (next_start == count && next_end == count - 1) {
      const float q_last = q[last];
      return q_last > 1e-12f * s ? p[last] + h - width * s / q_last : p[last] + h;
    }
    const int32_t k = order[next_end];
    float x_next, change;
    // All bands have one width, so their tops rise in the same order as their bottoms, and two
    // indices into the one sorted list merge both kinds of edge. On a tie the ending band goes
    // first.
    if (next_start == count || p[k] + h <= p[order[next_start]] - h) {
      x_next = p[k] + h;
      change = q[k] / width;
      ++next_end;
    } else {
      const int32_t j = order[next_start];
      x_next = p[j] - h;
      change = -q[j] / width;
      ++next_start;
    }
    const float delta = slope * (x_next - x);
    // Both numbers are negative while demand falls: the supply is met before the next edge once
    // this stretch sheds at least what is needed. Between separate bands the slope can be 0, which
    // must not be divided by.
    if (delta <= g) return slope != 0.0f ? x + g / slope : x;
    g -= delta;
    slope += change;
    x = x_next;
  }
  return p[last] + h;
}

double allocate_by_priority_width(const vector_arg& allocations, const vector_arg& requests,
                                  const vector_arg& priorities, double n_value, double w, double s) {
  const double price = find_allocation_price(requests, priorities, n_value, w, s);
  const int64_t n = truncated_count(n_value);
  // The price search has already reported the error; this returns before any result is written.
  if (n < 1) return na_value();
  check_vector_argument(allocations, 0, n);
  const float* q = requests.first;
  const float* p = priorities.first;
  float* r = allocations.first;
  const float h = float(w * 0.5);
  // At zero width the price is itself one of the float priorities, so the equality tests below
  // need it in float again.
  const float x = float(price);
  if (!(w > 0)) {
    // Zero width: those above the price get their request, those at it share
    // what is left, so that the supply is used, not lost at the edge.
    double above = 0, at = 0;
    // Requests 4, 6 and 10 at priorities 1, 1 and 2 with supply 15 give price 1: the last gets 10,
    // the other two share 5 of 10 and get 2 and 3.
    for (int64_t i = 0; i < n; ++i) {
      if (p[i] > x) above += q[i];
      if (p[i] == x) at += q[i];
    }
    double share = at > 0 ? std::fmin(std::fmax((s - above) / at, 0.0), 1.0) : 0.0;
    for (int64_t i = 0; i < n; ++i) r[i] = p[i] > x ? q[i] : p[i] == x ? float(q[i] * share) : 0.0f;
    return r[0];
  }
  // Inside the band the share falls linearly from all at its bottom to nothing at its top; a price
  // equal to the priority gives half the request.
  for (int64_t i = 0; i < n; ++i) {
    if (x >= p[i] + h)
      r[i] = 0.0f;
    else if (x <= p[i] - h)
      r[i] = q[i];
    else
      r[i] = float(double(q[i]) * (double(p[i]) + h - x) / w);
  }
  return r[0];
}

// Does not return, so callers need no exit path of their own after it.
void raise_multi_source_error(int text) {
  report_numbered(LEVEL_ERROR, MSG_MULTI_SOURCE_ERROR, text ? message_text(text) : "?");
  abandon_evaluation();
}

namespace {

// Subscripts are counted from the last one, 0 being the last. Each check has its own message
// number, and the first failure abandons the evaluation, so later checks can rely on earlier ones.
void check_multi_source_shapes(const multi_source_args& a, int64_t ns, int64_t nd) {
  auto fail_if = [](bool failed, int text) {
    if (failed) raise_multi_source_error(text);
  };
  const int32_t fs = a.supplies.family_from_end(0), fd = a.capacities.family_from_end(0);
  fail_if(a.supplies.dimensions == 0, 1159);
  fail_if(!a.supplies.fits(0, ns), 1160);
  fail_if(a.capacities.dimensions == 0, 1161);
  fail_if(!a.capacities.fits(0, nd), 1162);
  const vector_arg& A = a.shipments;
  fail_if(A.dimensions < 2 || A.family_from_end(0) != fd || A.family_from_end(1) != fs, 1163);
  fail_if(!A.fits(0, ns * nd), 1164);
  // In the priority and profile arrays the last subscript is the field, so the source and
  // destination families sit at positions 1 and 2.
  const vector_arg& PD = a.destination_priorities;
  fail_if(PD.dimensions < 3 || PD.family_from_end(1) != fd || PD.family_from_end(2) != fs, 1165);
  fail_if(!PD.fits(0, int64_t(PD.length()) * nd * ns), 1166);
  const vector_arg& SP = a.source_profiles;
  fail_if(SP.dimensions < 2 || SP.family_from_end(1) != fs, 1167);
  fail_if(!SP.fits(0, int64_t(SP.length()) * ns), 1168);
  const vector_arg& DP = a.destination_profiles;
  fail_if(DP.dimensions < 2 || DP.family_from_end(1) != fd, 1169);
  fail_if(!DP.fits(0, int64_t(DP.length()) * nd), 1170);
  const vector_arg& PS = a.source_priorities;
  fail_if(PS.dimensions < 3 || PS.family_from_end(1) != fs || PS.family_from_end(2) != fd, 1171);
  fail_if(!PS.fits(0, int64_t(PS.length()) * nd * ns), 1172);
  const vector_arg& M = a.factors;
  fail_if(M.dimensions < 2 || M.family_from_end(0) != fd || M.family_from_end(1) != fs, 1173);
  fail_if(!M.fits(0, ns * nd), 1174);
}

void grow_allocation_workspace(size_t ns, size_t nd) {
  auto grow = [](std::vector<float>& v, size_t size) {
    if (v.size() < size) v.resize(size);
  };
  // The clearing routine reads the supply from the first buffer element even
  // when there are no requesters.
  grow(work.requests, nd);
  grow(work.shipped, ns);
  grow(work.source_buffer, nd > 0 ? nd : 1);
  grow(work.converted, ns);
  grow(work.destination_buffer, ns > 0 ? ns : 1);
  grow(work.previous, ns * nd);
  grow(work.spare, nd);
}

// Alternates two steps until the shipments stop moving: each source allocates its supply among
// destinations, then each destination allocates its capacity among what arrives. What a
// destination turns away is offered again by its source in the next pass.
float iterate_multi_source(const multi_source_args& a, size_t ns, size_t nd) {
  float* A = a.shipments.first;
  const float* S = a.supplies.first;
  const float* D = a.capacities.first;
  const float* M = a.factors.first;
  const int k_sp = int(a.source_profiles.length()), k_pd = int(a.destination_priorities.length());
  const int k_dp = int(a.destination_profiles.length()), k_ps = int(a.source_priorities.length());
  auto at = [nd](size_t i, size_t j) { return i * nd + j; };

  double total = 0;
  for (size_t i = 0; i < ns; ++i)
    if (S[i] > 0) total += S[i];
  for (size_t j = 0; j < nd; ++j)
    if (D[j] > 0) total += D[j];
  // A millionth of the mean of total supply and total capacity: 100 and 300 give 0.0002.
  const double threshold = total * 0.5 * 1e-6;

  float* r = work.requests.data();
  float* shipped = work.shipped.data();
  float* spare = work.spare.data();
  double change_before = 0;
  for (int pass = 1;; ++pass) {
    for (size_t i = 0; i < ns; ++i) {
      if (S[i] <= 0) {
        if (pass == 1)
          for (size_t j = 0; j < nd; ++j) A[at(i, j)] = 0.0f;
        continue;
      }
      if (pass == 1) {
        for (size_t j = 0; j < nd; ++j) {
          float factor = M[at(i, j)];
          // Requests are in source units, so capacity is divided by the factor: capacity 50,
          // factor 2 and supply 40 ask for 25.
          r[j] = D[j] < 0 || factor <= 0 ? 0.0f : std::fmin(D[j] / factor, S[i]);
        }
      } else {
        float sent = 0.0f;
        for (size_t j = 0; j < nd; ++j) sent += A[at(i, j)];
        // Until it is set again below, this element now holds what the destinations turned back:
        // 40 sent and 30 accepted leave 10 to place elsewhere.
        shipped[i] = std::fmax(shipped[i] - sent, 0.0f);
        for (size_t j = 0; j < nd; ++j) {
          float factor = M[at(i, j)];
          float room = spare[j] < 0 || factor <= 0 ? 0.0f : spare[j] / factor;
          r[j] = A[at(i, j)] + std::fmin(room, shipped[i]);
        }
      }
      float* buffer = work.source_buffer.data();
      // The buffer carries the supply in and the allocations out, so the supply must be stored
      // again before each call.
      buffer[0] = S[i];
      clear_market(r, a.destination_priorities.first + i * nd * size_t(k_pd), int(nd), k_pd, buffer,
                   a.source_profiles.first + i * size_t(k_sp), 1, k_sp, CLEAR_ALLOCATE_PROFILED);
      float sum = 0.0f;
      for (size_t j = 0; j < nd; ++j) {
        A[at(i, j)] = buffer[j];
        sum += buffer[j];
      }
      shipped[i] = sum;
    }
    for (size_t j = 0; j < nd; ++j) {
      if (D[j] <= 0) {
        spare[j] = 0.0f;
        continue;
      }
      float* q = work.converted.data();
      for (size_t i = 0; i < ns; ++i) q[i] = M[at(i, j)] * A[at(i, j)];
      float* buffer = work.destination_buffer.data();
      buffer[0] = D[j];
      // The result is kept as unused capacity, in destination units; the next source step divides
      // it by the factor to find the room left.
      spare[j] = float(clear_market(q, a.source_priorities.first + j * ns * size_t(k_ps), int(ns), k_ps, buffer,
                                    a.destination_profiles.first + j * size_t(k_dp), 1, k_dp,
                                    CLEAR_ALLOCATE_PROFILED));
      // A factor of 0 counts nothing at the destination, so the source step
      // requested nothing there; the shipment keeps its value.
      for (size_t i = 0; i < ns; ++i)
        if (M[at(i, j)] != 0.0f) A[at(i, j)] = buffer[i] / M[at(i, j)];
    }

    float* previous = work.previous.data();
    double change = 0;
    for (size_t c = 0; c < ns * nd; ++c) {
      if (pass > 1) change += std::fabs(double(previous[c]) - double(A[c]));
      previous[c] = A[c];
    }
    // Pass 1 has nothing to compare with and its change stays 0, which would pass for settled;
    // testing starts once a previous change from a real comparison exists.
    if (pass >= 3) {
      if (pass > MULTI_SOURCE_GROWTH_PASSES && change > change_before) raise_multi_source_error(MSG_SHIPMENTS_UNSETTLED);
      // Nothing moving at all is settled too, even when every supply and
      // capacity is 0 and so is the threshold.
      if (change < threshold || change == 0) break;
      if (pass >= MULTI_SOURCE_PASS_LIMIT) raise_multi_source_error(MSG_SHIPMENTS_UNSETTLED);
    }
    change_before = change;
  }
  return ns * nd > 0 ? A[0] : na_value();
}

}  // namespace

double allocate_multi_source(const multi_source_args& args) {
  const int64_t ns = args.supplies.length(), nd = args.capacities.length();
  // Checked at every evaluation: the elements used move with the equation's
  // subscripts.
  check_multi_source_shapes(args, ns, nd);
  grow_allocation_workspace(size_t(ns), size_t(nd));
  return iterate_multi_source(args, size_t(ns), size_t(nd));
}
