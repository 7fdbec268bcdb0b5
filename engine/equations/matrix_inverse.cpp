// Matrix inverse built-in.
#include "engine/equations/matrix_inverse.h"

#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// One workspace for the engine, grown when a call needs more, never shrunk
// within a run.
struct matrix_workspace {
  std::vector<float> matrix;
  // permutation[j] is the row swapped with row j at step j, so the swaps must be replayed in
  // ascending order.
  std::vector<int32_t> permutation;
  std::vector<float> scales;
  std::vector<float> column;
  // The largest n the four arrays were sized for.
  int capacity = 0;
};
matrix_workspace work;

void grow_matrix_workspace(int n) {
  // A smaller matrix reuses the front of the arrays, packed with its own n as row stride. Old
  // contents may remain, since every run overwrites the cells it reads.
  if (n <= work.capacity) return;
  work.matrix.assign(size_t(n) * size_t(n), 0.0f);
  work.permutation.assign(size_t(n), 0);
  work.scales.assign(size_t(n), 0.0f);
  work.column.assign(size_t(n), 0.0f);
  work.capacity = n;
}

}  // namespace

void reset_matrix_workspace() { work = matrix_workspace{}; }

int lu_decompose(float* a, int n, int32_t* permutation, float* scales) {
  auto at = [a, n](int i, int j) -> float& { return a[size_t(i) * size_t(n) + size_t(j)]; };
  int sign = 1;
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(at(i, j)));
    if (big == 0.0f) return 0;
    // The scale lets pivots be compared relative to the largest element of their own row. The
    // zero-row test above keeps this division defined.
    scales[i] = 1.0f / big;
  }
  // Column by column, the factors replace the matrix: U on and above the diagonal, L below it with
  // an implied diagonal of 1. For rows (2, 1) and (4, 3), the multiplier is 4 / 2 = 2 and the last
  // pivot is 3 - 2 * 1 = 1.
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      float s = at(i, j);
      for (int k = 0; k < i; ++k) s -= at(i, k) * at(k, j);
      at(i, j) = s;
    }
    float best = 0.0f;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      float s = at(i, j);
      for (int k = 0; k < j; ++k) s -= at(i, k) * at(k, j);
      at(i, j) = s;
      float merit = std::fabs(scales[i] * s);
      // The strict comparison keeps the upper row on a tie: in that example both merits are 1, so
      // no swap happens.
      if (merit > best) {
        best = merit;
        pivot = i;
      }
    }
    if (pivot != j) {
      // Whole rows move, including the multipliers already stored, so the factors stay consistent
      // with the permutation.
      for (int k = 0; k < n; ++k) std::swap(at(pivot, k), at(j, k));
      sign = -sign;
      // Only the displaced row's scale is kept, because row j takes no part in later pivot
      // choices.
      scales[pivot] = scales[j];
    }
    permutation[j] = pivot;
    if (at(j, j) == 0.0f) return 0;
    if (j < n - 1) {
      float divisor = at(j, j);
      for (int i = j + 1; i < n; ++i) at(i, j) /= divisor;
    }
  }
  return sign;
}

void lu_back_substitute(const float* a, int n, const int32_t* permutation, float* b) {
  auto at = [a, n](int i, int j) { return a[size_t(i) * size_t(n) + size_t(j)]; };
  // Leading zeros of b contribute nothing, so the inner sums start at the first nonzero entry,
  // which saves work on unit columns.
  int first_nonzero = -1;
  for (int i = 0; i < n; ++i) {
    int p = permutation[i];
    float s = b[p];
    // Replays the row swap on b during forward substitution. There is no division here because L's
    // diagonal is 1.
    b[p] = b[i];
    if (first_nonzero >= 0)
      for (int k = first_nonzero; k < i; ++k) s -= at(i, k) * b[k];
    else if (s != 0.0f)
      first_nonzero = i;
    b[i] = s;
  }
  // Runs from the last row up, as each unknown needs those after it. The divisors are U's pivots,
  // which lu_decompose must have found nonzero.
  for (int i = n - 1; i >= 0; --i) {
    float s = b[i];
    for (int k = i + 1; k < n; ++k) s -= at(i, k) * b[k];
    b[i] = s / at(i, i);
  }
}

double matrix_inverse(const vector_arg& result, const vector_arg& source, double n_value) {
  double rounded = std::trunc(n_value + 0.5);
  // Below 1 there is no matrix, and R's first element may not exist.
  if (!(rounded >= 1.0)) return na_value();
  int64_t cells = int64_t(rounded) * int64_t(rounded);
  check_vector_argument(result, 0, cells);
  check_vector_argument(source, 0, cells);
  int n = int(rounded);

  grow_matrix_workspace(n);
  float* a = work.matrix.data();
  // Decomposing a copy leaves A intact and lets R and A share storage.
  for (int64_t i = 0; i < cells; ++i) a[i] = source.first[i];

  float* r = result.first;
  if (lu_decompose(a, n, work.permutation.data(), work.scales.data()) == 0) {
    report_numbered(LEVEL_ERROR, MSG_MATRIX_SINGULAR, builtin_current_variable().c_str(), double(sim_time));
    for (int64_t i = 0; i < cells; ++i) r[i] = 0.0f;
    return r[0];
  }
  float* column = work.column.data();
  for (int j = 0; j < n; ++j) {
    // The substitution overwrites the column, so the unit vector is rebuilt for each j.
    for (int i = 0; i < n; ++i) column[i] = i == j ? 1.0f : 0.0f;
    lu_back_substitute(a, n, work.permutation.data(), column);
    for (int i = 0; i < n; ++i) r[size_t(i) * size_t(n) + size_t(j)] = column[i];
  }
  return r[0];
}
