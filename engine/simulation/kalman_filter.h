#pragma once
// The Kalman filter's steps in a run: an extended filter whose state is the
// model's levels and whose measurements are the calibration series of the
// run's payoff definition. Its dynamics and measurement matrices come from
// differentiating the model numerically. Numerical failures are reported
// (692-694) and end only the sample's update; the run goes on.
#include <cstdint>
#include <string>
#include <vector>

// The filter's storage for one run. Symmetric matrices are lower triangles
// (kalman_params.h); full matrices row-major.
struct kalman_state_t {
  int32_t n = 0, m = 0;
  std::vector<int32_t> measured;  // value slot of each measured variable
  std::vector<float> xhat, xhatp, z, zhatp, r, v;
  std::vector<float> F, H, H_saved, K_prime, K;  // n x n, m x n, m x n, n x m, n x m
  std::vector<float> R, R_saved, R_inverse, Q, P, covxp, hrh, hrh_inverse, covzp, covzfi, Rest;
  int32_t samples = 0;
  bool missing = false, h_changed = false, r_changed = false, nwre = true, propagation = true;
  double determinant = 0, squares = 0, sum_of_squares = 0, log_likelihood = 0;
  std::string failure;  // the code of the last failure
};
extern kalman_state_t kalman_state;

// At the start of a filtered run, after the initial values.
void kalman_start_run();
// Mode 1: the dynamics matrix F only; 0: the measurement matrix H only;
// anything else both.
void linearise_model(int mode);
// The predicted state covariance, before each integration step.
void kalman_predict_covariance();
// The measurement update, once z and zhatp hold the sample (some datum
// present).
void kalman_update_at_sample();
// Reports a numerical failure of `code` with the routine's status.
void kalman_report_failure(char status, const char* code);
// The run's payoff of a filtered run: the negated sum of squared normalized
// residuals in least-squares mode, else the log-likelihood.
double kalman_run_payoff();
// Frees the storage.
void kalman_end_run();
// Writes `title`, the state covariance P, `second_title` and the predicted
// covariance covxp to the debug file, each as its lower triangle row by row;
// nothing without the file.
void kalman_debug_covariances(const char* title, const char* second_title);
// Called after every measurement update (tests watch the filter with it).
extern void (*kalman_sample_observer)(double time);
