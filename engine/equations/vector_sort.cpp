// Sort order, ranks and reordering by an index vector.
#include <cmath>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

double refused(int message) {
  report_numbered(LEVEL_ERROR, message);
  return double(na_value());
}

}  // namespace

double vector_sort_order(const vector_arg& r, const vector_arg& v, double direction, int rank) {
  if (r.dimensions == 0) return refused(MSG_SORT_RESULT_SCALAR);
  if (v.dimensions == 0) return refused(MSG_SORT_SOURCE_SCALAR);
  if (r.length() != v.length()) return refused(MSG_SORT_LENGTHS);
  int64_t n = r.length();
  if (!r.fits(0, n) || !v.fits(0, n)) return refused(MSG_SORT_FIT);

  float s = direction > 0 ? 1.0f : -1.0f;
  std::vector<float> keys(static_cast<size_t>(n));
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    keys[size_t(i)] = s * v.first[i];
    order[size_t(i)] = int32_t(i);
  }
  // Shell sort: ties end where these exchanges leave them, not in source
  // order, and models depend on that.
  for (int64_t gap = n / 2; gap > 0; gap /= 2)
    for (int64_t i = gap; i < n; ++i)
      for (int64_t j = i; j >= gap && keys[size_t(order[size_t(j)])] < keys[size_t(order[size_t(j - gap)])]; j -= gap)
        std::swap(order[size_t(j)], order[size_t(j - gap)]);
  // R is written only now, so it may be the same variable as V.
  for (int64_t k = 0; k < n; ++k) {
    if (rank)
      r.first[order[size_t(k)]] = float(k + 1);
    else
      r.first[k] = float(order[size_t(k)]);
  }
  return double(r.first[0]);
}

double vector_reorder(const vector_arg& r, const vector_arg& s, const vector_arg& o) {
  if (r.dimensions == 0) return refused(MSG_REORDER_RESULT_SCALAR);
  if (s.dimensions == 0 || o.dimensions == 0) return refused(MSG_REORDER_SOURCE_SCALAR);
  if (r.length() != s.length() || r.length() != o.length()) return refused(MSG_REORDER_LENGTHS);
  int64_t n = r.length();
  if (!r.fits(0, n) || !s.fits(0, n) || !o.fits(0, n)) return refused(MSG_REORDER_FIT);

  // Every order value must name an element of the source before anything is
  // read or written: an index outside it would read another variable.
  std::vector<float> picked(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    double k = std::trunc(double(o.first[i]) + 0.5);
    if (!(k >= 0 && k < double(n))) {
      report_numbered(LEVEL_ERROR, MSG_VECTOR_ELEMENT_OUTSIDE, builtin_current_variable().c_str(),
                      double(sim_time));
      return double(na_value());
    }
    picked[size_t(i)] = s.first[int64_t(k)];
  }
  // Copied first, so R may be the source or the order variable itself.
  for (int64_t i = 0; i < n; ++i) r.first[i] = picked[size_t(i)];
  return double(r.first[0]);
}
