// The Kalman filter's steps: start, linearisation, covariance prediction and
// the measurement update with missing data, its gain modes and likelihood.
#include "engine/simulation/kalman_filter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/equations/interpreter.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/kalman_params.h"
#include "engine/simulation/payoff.h"

// Corrects a running model's levels from measured data with a Kalman filter linearised by finite
// differences. The start sizes the arrays from the model's levels and the payoff's measured
// elements, so it must come before the other steps. Between samples the covariance is carried
// forward with F; at a sample H is refreshed, the levels are corrected, the likelihood is added up
// and the covariance is formed again. The caller fills z and zhatp before an update, and F before
// a prediction that uses it. All of this shares kalman_state and works directly on the live
// simulation values.
kalman_state_t kalman_state;
// May be null. It is called at the end of an update, after the model's equations have been run
// again on the corrected levels, and also when a matrix failed.
void (*kalman_sample_observer)(double time) = nullptr;

namespace {

enum {
  MSG_NEARLY_SINGULAR = 692,
  MSG_NOT_UPDATED = 693,
  MSG_MATRIX_AT_SAMPLE = 694,
  MSG_DEBUG_P = 1111,
  MSG_DEBUG_Q = 1112,
  MSG_DEBUG_R = 1113,
  MSG_DEBUG_COVXP = 1114,
  MSG_DEBUG_INVERTED = 1115,
};

kalman_state_t& k = kalman_state;
const kalman_options& options() { return kalman_params.options; }

// Symmetric matrices keep only their lower triangle, so the indices are swapped when needed: (1,
// 3) reads the element stored for (3, 1).
float& lower(std::vector<float>& s, int32_t i, int32_t j) {
  return i >= j ? s[lower_index(i, j)] : s[lower_index(j, i)];
}
// Slot 0 of sim_values holds the time, so the filter's state 0 is the value in slot 1.
float* level(int32_t i) { return sim_values + 1 + i; }
// An NA residual is the mark of a missing measurement; the update sets it before any step asks.
bool present(int32_t j) { return !is_na(k.r[size_t(j)]); }

// A slot within range wins over the fixed number, so a noise setting can follow a model variable.
double value_now(const kalman_value& v) {
  if (v.slot >= 0 && v.slot < sim_slot_count) return sim_values[v.slot];
  return v.number;
}

// ---- the debug file ----

void debug_lower(const std::vector<float>& s, int32_t size) {
  FILE* f = kalman_params.debug;
  for (int32_t i = 0; i < size; ++i) {
    for (int32_t j = 0; j <= i; ++j) std::fprintf(f, "%12.4g ", double(s[lower_index(i, j)]));
    std::fputs("\n", f);
  }
}
void debug_vector(const std::vector<float>& v) {
  for (float x : v) std::fprintf(kalman_params.debug, "%12.4g ", double(x));
  std::fputs("\n", kalman_params.debug);
}
void debug_matrix(const char* title, const std::vector<float>& a, int32_t rows, int32_t cols, int first_row) {
  FILE* f = kalman_params.debug;
  std::fprintf(f, "%s", title);
  for (int32_t c = 0; c < cols; ++c) std::fprintf(f, "%-12d ", int(c + 1));
  std::fputs("\n", f);
  for (int32_t r = 0; r < rows; ++r) {
    std::fprintf(f, "%-12d ", int(r + first_row));
    for (int32_t c = 0; c < cols; ++c) std::fprintf(f, "%-12.4g ", double(a[size_t(r * cols + c)]));
    std::fputs("\n", f);
  }
}
// The message text is used as a printf format and receives one double, the current time.
void debug_titled(int message, const std::vector<float>& s, int32_t size) {
  if (!kalman_params.debug) return;
  std::fprintf(kalman_params.debug, message_text(message), double(sim_values[0]));
  debug_lower(s, size);
}

void debug_sample() {
  FILE* f = kalman_params.debug;
  if (!f) return;
  const double t = sim_values[0];
  std::fprintf(f, "\n\n****Time = %g;  Sample = %i \n", t, int(k.samples));
  std::fputs("predicted state xhatp:\n", f), debug_vector(k.xhatp);
  std::fputs("updated state xhat:\n", f), debug_vector(k.xhat);
  std::fputs("data z:\n", f), debug_vector(k.z);
  std::fputs("predicted data zhatp:\n", f), debug_vector(k.zhatp);
  std::fputs("residuals:\n", f), debug_vector(k.r);
  std::fprintf(f, "normalized residuals, time= %g  :\n", t), debug_vector(k.v);
  std::fputs("hrh - the measurement contribution\n", f), debug_lower(k.hrh, k.n);
  std::fprintf(f, "inverted covxp - (Time = %g)\n", t), debug_lower(k.covxp, k.n);
  std::fprintf(f, "updated state covariance - (Time = %g)\n", t), debug_lower(k.P, k.n);
  std::fprintf(f, "covzp - (Time = %g)\n", t), debug_lower(k.covzp, k.m);
  std::fprintf(f, "covzfi - (Time = %g)\n", t), debug_lower(k.covzfi, k.m);
  std::fprintf(f, "Determinant component of loglike - (Time = %g)\n%12.4g \n", t, k.determinant);
  std::fprintf(f, "sqresid component of loglike - (Time = %g)\n%12.4g \n", t, k.squares);
  std::fprintf(f, "sumsq - (Time = %g)\n%12.4g \n", t, k.sum_of_squares);
  std::fprintf(f, "loglike - (Time = %g)\n%12.4g \n", t, k.log_likelihood);
  std::fprintf(f, "The kalman gain - (Time = %g)\n", t);
  for (int32_t i = 0; i < k.n; ++i) {
    for (int32_t j = 0; j < k.m; ++j) std::fprintf(f, "%12.4g ", double(k.K[size_t(i * k.m + j)]));
    std::fputs("\n", f);
  }
  std::fputs("\n\n********************************\n\n", f);
}

// ---- steps of the update ----

// Factors the symmetric matrix in place and inverts it (the inverse factor
// into `factor_inverse` when given); the first status that is not 'O'.
char factor_and_invert(std::vector<float>& s, int32_t size, float* factor_inverse) {
  // The matrix is overwritten, so a caller that still needs the original must pass a copy, as is
  // done for R and hrh. Status 'W', nearly singular, stops the inversion just as an error does.
  char status = cholesky_lower(s.data(), s.data(), size);
  if (status != 'O') return status;
  return invert_from_cholesky(s.data(), size, factor_inverse);
}

// R's inverse and the measurement contribution hrh = H' R^-1 H.
char information_step() {
  const kalman_options& o = options();
  const int32_t n = k.n, m = k.m;
  // The change flags are cleared only on a complete sample. While a measurement is missing, H and
  // R are temporary versions, and results made from them must not be kept for later samples.
  if (!k.missing && (o.idht || o.cnht)) k.h_changed = false;
  if (k.r_changed) {
    if (!k.missing && o.cnrt) k.r_changed = false;
    if (!o.dirt) {
      k.R_inverse = k.R;
      char status = factor_and_invert(k.R_inverse, m, nullptr);
      if (status != 'O') return status;
      // When each level is measured directly, H' R^-1 H is simply R's inverse, so the product is
      // skipped.
      if (o.idht && !k.missing && m == n) {
        k.hrh = k.R_inverse;
        return 'O';
      }
    } else {
      std::fill(k.R_inverse.begin(), k.R_inverse.end(), 0.0f);
      for (int32_t i = 0; i < m; ++i) lower(k.R_inverse, i, i) = 1.0f / lower(k.R, i, i);
    }
  }
  if (o.idrt) return 'O';
  if (!o.dirt) {
    sym_congruence_t(k.H.data(), k.R_inverse.data(), k.hrh.data(), m, n);
  } else {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        // With a diagonal R, each measurement adds its product of H entries divided by its
        // variance. For one state with H entries 1 and 2 and variances 1 and 4, the sum is 1/1 +
        // 4/4 = 2.
        long double sum = 0;
        for (int32_t l = 0; l < m; ++l)
          sum += (long double)k.H[size_t(l * n + i)] * k.H[size_t(l * n + j)] / lower(k.R, l, l);
        lower(k.hrh, i, j) = float(sum);
      }
  }
  return 'O';
}

// Adds the gain times the residuals to the predicted state and writes the result into the live
// levels. A prediction of 10 with gain 0.5 and residual 4 gives 12. Missing residuals are left
// out, as their NA would otherwise enter the sum of each level.
void state_update() {
  for (int32_t i = 0; i < k.n; ++i) {
    long double sum = k.xhatp[size_t(i)];
    for (int32_t j = 0; j < k.m; ++j)
      if (present(j)) sum += (long double)k.K[size_t(i * k.m + j)] * k.r[size_t(j)];
    k.xhat[size_t(i)] = float(sum);
    *level(i) = k.xhat[size_t(i)];
  }
}

void gain_step() {
  const kalman_options& o = options();
  const int32_t n = k.n, m = k.m;
  // In this mode K is applied as it stands and is not computed here.
  if (o.user) {
    state_update();
    return;
  }
  if (o.leas) {
    if (o.idht && !k.missing && m == n) {
      for (int32_t i = 0; i < n; ++i) k.xhat[size_t(i)] = k.z[size_t(i)];
      return;
    }
    // The least-squares gain is (H' R^-1 H)^-1 H' R^-1, rebuilt only after H or R changed. With H
    // = 2 and R = 4, hrh is 1, K_prime is 2 and K is 0.5. If a matrix fails, the failure is
    // reported and the previous K is applied, which is all zeros if none was computed yet.
    if (k.h_changed || k.r_changed) {
      char status = 'O';
      if (o.idrt) sym_congruence_t(k.H.data(), k.R.data(), k.hrh.data(), m, n);
      else status = information_step();
      if (status != 'O') {
        kalman_report_failure(status, "RTIL");
        state_update();
        return;
      }
      // Inverted in a copy because hrh itself is needed later to form the updated covariance.
      k.hrh_inverse = k.hrh;
      status = factor_and_invert(k.hrh_inverse, n, nullptr);
      if (status != 'O') {
        kalman_report_failure(status, "HRHI");
        state_update();
        return;
      }
      if (o.idrt) {
        mul_sym_by_full_t(k.H.data(), k.hrh_inverse.data(), k.K.data(), m, n);
      } else {
        mul_sym_by_full_t(k.H.data(), k.hrh_inverse.data(), k.K_prime.data(), m, n);
        if (!o.dirt) {
          mul_full_by_sym(k.K_prime.data(), k.R_inverse.data(), k.K.data(), n, m);
        } else {
          for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < m; ++i)
              k.K[size_t(j * m + i)] = k.K_prime[size_t(j * m + i)] / lower(k.R, i, i);
        }
      }
    }
    state_update();
    return;
  }
  // The usual gain is covxp H' times the inverse of covzp, which innovation_step has already
  // inverted in place. covxp must still be the covariance itself here; the update inverts it only
  // afterwards. With H = 1, covxp = 4 and R = 1, covzp was 5 and the gain is 0.8.
  if (o.idht && !k.missing && m == n) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) k.K_prime[size_t(i * n + j)] = lower(k.covxp, i, j);
  } else {
    mul_sym_by_full_t(k.H.data(), k.covxp.data(), k.K_prime.data(), m, n);
  }
  mul_full_by_sym(k.K_prime.data(), k.covzp.data(), k.K.data(), n, m);
  state_update();
}

// Factors covzp, takes the determinant term, inverts it keeping the inverse
// factor in covzfi, then the gain. False when covzp failed.
bool innovation_step() {
  const int32_t m = k.m;
  char status = cholesky_lower(k.covzp.data(), k.covzp.data(), m);
  if (status == 'O' && !options().leas) {
    long double product = 1;
    // The determinant is the squared product of the factor's diagonal, so it must be read between
    // factoring and inverting. A 1 by 1 covzp of 9 has factor 3, and the term is log 9, about
    // 2.197.
    for (int32_t i = 0; i < m; ++i) product *= k.covzp[lower_index(i, i)];
    k.determinant = double(float(std::log(double(product * product))));
  }
  if (status == 'O') status = invert_from_cholesky(k.covzp.data(), m, k.covzfi.data());
  if (status != 'O') {
    kalman_report_failure(status, "COVZP");
    return false;
  }
  gain_step();
  return true;
}

// The state correction of the sample; false when the update stops.
bool measurement_step() {
  const kalman_options& o = options();
  const int32_t n = k.n, m = k.m;
  // Once more than nss samples have passed in this mode, the last gain is reused and no innovation
  // covariance is computed.
  if (o.stea && k.samples > o.nss) {
    state_update();
    return true;
  }
  // The innovation covariance is H covxp H' + R. With direct measurement of all levels, H drops
  // out and the two packed triangles, equal in length, are added element by element.
  if (k.propagation) {
    if (o.idht && !k.missing && m == n) {
      for (size_t i = 0; i < k.covzp.size(); ++i) k.covzp[i] = k.covxp[i] + k.R[i];
    } else {
      sym_congruence(k.H.data(), k.covxp.data(), k.covzp.data(), m, n);
      for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j <= i; ++j)
          if (!o.dirt || i == j) lower(k.covzp, i, j) += lower(k.R, i, j);
    }
    return innovation_step();
  }
  // Here the residuals count as already normalised, so their plain squares are summed and covzp is
  // not needed.
  if (o.idre) {
    k.squares = 0;
    for (int32_t j = 0; j < m; ++j)
      if (present(j)) {
        k.v[size_t(j)] = k.r[size_t(j)];
        k.squares += double(k.r[size_t(j)]) * k.r[size_t(j)];
      }
    gain_step();
    return true;
  }
  // The scaling matrices are rebuilt from Rest while nwre is set; o.cnre clears the flag so that
  // this happens once.
  if (k.nwre) {
    if (o.cnre) k.nwre = false;
    if (!o.dire) {
      // A copy is taken because innovation_step replaces covzp by its inverse, while Rest must
      // survive for a later rebuild.
      k.covzp = k.Rest;
      return innovation_step();
    }
    long double product = 1;
    std::fill(k.covzfi.begin(), k.covzfi.end(), 0.0f);
    for (int32_t l = 0; l < m; ++l) {
      const float rest = lower(k.Rest, l, l);
      // For a diagonal estimate the inverse and its root are direct: a Rest of 4 gives 0.25 in
      // covzp, 0.5 in covzfi, and log 4 in the determinant. The product is not squared, as these
      // are variances and not factor entries.
      lower(k.covzp, l, l) = 1.0f / rest;
      lower(k.covzfi, l, l) = std::sqrt(lower(k.covzp, l, l));
      product *= rest;
    }
    if (!o.leas) k.determinant = double(float(std::log(double(product))));
  }
  gain_step();
  return true;
}

// Adds this sample's squared normalised residuals to the running sum, and takes half of squares
// plus determinant off the log likelihood. With covzfi 0.5, residual 4 and determinant log 4, v is
// 2, squares is 4 and the log likelihood falls by about 2.693.
void likelihood() {
  if (!k.propagation && options().idre) {
    k.sum_of_squares += k.squares;
    k.log_likelihood -= 0.5 * (k.squares + k.determinant);
    return;
  }
  k.squares = 0;
  for (int32_t i = 0; i < k.m; ++i) {
    if (!present(i)) continue;
    long double v = 0;
    for (int32_t j = 0; j <= i; ++j)
      if (present(j)) v += (long double)k.covzfi[lower_index(i, j)] * k.r[size_t(j)];
    k.v[size_t(i)] = float(v);
    k.squares += double(v * v);
  }
  k.sum_of_squares += k.squares;
  k.log_likelihood -= 0.5 * (k.squares + k.determinant);
}

// Recomputes what depends on the levels after a correction, so that auxiliaries and rates do not
// keep values from the uncorrected state.
void model_code_again() {
  exec_comp_tstep();
  exec_comp_aux();
  exec_comp_rate();
}

}  // namespace

void kalman_report_failure(char status, const char* code) {
  // The code is kept even when message_quiet suppresses the messages, so the failure can still be
  // seen in the state.
  k.failure = code;
  if (message_quiet > 1) return;
  if (status == 'W') {
    report_numbered(LEVEL_WARNING, MSG_NEARLY_SINGULAR);
    report_numbered(LEVEL_WARNING, MSG_MATRIX_AT_SAMPLE, code, int(k.samples));
  } else {
    report_numbered(LEVEL_ERROR, MSG_NOT_UPDATED);
    report_numbered(LEVEL_CONTINUATION, MSG_MATRIX_AT_SAMPLE, code, int(k.samples));
  }
}

void kalman_start_run() {
  const kalman_options& o = options();
  k = kalman_state_t{};
  const int32_t n = sim_level_count - 1;
  k.n = n > 0 ? n : 0;
  // The order of the 'C' elements fixes the measurement index. The loop that fills R below counts
  // them the same way, so R's row j belongs to measured[j].
  for (const payoff_element& p : run_payoff.elements)
    if (p.kind == 'C') k.measured.push_back(p.value_slot);
  k.m = int32_t(k.measured.size());
  const size_t nn = lower_size(k.n), mm = lower_size(k.m);
  k.xhat.assign(size_t(k.n), 0);
  k.xhatp.assign(size_t(k.n), 0);
  // Data starts as NA, so a measurement that has not been supplied is treated as missing and not
  // as zero.
  k.z.assign(size_t(k.m), na_value());
  k.zhatp.assign(size_t(k.m), 0);
  k.r.assign(size_t(k.m), 0);
  k.v.assign(size_t(k.m), 0);
  k.F.assign(size_t(k.n) * size_t(k.n), 0);
  k.H.assign(size_t(k.m) * size_t(k.n), 0);
  k.H_saved = k.H;
  k.K_prime.assign(size_t(k.n) * size_t(k.m), 0);
  k.K = k.K_prime;
  for (std::vector<float>* s : {&k.Q, &k.P, &k.covxp, &k.hrh, &k.hrh_inverse}) s->assign(nn, 0);
  for (std::vector<float>* s : {&k.R, &k.R_saved, &k.R_inverse, &k.covzp, &k.covzfi, &k.Rest}) s->assign(mm, 0);
  k.r_changed = true;
  k.nwre = o.nwre;
  // The least-squares and user modes carry no covariance forward; kalman_predict_covariance
  // returns at once for them.
  k.propagation = !o.leas && !o.user;

  // Each level starts with variance 1 unless an entry below gives its own initial value.
  for (int32_t i = 0; i < k.n; ++i) lower(k.P, i, i) = 1;
  for (const kalman_noise_entry& e : kalman_params.entries) {
    // Only lower-triangle entries within the state are taken; one with its column beyond its row
    // is skipped, not mirrored.
    if (e.row < 0 || e.row >= k.n || e.column < 0 || e.column > e.row) continue;
    if (e.has_p0) lower(k.P, e.row, e.column) = float(value_now(e.p0));
    lower(k.Q, e.row, e.column) = float(value_now(e.q));
  }
  // An update that comes before any prediction then still has a covariance to work with.
  k.covxp = k.P;
  for (int32_t i = 0; i < k.n; ++i) k.xhat[size_t(i)] = k.xhatp[size_t(i)] = *level(i);
  int32_t j = 0;
  for (const payoff_element& p : run_payoff.elements) {
    if (p.kind != 'C') continue;
    const double w = p.weight_slot >= 0 && p.weight_slot < sim_slot_count ? sim_values[p.weight_slot] : p.weight_number;
    lower(k.R, j, j) = float(w);
    ++j;
  }
  // The least-squares and user modes scale their residuals by the estimate
  // of the measurement covariance; it starts as R.
  k.Rest = k.R;
  debug_titled(MSG_DEBUG_P, k.P, k.n);
  debug_titled(MSG_DEBUG_Q, k.Q, k.n);
  debug_titled(MSG_DEBUG_R, k.R, k.m);
}

// Moves one level at a time, runs the model code again and takes forward differences. Mode 0 fills
// H only, mode 1 fills F only, and another mode fills both.
void linearise_model(int mode) {
  const int32_t n = k.n, m = k.m;
  if (n <= 0) return;
  // The whole value vector is saved, not just the levels, because the model code also overwrites
  // auxiliaries.
  std::vector<float> values(sim_values, sim_values + sim_slot_count);
  std::vector<float> rates(sim_rates, sim_rates + sim_level_count);
  // The rates and measured values at the current state, computed now so that
  // both sides of each difference come from the same code.
  std::vector<float> rates_before;
  std::vector<float> measured_before(static_cast<size_t>(m));
  if (mode != 0) {
    exec_comp_rate();
    rates_before.assign(sim_rates, sim_rates + sim_level_count);
  }
  for (int32_t l = 0; l < m; ++l) {
    const int32_t slot = k.measured[size_t(l)];
    measured_before[size_t(l)] = slot >= 0 && slot < sim_slot_count ? sim_values[slot] : 0.0f;
  }
  const double dt = sim_values[sim_fixed_slots.time_step];
  for (int32_t b = 0; b < n; ++b) {
    const float x = values[size_t(b + 1)];
    // The step is one percent of the level, or 0.0001 close to zero: a level of 50 moves by 0.5,
    // and a level of 0 by 0.0001.
    const float step = std::fabs(x) > 0.001f ? 0.01f * x : 0.0001f;
    const float moved = x + step;
    // The divisor is the change left after float rounding, not the intended step, so it matches
    // what the model code saw.
    const double h = double(moved) - double(x);
    sim_values[b + 1] = moved;
    exec_comp_tstep();
    exec_comp_aux();
    if (mode != 0) {
      exec_comp_rate();
      // F is the identity plus the time step times the slope of each rate. A rate of -0.1 times
      // its level with a time step of 0.5 gives 1 - 0.05 = 0.95 on the diagonal.
      for (int32_t i = 0; i < n; ++i)
        k.F[size_t(i * n + b)] = float((double(sim_rates[i + 1]) - double(rates_before[size_t(i + 1)])) * dt / h);
      k.F[size_t(b * n + b)] += 1.0f;
    }
    if (mode != 1)
      for (int32_t l = 0; l < m; ++l) {
        const int32_t slot = k.measured[size_t(l)];
        const float after = slot >= 0 && slot < sim_slot_count ? sim_values[slot] : 0.0f;
        k.H[size_t(l * n + b)] = float((double(after) - double(measured_before[size_t(l)])) / h);
      }
    // Values are restored before the next level moves; otherwise its column would also contain the
    // effect of this one.
    std::memcpy(sim_values, values.data(), sizeof(float) * values.size());
  }
  // Rates go back to what they were on entry, which also undoes the fresh computation made before
  // the loop.
  std::memcpy(sim_rates, rates.data(), sizeof(float) * rates.size());
  if (kalman_params.debug) {
    if (mode != 0) debug_matrix("Dynamics Matrix\n             ", k.F, n, n, 1);
    if (mode != 1) debug_matrix("Measurement Matrix\n             ", k.H, m, n, 0);
  }
}

void kalman_predict_covariance() {
  if (!k.propagation || k.n <= 0) return;
  const kalman_options& o = options();
  // A count of 0 or less still makes one pass.
  const int32_t subf = o.subf > 0 ? o.subf : 1;
  for (int32_t s = 0; s < subf; ++s) {
    if (o.idft) {
      for (size_t i = 0; i < k.covxp.size(); ++i) k.covxp[i] = k.P[i] + k.Q[i];
    } else {
      // The prediction is F P F' + Q, with only Q's diagonal added when o.diqt is set. The same F
      // and the full Q apply in each pass: with F = 1, P = 1, Q = 0.1 and three passes, covxp ends
      // at 1.3.
      sym_congruence(k.F.data(), k.P.data(), k.covxp.data(), k.n, k.n);
      for (int32_t i = 0; i < k.n; ++i)
        for (int32_t j = 0; j <= i; ++j)
          if (!o.diqt || i == j) lower(k.covxp, i, j) += lower(k.Q, i, j);
    }
    // Each pass but the last feeds its result back as P; the final one stays in covxp for the
    // measurement update.
    if (s + 1 < subf) {
      for (int32_t i = 0; i < k.n; ++i) k.xhat[size_t(i)] = *level(i);
      k.P = k.covxp;
    }
  }
}

void kalman_update_at_sample() {
  const kalman_options& o = options();
  const int32_t n = k.n, m = k.m;
  if (n <= 0 || m <= 0) return;
  linearise_model(0);
  ++k.samples;
  for (int32_t i = 0; i < n; ++i) k.xhatp[size_t(i)] = *level(i);
  for (int32_t j = 0; j < m; ++j) {
    if (is_na(k.z[size_t(j)]) || is_na(k.zhatp[size_t(j)])) {
      // The originals are saved only at the first missing measurement, as a second save would
      // store matrices already altered.
      if (!k.missing) {
        k.missing = k.h_changed = k.r_changed = true;
        k.H_saved = k.H;
        k.R_saved = k.R;
      }
      // A missing measurement gets a zero row in H and a variance of 1 in R, with no covariance to
      // the others. It then has no effect on the state, and the innovation matrix stays
      // invertible. When covariance is propagated, its diagonal entry is 1, so it adds log 1 = 0
      // to the determinant.
      for (int32_t b = 0; b < n; ++b) k.H[size_t(j * n + b)] = 0;
      if (!o.dirt)
        for (int32_t l = 0; l < m; ++l) lower(k.R, j, l) = 0;
      lower(k.R, j, j) = 1;
      k.r[size_t(j)] = na_value();
    } else {
      k.r[size_t(j)] = k.z[size_t(j)] - k.zhatp[size_t(j)];
      k.v[size_t(j)] = k.r[size_t(j)];
    }
  }
  // Both steps must run before covxp is inverted below, since the gain needs the covariance
  // itself. The likelihood is added only when the correction went through.
  bool ok = measurement_step();
  if (ok) likelihood();
  const bool steady = o.stea && k.samples > o.nss;
  if (ok && !steady) {
    debug_titled(MSG_DEBUG_COVXP, k.covxp, n);
    char status = factor_and_invert(k.covxp, n, nullptr);
    if (status != 'O') {
      kalman_report_failure(status, "COVXP");
      ok = false;
    }
    if (ok) debug_titled(MSG_DEBUG_INVERTED, k.covxp, n);
  }
  // The least-squares gain may already have rebuilt hrh and cleared both flags; it is then reused
  // here.
  if (ok && (k.h_changed || k.r_changed)) {
    char status = 'O';
    if (o.idrt) sym_congruence_t(k.H.data(), k.R.data(), k.hrh.data(), m, n);
    else status = information_step();
    if (status != 'O') {
      kalman_report_failure(status, "COVXP");
      ok = false;
    }
  }
  if (ok) {
    // The updated covariance is the inverse of covxp^-1 + H' R^-1 H. With covxp 4, H 1 and R 1,
    // the sum is 0.25 + 1 = 1.25 and P becomes 0.8.
    for (size_t i = 0; i < k.P.size(); ++i) k.P[i] = k.hrh[i] + k.covxp[i];
    char status = factor_and_invert(k.P, n, nullptr);
    if (status != 'O') {
      kalman_report_failure(status, "COVX");
      ok = false;
    }
  }
  if (ok) debug_sample();
  // H and R return to their complete versions, but the change flags stay set, so the next sample
  // rebuilds hrh from the restored matrices.
  if (k.missing) {
    k.missing = false;
    k.H = k.H_saved;
    k.R = k.R_saved;
  }
  model_code_again();
  if (kalman_sample_observer) kalman_sample_observer(double(sim_values[0]));
}

// The sum of squares is negated so that in either mode a larger payoff means a better fit.
double kalman_run_payoff() { return options().leas ? -k.sum_of_squares : k.log_likelihood; }

// Assigning a fresh state empties the matrices; the filter must be started again before its next
// use.
void kalman_end_run() { k = kalman_state_t{}; }

void kalman_debug_covariances(const char* title, const char* second_title) {
  FILE* f = kalman_params.debug;
  if (!f) return;
  // Before the filter's start its matrices are not made yet: only the
  // titles are written then.
  const int32_t rows = k.P.size() == lower_size(k.n) && k.covxp.size() == lower_size(k.n) ? k.n : 0;
  std::fputs(title, f);
  debug_lower(k.P, rows);
  std::fputs(second_title, f);
  debug_lower(k.covxp, rows);
}
