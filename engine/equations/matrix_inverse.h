#pragma once
// The inverse of a square matrix held row by row in a subscripted variable
// (element (i, j) at offset i * n + j), by an LU decomposition with implicit
// partial pivoting and one back substitution per column.
#include <cstdint>
#include <vector>

#include "engine/equations/vector_argument.h"

// Writes the inverse of the n x n matrix A into R and returns R's first
// element. n is rounded (add 0.5, truncate). Both must hold n * n elements
// (message 1120 and abandonment otherwise). A singular matrix reports message
// 1179 and makes R all zeros. n below 1 leaves R alone and gives NA.
double matrix_inverse(const vector_arg& result, const vector_arg& source, double n);

// Crout decomposition of the n x n matrix `a` in place. Returns the sign of
// the row permutation (1 or -1), or 0 when the matrix is singular (a zero row
// or a zero pivot). `permutation` and `scales` hold n entries.
int lu_decompose(float* a, int n, int32_t* permutation, float* scales);
// Solves with the factors of lu_decompose; `b` is the right side on entry and
// the solution on return.
void lu_back_substitute(const float* a, int n, const int32_t* permutation, float* b);

// The next run allocates the workspace afresh.
void reset_matrix_workspace();

constexpr int MSG_MATRIX_SINGULAR = 1179;
