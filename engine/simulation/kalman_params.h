#pragma once
// The Kalman filter's parameter file "kalman.prm" (keyword lines, then noise
// entries) and the linear algebra the filter is built from. Symmetric
// matrices are kept as their lower triangle, row i holding i + 1 values.
#include <cstdint>
#include <cstdio>
#include <vector>

struct kalman_options {
  bool cnht = false, cnre = false, cnrt = false, diqt = false, dire = false, dirt = false, idft = false,
       idht = false, idre = false, idrt = false, leas = false, nwre = true, stea = false, user = false;
  int32_t lagm = 4;
  float nsdw = 4.0f;
  int32_t subf = 1;
  int32_t nss = 1;
  int32_t debu = 0;
};

// A value of the file: a number, or a model variable's value slot whose
// value is taken when the run starts.
struct kalman_value {
  float number = 0;
  int32_t slot = -1;
};

// One noise entry: Q(row, column) and optionally P0(row, column), row >=
// column, both state indices (a level's slot less one).
struct kalman_noise_entry {
  int32_t row = 0, column = 0;
  kalman_value q;
  bool has_p0 = false;
  kalman_value p0;
};

struct kalman_parameters {
  kalman_options options;
  int32_t n = 0;  // states: the model's levels
  int32_t m = 0;  // measured series: the calibration elements
  std::vector<kalman_noise_entry> entries;
  FILE* debug = nullptr;  // "kalman.err" when DEBU asks for it
};
extern kalman_parameters kalman_params;

// Reads the parameter file at `path` for `levels` states and
// `calibration_series` measured series: 1, or 0 after 699 (no calibration
// series) or 700 (no file). Faulty lines report 702, 703, 704, 705, 1214 or
// 1215 at the line and the rest is still read.
int read_kalman_params(const char* path, int32_t levels, int32_t calibration_series);
// Closes the debug file and forgets the parameters.
void clear_kalman_params();

// Index of element (i, j), j <= i, of a lower-triangle matrix.
inline size_t lower_index(int32_t i, int32_t j) { return size_t(i) * size_t(i + 1) / 2 + size_t(j); }
inline size_t lower_size(int32_t k) { return size_t(k) * size_t(k + 1) / 2; }

// The Cholesky factor L of the symmetric k x k matrix A (L may be A):
// 'O' done, 'W' done but nearly singular, 'S' not positive definite.
char cholesky_lower(const float* a, float* l, int32_t k);
// Turns the factor L in place into the inverse of the factored matrix; with
// `lsave` the inverse factor is copied there first. 'O', or 'S' for a zero
// diagonal.
char invert_from_cholesky(float* l, int32_t k, float* lsave);
// C = A S A' (A full rows x k, S symmetric k x k, C symmetric rows x rows).
void sym_congruence(const float* a, const float* s, float* c, int32_t rows, int32_t k);
// C = A' S A (A full k x cols, S symmetric k x k, C symmetric cols x cols).
void sym_congruence_t(const float* a, const float* s, float* c, int32_t k, int32_t cols);
// C = A S (A full rows x k, S symmetric k x k, C full rows x k).
void mul_full_by_sym(const float* a, const float* s, float* c, int32_t rows, int32_t k);
// C = S A' (A full rows x k, S symmetric k x k, C full k x rows).
void mul_sym_by_full_t(const float* a, const float* s, float* c, int32_t rows, int32_t k);
