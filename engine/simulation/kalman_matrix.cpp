// The Kalman filter's linear algebra over lower-triangle symmetric matrices
// and full row-major matrices.
#include <cmath>
#include <vector>

#include "engine/simulation/kalman_params.h"

namespace {

// Factors and inverts symmetric matrices, and multiplies them with full ones. Inversion takes two
// calls: cholesky_lower writes L, then invert_from_cholesky overwrites L with the inverse, so the
// second call needs a factor whose status was not 'S'. Sums accumulate in long double and are
// rounded to float only when stored. The product routines write results while still reading their
// inputs, so c must not overlap a or s.
constexpr long double NEARLY_SINGULAR = 1e-14L;

// Element (i, j) of a symmetric matrix in lower-triangle storage.
float sym(const float* s, int32_t i, int32_t j) { return i >= j ? s[lower_index(i, j)] : s[lower_index(j, i)]; }

}  // namespace

char cholesky_lower(const float* a, float* l, int32_t k) {
  char status = 'O';
  for (int32_t i = 0; i < k; ++i) {
    for (int32_t j = 0; j <= i; ++j) {
      long double s = a[lower_index(i, j)];
      for (int32_t t = 0; t < j; ++t) s -= (long double)l[lower_index(i, t)] * l[lower_index(j, t)];
      if (j < i) {
        l[lower_index(i, j)] = float(s / l[lower_index(j, j)]);
        continue;
      }
      // A pivot of zero or less has no usable root. The rows before it are already written, so a
      // factorisation in place has lost part of A.
      if (s <= 0) return 'S';
      // Read before the root is stored, because L may share A's storage.
      long double diagonal = a[lower_index(i, i)];
      l[lower_index(i, i)] = float(std::sqrt(s));
      // The test is relative to the original diagonal: for 4, a pivot of 4e-14 or less gives 'W',
      // yet the factor is still completed.
      if (s <= std::fabs(diagonal) * NEARLY_SINGULAR) status = 'W';
    }
  }
  return status;
}

char invert_from_cholesky(float* l, int32_t k, float* lsave) {
  // L^-1, row by row: it is lower triangular too.
  std::vector<long double> inverse(lower_size(k), 0);
  for (int32_t i = 0; i < k; ++i) {
    // Leaves before l or lsave is written.
    if (l[lower_index(i, i)] == 0) return 'S';
    inverse[lower_index(i, i)] = 1.0L / l[lower_index(i, i)];
    for (int32_t j = 0; j < i; ++j) {
      long double s = 0;
      // For L = (2; 1, 2), element (1, 0) is -(1 * 0.5) / 2 = -0.25.
      for (int32_t t = j; t < i; ++t) s += (long double)l[lower_index(i, t)] * inverse[lower_index(t, j)];
      inverse[lower_index(i, j)] = -s / l[lower_index(i, i)];
    }
  }
  if (lsave)
    for (size_t e = 0; e < inverse.size(); ++e) lsave[e] = float(inverse[e]);
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      long double s = 0;
      // The inverse is L^-T L^-1; terms below t = i vanish because L^-1 is lower triangular.
      for (int32_t t = i; t < k; ++t) s += inverse[lower_index(t, i)] * inverse[lower_index(t, j)];
      l[lower_index(i, j)] = float(s);
    }
  return 'O';
}

void sym_congruence(const float* a, const float* s, float* c, int32_t rows, int32_t k) {
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      long double sum = 0;
      for (int32_t p = 0; p < k; ++p)
        for (int32_t q = 0; q < k; ++q) sum += (long double)a[size_t(i) * k + p] * sym(s, p, q) * a[size_t(j) * k + q];
      c[lower_index(i, j)] = float(sum);
    }
}

void sym_congruence_t(const float* a, const float* s, float* c, int32_t k, int32_t cols) {
  for (int32_t i = 0; i < cols; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      long double sum = 0;
      for (int32_t p = 0; p < k; ++p)
        for (int32_t q = 0; q < k; ++q)
          sum += (long double)a[size_t(p) * cols + i] * sym(s, p, q) * a[size_t(q) * cols + j];
      c[lower_index(i, j)] = float(sum);
    }
}

void mul_full_by_sym(const float* a, const float* s, float* c, int32_t rows, int32_t k) {
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < k; ++j) {
      long double sum = 0;
      for (int32_t p = 0; p < k; ++p) sum += (long double)a[size_t(i) * k + p] * sym(s, p, j);
      c[size_t(i) * k + j] = float(sum);
    }
}

void mul_sym_by_full_t(const float* a, const float* s, float* c, int32_t rows, int32_t k) {
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j < rows; ++j) {
      long double sum = 0;
      for (int32_t p = 0; p < k; ++p) sum += (long double)sym(s, i, p) * a[size_t(j) * k + p];
      // The result has k rows of length rows, hence the stride.
      c[size_t(i) * rows + j] = float(sum);
    }
}
