// Queries on the contents of a batch queue (133: items of (time entered,
// quantity)) or a conveyor of valued items (134: item j of n, counting from
// 0, has n - j steps left; items of (value carried, quantity)), found by the
// value slot that the queue drives.
#include <cfloat>

#include "engine/equations/run_arena.h"
#include "engine/equations/state_internal.h"

namespace {

// Stands for "no limit" in the queries below, as a unit count, a budget or an open end of a band.
constexpr double LARGEST = FLT_MAX;

// The quantity-weighted average of `measure` over the first `units` units.
template <class Measure>
double average_of_first(const function_state* r, double units, Measure measure, bool* any) {
  double seen = 0, weighted = 0, taken = 0;
  for (int32_t j = 0; j < r->length; ++j) {
    double q = r->queue[size_t(j)].value;
    double take = seen + q >= units ? units - seen : q;
    weighted += take * measure(j);
    taken += take;
    if (seen + q >= units) break;
    seen += q;
  }
  *any = taken > 0;
  return *any ? weighted / taken : 0;
}

double batch_query(const function_state* r, double a, double b, int query) {
  const double now = sim_time, units = a > 0 ? a : LARGEST;
  const auto entered = [&](int32_t j) { return double(r->queue[size_t(j)].time); };
  switch (query) {
    case 137:
      for (int32_t j = 0; j < r->length; ++j)
        if (r->queue[size_t(j)].value > 0) return now - entered(j);
      return 0;
    case 138: {
      // Here a and b are ages, so they swap ends as entry times: at time 10, ages 2 to 5 select
      // entries from 5 to 8, both included. NA leaves its end open.
      double hi = is_na(float(a)) ? LARGEST : now - a, lo = is_na(float(b)) ? -LARGEST : now - b, sum = 0;
      for (int32_t j = 0; j < r->length; ++j)
        if (lo <= entered(j) && entered(j) <= hi) sum += r->queue[size_t(j)].value;
      return sum;
    }
    case 139: {
      bool any = false;
      double mean = average_of_first(r, units, entered, &any);
      // Without the test, an empty queue would report the current time as its average age.
      return any ? now - mean : 0;
    }
    default:
      return na_value();
  }
}

double conveyor_query(const function_state* r, double a, double b, int query) {
  const double dt = sim_dt;
  const int32_t n = r->length;
  const double units = a > 0 ? a : LARGEST;
  // Item 0 has the most time left, so averages over the first units start at the end farthest from
  // the exit.
  const auto remaining = [&](int32_t j) { return double(n - j) * dt; };
  const auto carried = [&](int32_t j) { return double(r->queue[size_t(j)].time); };
  const auto quantity = [&](int32_t j) { return double(r->queue[size_t(j)].value); };
  const double lo = is_na(float(a)) ? -LARGEST : a, hi = is_na(float(b)) ? LARGEST : b;
  bool any = false;
  switch (query) {
    case 137:
      return n * dt;
    case 138: {
      double sum = 0;
      for (int32_t j = 0; j < n; ++j)
        if (lo <= remaining(j) && remaining(j) <= hi) sum += quantity(j);
      return sum;
    }
    case 139:
      return average_of_first(r, units, remaining, &any);
    case 140:
    case 141: {
      if (n == 0) return na_value();
      double best = carried(0);
      for (int32_t j = 1; j < n; ++j)
        if (quantity(j) > 0 && (query == 140 ? carried(j) < best : carried(j) > best)) best = carried(j);
      return best;
    }
    case 142:
      return average_of_first(r, units, carried, &any);
    case 143: {
      double sum = 0;
      for (int32_t j = 0; j < n; ++j)
        if (lo <= carried(j) && carried(j) <= hi) sum += quantity(j);
      return sum;
    }
    case 144: {
      // Buys from item 0 on, the carried value being the price per unit. A budget of 10 against
      // prices 2 and 3 and quantities 2 and 4 buys 2 for 4, then 6 / 3 = 2 more, giving 4. The
      // cost stays below the budget until the return, so an item priced 0 never reaches the
      // division.
      double budget = a > 0 ? a : LARGEST, cost = 0, bought = 0;
      for (int32_t j = 0; j < n; ++j) {
        double with = cost + carried(j) * quantity(j);
        if (budget <= with) return bought + (budget - cost) / carried(j);
        cost = with;
        bought += quantity(j);
      }
      return bought;
    }
    default:
      return na_value();
  }
}

}  // namespace

double query_function_state(int32_t slot, double a, double b, int query) {
  if (query < 137 || query > 144) return na_value();
  const function_state* r = state_record_for_slot(slot);
  if (!r) return na_value();
  if (r->code == 133) return batch_query(r, a, b, query);
  if (r->code == 134) return conveyor_query(r, a, b, query);
  return na_value();
}

float query_family_service(uint32_t opcode, const uint32_t*, float* args, int count) {
  const run_arena& ar = interp_arena;
  // The first argument holds the bits of a descriptor's offset, not a number. It must fall on the
  // start of a four-word descriptor within the table.
  uint32_t descriptor = __builtin_bit_cast(uint32_t, args[0]);
  if (descriptor < ar.descriptors || descriptor >= ar.descriptors + 4 * ar.descriptor_count ||
      (descriptor - ar.descriptors) % 4 != 0)
    return na_value();
  uint32_t cell = ar.words[descriptor + VD_CURRENT];
  // A lower cell would wrap in the unsigned subtraction that gives the slot.
  if (cell < ar.value_vector) return na_value();
  // An omitted argument becomes 0, which means no limit for a unit count or budget but is a real
  // bound for a band.
  double a = count > 1 ? double(args[1]) : 0, b = count > 2 ? double(args[2]) : 0;
  return float(query_function_state(int32_t(cell - ar.value_vector), a, b, int(opcode)));
}
