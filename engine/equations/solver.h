#pragma once
// The simultaneous equation solver: finds the values of a vector X that bring
// the residuals F, which the model's current loop computes from X, to zero.
// Broyden's method on a QR factorisation that is updated between Jacobians,
// with a backtracking line search and restarts from a finite-difference
// Jacobian. The solver's vectors are single precision, as the model's values.
#include <cstdint>

#include "engine/equations/vector_argument.h"

// Runs the residual equations (the current loop): -1 after a floating-point
// fault, 0 when there was nothing to run, else positive. Defaults to
// trevik_execute_curloop; tests put their own equations here.
extern int (*solver_loop_runner)();
// Runs the current loop outside any guard, so that the run's own fault
// handling reports the failing equation. Defaults to the compiled loop entry,
// else the blocks of the current loop, else the run's fault handler.
extern void (*solver_unguarded_runner)();

// The built-in: solution X, its scales SX, residuals F, their scales SF,
// guesses G, the count n, the number of fixed elements (negative: at the
// start), the tolerance on the largest scaled residual, the iteration limit
// and the start mode (1: start from the guesses every time). Returns X[0].
double solve_implicit_system(const vector_arg& x, const vector_arg& x_scales, const vector_arg& f,
                             const vector_arg& f_scales, const vector_arg& guesses, double count,
                             double fixed, double tolerance, double iteration_limit, double start_mode);

// Solves for the n values from `x` on (scales `x_scales`), driving
// f_scales * f to zero. 1 on convergence, 0 on failure (X then holds the
// last point, or after a fault the best point found).
int broyden_solve(float* x, const float* x_scales, const float* f, const float* f_scales, int n,
                  float tolerance, int iteration_limit);

// The next run allocates the workspace afresh.
void reset_solver_workspace();

constexpr int MSG_SOLVER_START_FAULT = 1176;
constexpr int MSG_SOLVER_NOTHING = 1177;
constexpr int MSG_SOLVER_FAILED = 1178;
