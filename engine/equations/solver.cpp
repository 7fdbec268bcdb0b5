// Simultaneous equation solver built-in.
#include "engine/equations/solver.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/equations/interpreter.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {

// Solves a set of residual equations for zero by Broyden's method. solve_implicit_system picks the
// starting values and the unknowns, broyden_solve points the shared workspace at the caller's
// arrays, and broyden_iterate repeats a step, a line search and a test of the residuals. Each
// trial point goes through evaluate_residuals, which writes the unscaled values into the caller's
// X, runs the current loop and reads the residuals back. The Jacobian is held as QR factors,
// updated from step to step and rebuilt by differences when the updates stop helping. As the
// workspace is one global object, a solve must not start inside another.
constexpr float MAX_STEP_FACTOR = 100.0f;
constexpr float GRADIENT_THRESHOLD = 0.000001f;
constexpr float UPDATE_THRESHOLD = 0.0001f;
constexpr float SUFFICIENT_DECREASE = 0.0001f;
constexpr float MIN_STEP = 0.0000001f;
constexpr float JACOBIAN_STEP = 0.0001f;
// Used only after a first factorisation found the matrix singular: a diagonal entry smaller than
// this in size is replaced by REPAIRED_DIAGONAL before the second attempt.
constexpr float SMALL_DIAGONAL = 0.0001f;
constexpr float REPAIRED_DIAGONAL = 0.0003f;

void run_current_loop_unguarded() {
  if (compiled_execute_curloop) {
    compiled_execute_curloop();
  } else if (current_loop_list) {
    const run_arena& ar = interp_arena;
    // The list is a run of block numbers in the arena ended by a 0 word, so a list without that
    // end would be read past its last block.
    for (uint32_t p = current_loop_list; ar.words[p]; ++p) interpret_code_block(ar.words[p]);
  } else if (interp_services.fpe_handler) {
    interp_services.fpe_handler();
  }
}

// One workspace for the engine, grown when a call needs more solution values
// and never shrunk within a run.
struct solver_workspace {
  int capacity = 0;
  int n = 0;
  // The four pointers are borrowed from the caller and set anew by each broyden_solve; x is
  // written to, the others are only read here.
  float* x = nullptr;
  const float* x_scales = nullptr;
  const float* f = nullptr;
  const float* f_scales = nullptr;
  std::vector<float> best_x, xs, xs_old, fvec, fvec_old, c, d, s, t, w, p, g, r, qt;
  float best_f = FLT_MAX;
  float fval = 0.0f;  // 1/2 the sum of the squared scaled residuals
};
solver_workspace ws;

void grow_solver_workspace(int n) {
  if (n <= ws.capacity) return;
  size_t size = size_t(n);
  for (auto* v : {&ws.best_x, &ws.xs, &ws.xs_old, &ws.fvec, &ws.fvec_old, &ws.c, &ws.d, &ws.s, &ws.t,
                  &ws.w, &ws.p, &ws.g})
    v->assign(size, 0.0f);
  // The old contents are dropped, not moved: nothing in the vectors or matrices has to survive
  // from one solve to the next.
  ws.r.assign(size * size, 0.0f);
  ws.qt.assign(size * size, 0.0f);
  ws.capacity = n;
}

// Rows are packed by the current n, not by the capacity, so with n = 3 the element (1, 2) is at
// index 5 even in a workspace grown for more.
float& r_at(int i, int j) { return ws.r[size_t(i) * size_t(ws.n) + size_t(j)]; }
float& qt_at(int i, int j) { return ws.qt[size_t(i) * size_t(ws.n) + size_t(j)]; }

// A zero scale would make the solver's variable meaningless and divide by
// zero; such an element is solved unscaled.
float x_scale(int i) {
  float s = ws.x_scales[i];
  return s == 0.0f || is_na(s) || !std::isfinite(s) ? 1.0f : s;
}

// Runs the residual equations at xs. A fault (reported by the runner, or a
// residual that is not a finite number) makes every scaled residual and f NA.
int evaluate_residuals(float* f_out) {
  const int n = ws.n;
  // The solver works on xs = scale * x, while the equations read the caller's X, so the scale is
  // divided out before they run.
  for (int i = 0; i < n; ++i) ws.x[i] = ws.xs[i] / x_scale(i);
  int result;
  try {
    result = solver_loop_runner();
  } catch (const engine_recovery& recovery) {
    if (recovery.level != LEVEL_RECOVER) throw;
    result = -1;
  }
  // The sign of the result steers the callers: positive means residuals were computed, negative a
  // fault, and 0 that nothing could be evaluated, which ends the solve.
  if (result > 0) {
    float sum = 0.0f;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
      float value = ws.f_scales[i] * ws.f[i];
      if (is_na(ws.f[i]) || !std::isfinite(value)) finite = false;
      ws.fvec[i] = value;
      sum += value * value;
    }
    float f = 0.5f * sum;
    if (!finite || !std::isfinite(f)) {
      result = -1;
    } else {
      // Difference probes and line search trials come through here too, so the best point may be
      // one the iteration itself never stepped to.
      if (f < ws.best_f) {
        ws.best_f = f;
        for (int i = 0; i < n; ++i) ws.best_x[i] = ws.x[i];
      }
      if (f_out) *f_out = f;
      return result;
    }
  }
  if (result < 0) {
    if (fpu_errors_watched()) fpu_trap_errors();
    for (int i = 0; i < n; ++i) ws.fvec[i] = na_value();
    if (f_out) *f_out = na_value();
    return -1;
  }
  return 0;
}

bool forward_difference_jacobian() {
  const int n = ws.n;
  std::vector<float> copy(ws.fvec.begin(), ws.fvec.begin() + n);
  for (int j = 0; j < n; ++j) {
    float old = ws.xs[j];
    float h = JACOBIAN_STEP * old;
    // A step relative to a zero value would be zero, so the bare constant is used; a value of 2
    // gets a step of 0.0002.
    if (h == 0.0f) h = JACOBIAN_STEP;
    ws.xs[j] = old + h;
    // Takes the difference that was really stored, since old + h is rounded to a float and the
    // quotient must divide by the step actually made.
    h = ws.xs[j] - old;
    int result = evaluate_residuals(nullptr);
    if (result == 0) return false;
    ws.xs[j] = old;
    for (int i = 0; i < n; ++i) {
      // A step lost to rounding gives a zero column: the diagonal repair of
      // the restart then takes over instead of a division by zero.
      if (h == 0.0f)
        r_at(i, j) = 0.0f;
      else
        r_at(i, j) = result < 0 ? copy[size_t(i)] / h : (ws.fvec[i] - copy[size_t(i)]) / h;
    }
  }
  // The probes overwrote fvec, so the residuals of the unperturbed point are put back; fval needs
  // no such care, as the probes pass null for it.
  for (int i = 0; i < n; ++i) ws.fvec[i] = copy[size_t(i)];
  return true;
}

// Householder QR of r; true when the matrix is singular.
bool qr_decompose() {
  const int n = ws.n;
  for (int k = 0; k < n - 1; ++k) {
    float scale = 0.0f;
    // Dividing the column by its largest entry keeps the sum of squares from overflowing or
    // vanishing.
    for (int i = k; i < n; ++i) scale = std::fmax(scale, std::fabs(r_at(i, k)));
    if (scale == 0.0f) {
      ws.c[k] = ws.d[k] = 0.0f;
      return true;
    }
    float sum = 0.0f;
    for (int i = k; i < n; ++i) {
      r_at(i, k) /= scale;
      sum += r_at(i, k) * r_at(i, k);
    }
    float sigma = std::sqrt(sum);
    // sigma takes the sign of the diagonal entry, so the addition below cannot cancel digits away.
    if (r_at(k, k) <= 0.0f) sigma = -sigma;
    r_at(k, k) += sigma;
    ws.c[k] = sigma * r_at(k, k);
    // The diagonal of R is kept in d, because the column itself now holds the Householder vector.
    // A column (3, 4) has scale 4, becomes (0.75, 1) with sigma 1.25, and gives c = 2.5 and d =
    // -5.
    ws.d[k] = -scale * sigma;
    for (int j = k + 1; j < n; ++j) {
      float dot = 0.0f;
      for (int i = k; i < n; ++i) dot += r_at(i, k) * r_at(i, j);
      float tau = dot / ws.c[k];
      for (int i = k; i < n; ++i) r_at(i, j) -= tau * r_at(i, k);
    }
  }
  ws.d[n - 1] = r_at(n - 1, n - 1);
  return ws.d[n - 1] == 0.0f;
}

// Turns rows i and i + 1 of r, and the same rows of qt, by one rotation so that their product is
// unchanged. The smaller argument is divided by the larger to avoid overflow: a = 3, b = 4 gives s
// = 0.8 and c = 0.6. Columns of r left of i are skipped, so both rows must already be zero there.
void plane_rotate(int i, float a, float b) {
  const int n = ws.n;
  float c, s;
  if (a == 0.0f) {
    c = 0.0f;
    s = b < 0.0f ? -1.0f : 1.0f;
  } else if (std::fabs(a) > std::fabs(b)) {
    float ratio = b / a;
    c = std::copysign(1.0f / std::sqrt(1.0f + ratio * ratio), a);
    s = ratio * c;
  } else {
    float ratio = a / b;
    s = std::copysign(1.0f / std::sqrt(1.0f + ratio * ratio), b);
    c = ratio * s;
  }
  for (int j = i; j < n; ++j) {
    float y = r_at(i, j), w = r_at(i + 1, j);
    r_at(i, j) = c * y - s * w;
    r_at(i + 1, j) = s * y + c * w;
  }
  for (int j = 0; j < n; ++j) {
    float y = qt_at(i, j), w = qt_at(i + 1, j);
    qt_at(i, j) = c * y - s * w;
    qt_at(i + 1, j) = s * y + c * w;
  }
}

// Refactors R + u v^T without a new decomposition, in about n * n work. Rotations from the bottom
// fold u into its first element, which leaves r with one extra diagonal below the main one; the
// product is then added to row 0 alone, and a second sweep clears that extra diagonal. u is
// overwritten.
void qr_update(float* u, const float* v) {
  const int n = ws.n;
  int k = n - 1;
  while (k > 0 && u[k] == 0.0f) --k;
  for (int i = k - 1; i >= 0; --i) {
    plane_rotate(i, u[i], -u[i + 1]);
    float a = std::fabs(u[i]), b = std::fabs(u[i + 1]);
    if (u[i] == 0.0f)
      u[i] = b;
    else if (a > b)
      u[i] = a * std::sqrt(1.0f + (u[i + 1] / u[i]) * (u[i + 1] / u[i]));
    else
      u[i] = b * std::sqrt(1.0f + (u[i] / u[i + 1]) * (u[i] / u[i + 1]));
  }
  for (int j = 0; j < n; ++j) r_at(0, j) += u[0] * v[j];
  for (int i = 0; i < k; ++i) plane_rotate(i, r_at(i, i), -r_at(i + 1, i));
}

void back_substitute() {
  const int n = ws.n;
  float* p = ws.p.data();
  // Solves R p = right-hand side in place from the last row up; the diagonal is read from d, so d
  // must match r and hold no zero.
  p[n - 1] /= ws.d[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    float sum = 0.0f;
    for (int j = i + 1; j < n; ++j) sum += r_at(i, j) * p[j];
    p[i] = (p[i] - sum) / ws.d[i];
  }
}

bool restart_jacobian() {
  const int n = ws.n;
  if (!forward_difference_jacobian()) return false;
  if (qr_decompose()) {
    // The failed decomposition has already overwritten r, so the differences are taken again
    // before the diagonal is repaired.
    if (!forward_difference_jacobian()) return false;
    for (int i = 0; i < n; ++i)
      if (std::fabs(r_at(i, i)) < SMALL_DIAGONAL) r_at(i, i) = REPAIRED_DIAGONAL;
    if (qr_decompose()) {
      report_message(LEVEL_ERROR, "Singular Jacobian");
      return false;
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) qt_at(i, j) = i == j ? 1.0f : 0.0f;
  // Builds the transposed Q by applying the stored Householder vectors to the identity, which must
  // happen before the loop below clears them out of r.
  for (int k = 0; k < n - 1; ++k) {
    if (ws.c[k] == 0.0f) continue;
    for (int j = 0; j < n; ++j) {
      float sum = 0.0f;
      for (int i = k; i < n; ++i) sum += r_at(i, k) * qt_at(i, j);
      float sigma = sum / ws.c[k];
      for (int i = k; i < n; ++i) qt_at(i, j) -= sigma * r_at(i, k);
    }
  }
  for (int i = 0; i < n; ++i) {
    // From here r is a plain upper triangle with its own diagonal, the form qr_update and the
    // products with r expect.
    r_at(i, i) = ws.d[i];
    for (int j = 0; j < i; ++j) r_at(i, j) = 0.0f;
  }
  return true;
}

// 0: sufficient decrease; 1: the step shrank below its minimum; -1: nothing
// to evaluate, or no further step can be computed.
int line_search(float stpmax, float f_old) {
  const int n = ws.n;
  float* p = ws.p.data();
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) sum += p[i] * p[i];
  float len = std::sqrt(sum);
  if (len > stpmax)
    for (int i = 0; i < n; ++i) p[i] *= stpmax / len;
  float slope = 0.0f;
  for (int i = 0; i < n; ++i) slope += ws.g[i] * p[i];
  float test = 0.0f;
  for (int i = 0; i < n; ++i) test = std::fmax(test, std::fabs(p[i]) / std::fmax(std::fabs(ws.xs_old[i]), 1.0f));
  // No step (or no finite one) can be taken from here.
  if (!(test > 0.0f) || !std::isfinite(test)) return 1;
  // The factor at which the largest relative change of an element falls to MIN_STEP: if the full
  // step changes one by 0.5, the search stops below 0.0000002.
  const float lambda_min = MIN_STEP / test;
  float lambda = 1.0f, lambda2 = 0.0f, f2 = 0.0f;
  bool have_f2 = false;
  auto step_to = [&](float at) {
    for (int i = 0; i < n; ++i) ws.xs[i] = ws.xs_old[i] + at * p[i];
    return evaluate_residuals(&ws.fval);
  };
  for (;;) {
    if (step_to(lambda) == 0) return -1;
    // An NA here means the trial point faulted, so no curve can be fitted to it; the step is cut
    // tenfold until the equations can be evaluated or the minimum is passed.
    while (is_na(ws.fval)) {
      lambda2 = lambda;
      lambda *= 0.1f;
      if (lambda < lambda_min) return 1;
      if (step_to(lambda) == 0) return -1;
    }
    if (lambda < lambda_min) return 1;
    const float f = ws.fval;
    // Asks for a small part of the decrease the slope promises, not just for any decrease, so that
    // steps cannot creep along without progress.
    if (f < f_old + SUFFICIENT_DECREASE * lambda * slope) return 0;
    float next;
    if (!have_f2) {
      // The quadratic through f_old, the slope and f at lambda; at lambda 1
      // this is the usual first backtrack. It also serves the first backtrack
      // after NA residuals shrank the step, where no earlier f is known.
      float den = 2.0f * (f - f_old - slope * lambda);
      // With f_old = 1, slope = -2 and f = 3 at lambda 1, den is 8 and the next lambda 0.25.
      next = den > 0.0f ? -slope * lambda * lambda / den : 0.5f * lambda;
      if (lambda != 1.0f) next = std::fmin(next, 0.5f * lambda);
    } else {
      if (std::fabs(f2) >= 10000000000.0f) {
        next = 0.0f;
      } else {
        // From the second backtrack on, a cubic is fitted through the last two trials. Where its
        // terms are too large to trust, next is set to 0, which the floor at the loop's end turns
        // into a tenth of lambda.
        float r1 = f - f_old - lambda * slope;
        float r2 = f2 - f_old - lambda2 * slope;
        float a = (r1 / (lambda * lambda) - r2 / (lambda2 * lambda2)) / (lambda - lambda2);
        float b = (-lambda2 * r1 / (lambda * lambda) + lambda * r2 / (lambda2 * lambda2)) / (lambda - lambda2);
        if (std::fabs(a) > 1000000.0f || std::fabs(b) > 1000000.0f) {
          next = 0.0f;
        } else if (a == 0.0f) {
          next = b != 0.0f ? -slope / (2.0f * b) : 0.5f * lambda;
        } else {
          float disc = b * b - 3.0f * a * slope;
          if (disc < 0.0f) return -1;
          next = (std::sqrt(disc) - b) / (3.0f * a);
        }
      }
      // Together with the floor below, this keeps each new lambda between a tenth and a half of
      // the last one.
      next = std::fmin(next, 0.5f * lambda);
    }
    lambda2 = lambda;
    f2 = f;
    have_f2 = true;
    // A step that is not a number falls back on the smallest shrink.
    lambda = next > 0.1f * lambda ? next : 0.1f * lambda;
  }
}

// broyden_iterate: the residuals faulted at the starting point.
constexpr int START_FAULT = -1;

// How the current Jacobian came about: by updates, by a fresh rebuild, or due to be rebuilt before
// the next step.
enum restart_state { RESTART_NONE = 0, RESTART_DONE = 1, RESTART_NEEDED = 2 };

// Returns 1 when the largest scaled residual is below the tolerance, 0 when the solve gave up, and
// START_FAULT when the first evaluation faulted.
int broyden_iterate(float tolerance, int iteration_limit) {
  const int n = ws.n;
  for (int i = 0; i < n; ++i) ws.xs[i] = x_scale(i) * ws.x[i];
  int first = evaluate_residuals(&ws.fval);
  if (first == -1) return START_FAULT;
  if (first == 0) return 0;

  int its = 0, restart = RESTART_NEEDED, check = 0;
  float f_old = ws.fval;
  for (;;) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += ws.xs[i] * ws.xs[i];
    const float stpmax = MAX_STEP_FACTOR * std::fmax(std::sqrt(sum), float(n));

    float worst = 0.0f;
    for (int i = 0; i < n; ++i) worst = std::fmax(worst, std::fabs(ws.fvec[i]));
    // Tested before the iteration limit, so a last permitted step that reaches the tolerance still
    // counts as solved.
    if (worst < tolerance) return 1;

    if (check != 0) {
      // The line search failed, so the iteration goes back to the point before it. If that step
      // already used a fresh Jacobian there is nothing better to try; otherwise one rebuild is
      // allowed.
      ws.xs = ws.xs_old;
      ws.fvec = ws.fvec_old;
      ws.fval = f_old;
      if (restart != RESTART_NONE) return 0;
      restart = RESTART_NEEDED;
    }
    if (its >= iteration_limit) return 0;

    bool needs_restart = restart == RESTART_NEEDED;
    if (!needs_restart) {
      float den = std::fmax(ws.fval, 0.5f * float(n));
      float test = 0.0f;
      for (int i = 0; i < n; ++i) test = std::fmax(test, std::fabs(ws.g[i]) * std::fmax(ws.xs[i], 1.0f) / den);
      needs_restart = test < GRADIENT_THRESHOLD;
    }
    if (!needs_restart) {
      restart = RESTART_NONE;
      for (int i = 0; i < n; ++i) ws.s[i] = ws.xs[i] - ws.xs_old[i];
      for (int i = 0; i < n; ++i) {
        float t = 0.0f;
        for (int j = i; j < n; ++j) t += r_at(i, j) * ws.s[j];
        ws.t[i] = t;
      }
      bool kept = false;
      for (int i = 0; i < n; ++i) {
        // w is what the old Jacobian failed to predict: the real change of the residuals less Q R
        // s. Parts no larger than rounding noise are zeroed, and if none is left the factors stay
        // as they are.
        float w = ws.fvec[i] - ws.fvec_old[i];
        for (int j = 0; j < n; ++j) w -= qt_at(j, i) * ws.t[j];
        if (std::fabs(w) >= UPDATE_THRESHOLD * (std::fabs(ws.fvec[i]) + std::fabs(ws.fvec_old[i])))
          kept = true;
        else
          w = 0.0f;
        ws.w[i] = w;
      }
      if (kept) {
        for (int i = 0; i < n; ++i) {
          float t = 0.0f;
          for (int j = 0; j < n; ++j) t += qt_at(i, j) * ws.w[j];
          ws.t[i] = t;
        }
        float den = 0.0f;
        for (int i = 0; i < n; ++i) den += ws.s[i] * ws.s[i];
        // A step lost to rounding carries no secant information.
        if (den == 0.0f) {
          needs_restart = true;
        } else {
          for (int i = 0; i < n; ++i) ws.s[i] /= den;
          qr_update(ws.t.data(), ws.s.data());
          // A zero on the diagonal would be divided by in back_substitute, so the Jacobian is
          // rebuilt instead.
          for (int i = 0; i < n && !needs_restart; ++i)
            if (r_at(i, i) == 0.0f) needs_restart = true;
          if (!needs_restart)
            for (int i = 0; i < n; ++i) ws.d[i] = r_at(i, i);
        }
      }
    }
    if (needs_restart) {
      if (!restart_jacobian()) return 0;
      restart = RESTART_DONE;
    }

    for (int i = 0; i < n; ++i) {
      float sum_g = 0.0f;
      for (int j = 0; j < n; ++j) sum_g += qt_at(i, j) * ws.fvec[j];
      ws.g[i] = sum_g;
    }
    // Multiplies by the transposed R in place, giving the gradient. i must run downwards, since
    // each sum reads elements up to i that have not been replaced yet.
    for (int i = n - 1; i >= 0; --i) {
      float sum_g = 0.0f;
      for (int j = 0; j <= i; ++j) sum_g += r_at(j, i) * ws.g[j];
      ws.g[i] = sum_g;
    }
    // Saved before the search moves xs: the next round needs this point both for the update and
    // for going back after a failed search.
    ws.xs_old = ws.xs;
    ws.fvec_old = ws.fvec;
    f_old = ws.fval;
    for (int i = 0; i < n; ++i) {
      float sum_p = 0.0f;
      for (int j = 0; j < n; ++j) sum_p += qt_at(i, j) * ws.fvec[j];
      ws.p[i] = -sum_p;
    }
    back_substitute();
    check = line_search(stpmax, f_old);
    ++its;
  }
}

int default_loop_runner() { return trevik_execute_curloop(); }

float time_value() {
  const run_arena& ar = interp_arena;
  if (ar.words && ar.value_vector) return ar.cells()[ar.value_vector];
  return sim_time;
}

int64_t rounded_int(double value) {
  double r = std::trunc(value + 0.5);
  // Written as a negated test so that a NaN, which fails every comparison, also ends at the lower
  // bound instead of reaching the integer cast.
  if (!(r > -2e9)) return -2000000000;
  if (r > 2e9) return 2000000000;
  return int64_t(r);
}

}  // namespace

int (*solver_loop_runner)() = default_loop_runner;
void (*solver_unguarded_runner)() = run_current_loop_unguarded;

void reset_solver_workspace() { ws = solver_workspace{}; }

int broyden_solve(float* x, const float* x_scales, const float* f, const float* f_scales, int n,
                  float tolerance, int iteration_limit) {
  if (n < 1) return 0;
  grow_solver_workspace(n);
  ws.n = n;
  ws.x = x;
  ws.x_scales = x_scales;
  ws.f = f;
  ws.f_scales = f_scales;
  ws.best_f = FLT_MAX;
  // Gives the recovery below a defined point to put back, even when a fault comes before any
  // finite residual was seen.
  for (int i = 0; i < n; ++i) ws.best_x[i] = x[i];
  int result;
  try {
    result = broyden_iterate(tolerance, iteration_limit);
  } catch (const engine_recovery& recovery) {
    // A fault inside the iterations: keep the best point found.
    if (recovery.level != LEVEL_RECOVER) throw;
    if (fpu_errors_watched()) fpu_trap_errors();
    for (int i = 0; i < n; ++i) ws.x[i] = ws.best_x[i];
    return 0;
  }
  if (result != START_FAULT) return result;
  // Outside the solver's guard, so that the run's own fault handling names
  // the failing equation.
  report_numbered(LEVEL_ERROR, MSG_SOLVER_START_FAULT);
  solver_unguarded_runner();
  return 0;
}

double solve_implicit_system(const vector_arg& x, const vector_arg& x_scales, const vector_arg& f,
                             const vector_arg& f_scales, const vector_arg& guesses, double count,
                             double fixed, double tolerance, double iteration_limit, double start_mode) {
  const int64_t n = rounded_int(count);
  const int64_t limit = rounded_int(iteration_limit);
  const int64_t mode = rounded_int(start_mode);
  const int64_t q = rounded_int(std::fabs(fixed));
  // A positive `fixed` holds the last q elements at their guesses, a negative one the first q.
  // With n = 5, 2 solves X[0] to X[2], and -2 solves X[2] to X[4] with the offset o = 2.
  const int64_t o = fixed < 0 ? q : 0;
  // X[0] is the result even when nothing is solved, so X needs it.
  check_vector_argument(x, 0, n > 1 ? n : 1);
  for (const vector_arg* v : {&x_scales, &f, &f_scales, &guesses}) check_vector_argument(*v, 0, n > 0 ? n : 0);

  float* X = x.first;
  const float* G = guesses.first;
  // Only a start takes all the guesses; later calls go on from the previous solution, refreshing
  // just the held elements, or filling in the NA ones when X[0] is NA.
  if (mode == 1 || sim_time == sim_initial_time) {
    for (int64_t i = 0; i < n; ++i) X[i] = G[i];
  } else if (is_na(X[0])) {
    for (int64_t i = 0; i < n; ++i)
      if (is_na(X[i])) X[i] = G[i];
  } else {
    int64_t from = fixed >= 0 ? n - q : 0, to = fixed >= 0 ? n : q;
    if (from < 0) from = 0;
    if (to > n) to = n;
    for (int64_t i = from; i < to; ++i) X[i] = G[i];
  }

  if (q >= n) {
    std::string name = builtin_current_variable();
    report_numbered(LEVEL_ERROR, MSG_SOLVER_NOTHING, int(n - q), name.c_str(), double(time_value()));
    return X[0];
  }

  solver_loop_runner();
  if (!broyden_solve(X + o, x_scales.first + o, f.first + o, f_scales.first + o, int(n - q), float(tolerance),
                     int(limit))) {
    report_numbered(LEVEL_ERROR, MSG_SOLVER_FAILED, builtin_current_variable().c_str(), double(time_value()));
    evaluate_residuals(nullptr);
  }
  return X[0];
}
