// Queries on the points of data variables, and their interpreter service.
#include "engine/equations/data_function.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/data_var.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"

namespace {

// Held as a double because the queries compute in double; data_family_service narrows their
// results back to float.
const double NA = double(na_value());

// The points of a data variable: axis index and value, in time order.
struct point {
  float time;
  float value;
};

// False when the slot has no data variable.
bool points_of(int32_t slot, std::vector<point>* out) {
  const data_var* v = find_data_variable(slot);
  if (!v) return false;
  out->clear();
  const std::vector<float>& axis = data_axis.times;
  size_t k = 0;
  // i walks the time axis and k the packed values, which have one entry per set bit, so k moves
  // only on a set bit. Presence 1,0,1 with values 5,7 gives 5 at axis[0] and 7 at axis[2]. A set
  // bit past the end of values still yields a point, valued NA.
  for (size_t i = 0; i < v->presence.size() && i < axis.size(); ++i)
    if (v->presence[i]) {
      out->push_back({axis[i], k < v->values.size() ? v->values[k] : na_value()});
      ++k;
    }
  return true;
}

double half_step() { return double(sim_dt) / 2; }

// Compared as float, the type the NA mark has when it arrives as an argument.
bool is_na_time(double t) { return float(t) == na_value(); }

}  // namespace

double data_value_at_time(int32_t slot, double t) {
  std::vector<point> p;
  if (!points_of(slot, &p)) return NA;
  if (is_na_time(t)) return p.empty() ? NA : double(p[0].value);
  // With sim_dt 0.5 and t 10 the window is 9.75 to 10.25, both ends included. The earliest point
  // inside it is taken, not the nearest.
  float hi = float(t + half_step()), lo = float(t - half_step());
  for (const point& q : p) {
    if (q.time > hi) break;
    if (q.time >= lo) return double(q.value);
  }
  return NA;
}

double data_value_step(int32_t slot, double t, double d) {
  std::vector<point> p;
  if (!points_of(slot, &p)) return NA;
  if (is_na_time(t)) return p.empty() ? NA : double(p[0].value);
  // The split lies half a step before t, so a point that rounding puts just short of t still
  // counts as the one at t. With sim_dt 1 and t 10, a point at 9.6 becomes next, not before.
  float m = float(t - half_step());
  const point* before = nullptr;
  const point* next = nullptr;
  for (const point& q : p) {
    if (q.time < m) {
      before = &q;
    } else {
      next = &q;
      break;
    }
  }
  if (!before && !next) return NA;
  // Beyond either end of the data the nearest end point's value holds, whatever d asks for.
  if (!before) return double(next->value);
  if (!next) return double(before->value);
  if (d > 0) return double(next->value);
  if (d < 0) return double(before->value);
  // Points (8, 2) and (12, 6) at t 10 give 2 + 2 * 4 / 4 = 4. The divisor is above zero because
  // before lies under m and next does not.
  return double(before->value) + (t - double(before->time)) * (double(next->value) - double(before->value)) /
                                     (double(next->time) - double(before->time));
}

double data_first_time(int32_t slot) {
  std::vector<point> p;
  if (!points_of(slot, &p) || p.empty()) return NA;
  return double(p.front().time);
}

double data_last_time(int32_t slot) {
  std::vector<point> p;
  if (!points_of(slot, &p) || p.empty()) return NA;
  return double(p.back().time);
}

double data_point_count(int32_t slot) {
  std::vector<point> p;
  if (!points_of(slot, &p)) return 0;
  // Points whose value is NA are counted too.
  return double(p.size());
}

double data_stat_in_range(int code, int32_t slot, double a, double b) {
  std::vector<point> p;
  if (!points_of(slot, &p)) return NA;
  if (a > b) std::swap(a, b);
  bool open_start = is_na_time(a), open_end = is_na_time(b);
  // The points kept are those from lo up to but not including hi. With sim_dt 1, a 2 and b 4 the
  // limits are 1.5 and 4.5, so points at 1, 2, 3, 4, 5 give g 1, n 4.
  float lo = float(a - half_step()), hi = float(b + half_step());
  // g: the points before the first one at or after lo; n: the points before
  // the first one at or after hi.
  size_t g = open_start ? 0 : p.size(), n = p.size();
  bool reached = open_start;
  for (size_t i = 0; i < p.size(); ++i) {
    if (!reached && p[i].time >= lo) {
      g = i;
      reached = true;
    }
    if (!open_end && p[i].time >= hi) {
      n = i;
      break;
    }
  }
  // Past this test at least one point is in range, which p[g] and the divisions by m rely on.
  if (!reached || g >= n) return NA;
  size_t m = n - g;
  double sum = 0, squares = 0;
  double low = double(p[g].value), high = low;
  for (size_t i = g; i < n; ++i) {
    double v = double(p[i].value);
    sum += v;
    squares += v * v;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  switch (code) {
    case 163: return low;
    case 164: return high;
    case 165: return sum / double(m);
    case 166: {
      if (m < 2) return NA;
      // Mean of the squares less the square of the mean: 2 and 4 give 20 / 2 - 9 = 1.
      double mean = sum / double(m);
      // Rounding can leave equal values a tiny negative variance.
      double variance = squares / double(m) - mean * mean;
      return std::sqrt(std::max(variance, 0.0));
    }
    case 180: {
      std::vector<float> sorted;
      for (size_t i = g; i < n; ++i) sorted.push_back(p[i].value);
      sort_floats(sorted.data(), int32_t(m));
      // Three points take sorted[1]; four average sorted[1] and sorted[2].
      if (m % 2) return double(sorted[m / 2]);
      return (double(sorted[m / 2 - 1]) + double(sorted[m / 2])) / 2;
    }
    default: return NA;
  }
}

void sort_floats(float* values, int32_t count) {
  // Ten values use gaps 5, 2, 1; the last pass, at gap 1, is a plain insertion sort that completes
  // the order. A count of 0 or 1 starts at gap 0 and does nothing.
  for (int32_t gap = count / 2; gap > 0; gap /= 2)
    for (int32_t i = gap; i < count; ++i)
      for (int32_t j = i; j >= gap && values[j] < values[j - gap]; j -= gap) std::swap(values[j], values[j - gap]);
}

float data_family_service(uint32_t opcode, const uint32_t*, float* a, int) {
  // The first cell is a vector-argument descriptor aimed at the variable's
  // element: its value slot is the element's offset in the value vector.
  const run_arena& ar = interp_arena;
  // The argument's bits are a word index into the arena, not a number to convert.
  uint32_t descriptor = __builtin_bit_cast(uint32_t, a[0]);
  if (!ar.words || descriptor < ar.descriptors || uint64_t(descriptor) + 4 > ar.size) return na_value();
  uint32_t cell = ar.words[descriptor + VD_CURRENT];
  if (cell < ar.value_vector) return na_value();
  int32_t slot = int32_t(cell - ar.value_vector);
  double r;
  switch (opcode) {
    case OP_DATA_AT: r = data_value_at_time(slot, a[1]); break;
    case OP_DATA_STEP: r = data_value_step(slot, a[1], a[2]); break;
    case OP_DATA_FIRST: r = data_first_time(slot); break;
    case OP_DATA_LAST: r = data_last_time(slot); break;
    case OP_DATA_COUNT: r = data_point_count(slot); break;
    case OP_DATA_MIN: case OP_DATA_MAX: case OP_DATA_MEAN: case OP_DATA_STDDEV: case OP_DATA_MEDIAN:
      // The opcode doubles as the statistic code, so these opcodes must keep the values that
      // data_stat_in_range switches on.
      r = data_stat_in_range(int(opcode), slot, a[1], a[2]);
      break;
    default: return na_value();
  }
  return static_cast<float>(r);
}

void bind_data_family() { interp_services.family[FAM_DATA] = data_family_service; }
