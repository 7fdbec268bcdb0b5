// Kalman runs of small linear models against a filter computed by hand in
// the test: the levels, the state covariance and the log-likelihood at every
// sample; missing data, least squares with an identity measurement, a frozen
// gain, and a covariance that is not positive definite.
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/simulation/kalman_filter.h"
#include "engine/simulation/kalman_params.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// ---- a small dense filter in doubles ----
using matrix = std::vector<std::vector<double>>;

matrix zeros(size_t r, size_t c) { return matrix(r, std::vector<double>(c, 0.0)); }
matrix mul(const matrix& a, const matrix& b) {
  matrix c = zeros(a.size(), b[0].size());
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b[0].size(); ++j)
      for (size_t k = 0; k < b.size(); ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
matrix transpose(const matrix& a) {
  matrix t = zeros(a[0].size(), a.size());
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a[0].size(); ++j) t[j][i] = a[i][j];
  return t;
}
matrix add(const matrix& a, const matrix& b) {
  matrix c = a;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a[0].size(); ++j) c[i][j] += b[i][j];
  return c;
}
// Inverse and determinant of a 1 x 1 or 2 x 2 matrix.
matrix inverse(const matrix& a, double* det = nullptr) {
  if (a.size() == 1) {
    if (det) *det = a[0][0];
    return {{1 / a[0][0]}};
  }
  const double d = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  if (det) *det = d;
  return {{a[1][1] / d, -a[0][1] / d}, {-a[1][0] / d, a[0][0] / d}};
}

struct hand_filter {
  matrix x, P, Q, R, F, H;  // x is a column
  double log_likelihood = 0, sum_of_squares = 0;
  matrix covxp;

  // Keeps only the rows of the measurements present.
  void update(const std::vector<double>& z, const std::vector<double>& zhat) {
    std::vector<size_t> rows;
    for (size_t j = 0; j < z.size(); ++j)
      if (!std::isnan(z[j])) rows.push_back(j);
    const size_t n = x.size(), m = rows.size();
    matrix h = zeros(m, n), r = zeros(m, m), res = zeros(m, 1);
    for (size_t a = 0; a < m; ++a) {
      h[a] = H[rows[a]];
      for (size_t b = 0; b < m; ++b) r[a][b] = R[rows[a]][rows[b]];
      res[a][0] = z[rows[a]] - zhat[rows[a]];
    }
    double det = 0;
    const matrix s_inverse = inverse(add(mul(mul(h, covxp), transpose(h)), r), &det);
    const matrix gain = mul(mul(covxp, transpose(h)), s_inverse);
    x = add(x, mul(gain, res));
    const double squares = mul(mul(transpose(res), s_inverse), res)[0][0];
    sum_of_squares += squares;
    log_likelihood -= 0.5 * (squares + std::log(det));
    P = inverse(add(mul(mul(transpose(h), inverse(r)), h), inverse(covxp)));
  }
  void predict() { covxp = add(mul(mul(F, P), transpose(F)), Q); }
};

struct sample_seen {
  double time;
  std::vector<float> levels, P;
  double log_likelihood;
};
std::vector<sample_seen> seen;
void watch(double time) {
  sample_seen s{time, {}, kalman_state.P, kalman_state.log_likelihood};
  for (int32_t i = 0; i < kalman_state.n; ++i) s.levels.push_back(sim_values[1 + i]);
  seen.push_back(s);
}

// obs1 every time unit, obs2 every second one.
const char* const DATA_ONE =
    "{UTF-8}\nobs1 = 10 + 0.8 * Time ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";
const char* const DATA_TWO =
    "{UTF-8}\nobs2 = 7 + 0.5 * Time * Time ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 2 ~~|\n"
    "TIME STEP = 1 ~~|\n";
const char* const ONE_STOCK =
    "{UTF-8}\ns = INTEG(-0.1 * s + 1, 5) ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";
const char* const TWO_STOCKS =
    "{UTF-8}\ns1 = INTEG(-0.1 * s1 + 0.05 * s2, 5) ~~|\ns2 = INTEG(0.02 * s1 - 0.2 * s2 + 1, 3) ~~|\n"
    "y2 = s1 + s2 ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class KalmanRunTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("data1.qmf", settings_section(""), DATA_ONE)), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("data1") + "&MENU>RUN").c_str()), 1);
    ASSERT_EQ(load(write_model("data2.qmf", settings_section(""), DATA_TWO)), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("data2") + "&MENU>RUN").c_str()), 1);
    seen.clear();
    kalman_sample_observer = watch;
  }
  void TearDown() override {
    kalman_sample_observer = nullptr;
    CommandTest::TearDown();
  }
  void write_text(const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
  }
  int kalman_run(const char* model, const std::string& payoff, const std::string& parameters,
                 const std::string& run = "k") {
    EXPECT_EQ(load(write_model("m.qmf", settings_section(""), model)), 1);
    write_text("k.qpd", payoff);
    write_text("kalman.prm", parameters);
    clear_shown_messages();
    return run_command_text(("SIMULATE>DATA|" + dir.file("data1.qdf") + "," + dir.file("data2.qdf") +
                             "&SIMULATE>KALMAN|1&SIMULATE>PAYOFF|" + dir.file("k.qpd") + "&SIMULATE>RUNNAME|" +
                             dir.file(run) + "&MENU>RUN")
                                .c_str());
  }
  float stored_payoff(const std::string& run) {
    std::string bytes = file_text(dir.file(run + ".qdf"));
    float value = 0;
    if (bytes.size() >= 144) std::memcpy(&value, bytes.data() + 140, 4);
    return value;
  }
};

double obs1(double t) { return 10 + 0.8 * t; }
double obs2(double t) { return 7 + 0.5 * t * t; }

TEST_F(KalmanRunTest, OneStockFollowsTheHandFilter) {
  ASSERT_EQ(kalman_run(ONE_STOCK, "*C\ns|obs1/0.5\n", "s = 0.05, 0.2\n"), 1) << shown_errors_text(0);
  hand_filter f;
  f.x = {{5}};
  f.P = {{0.2}};
  f.Q = {{0.05}};
  f.R = {{0.5}};
  f.F = {{0.9}};
  f.H = {{1}};
  f.covxp = f.P;
  ASSERT_EQ(seen.size(), 5u);
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    if (t > 0) {
      f.predict();
      f.x[0][0] += -0.1 * f.x[0][0] + 1;
    }
    f.update({obs1(t)}, {f.x[0][0]});
    const sample_seen& s = seen[size_t(t)];
    EXPECT_EQ(s.time, t);
    EXPECT_NEAR(s.levels[0], f.x[0][0], 1e-4);
    EXPECT_NEAR(s.P[0], f.P[0][0], 1e-5);
    EXPECT_NEAR(s.log_likelihood, f.log_likelihood, 1e-4);
  }
  // The run's levels are the corrected ones; its payoff the log-likelihood.
  const int run = open_run_file(dir.file("k.qdf").c_str());
  ASSERT_GE(run, 0);
  EXPECT_NEAR(run_series(run, "s")[4], f.x[0][0], 1e-4);
  EXPECT_NEAR(stored_payoff("k"), f.log_likelihood, 1e-4);
  EXPECT_TRUE(shown_number(1095));
}

TEST_F(KalmanRunTest, TwoStocksWithMissingData) {
  ASSERT_EQ(kalman_run(TWO_STOCKS, "*C\ns1|obs1/0.5\ny2|obs2/0.4\n", "s1 = 0.05, 0.3\ns2 = 0.02, 0.2\ns1|s2 = 0.01, 0.05\n"),
            1)
      << shown_errors_text(0);
  const int32_t a = resolve_reference_slot(current_model, "s1").slot - 1;
  const int32_t b = resolve_reference_slot(current_model, "s2").slot - 1;
  ASSERT_EQ(a + b, 1) << "two states";
  // In state order: the rates' Jacobian, H and the noise.
  matrix J = zeros(2, 2), H = zeros(2, 2);
  J[a][a] = -0.1, J[a][b] = 0.05, J[b][a] = 0.02, J[b][b] = -0.2;
  H[0][a] = 1, H[1][a] = 1, H[1][b] = 1;
  hand_filter f;
  f.x = zeros(2, 1);
  f.x[a][0] = 5, f.x[b][0] = 3;
  f.P = zeros(2, 2), f.Q = zeros(2, 2);
  f.P[a][a] = 0.3, f.P[b][b] = 0.2, f.P[a][b] = f.P[b][a] = 0.05;
  f.Q[a][a] = 0.05, f.Q[b][b] = 0.02, f.Q[a][b] = f.Q[b][a] = 0.01;
  f.R = {{0.5, 0}, {0, 0.4}};
  f.F = add({{1, 0}, {0, 1}}, J);
  f.H = H;
  f.covxp = f.P;
  ASSERT_EQ(seen.size(), 5u);
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    if (t > 0) {
      f.predict();
      f.x = add(f.x, mul(J, f.x));
      f.x[b][0] += 1;
    }
    const double s1 = f.x[a][0], y2 = f.x[a][0] + f.x[b][0];
    // obs2 is saved every second time unit: missing at the odd ones.
    f.update({obs1(t), t % 2 ? std::nan("") : obs2(t)}, {s1, y2});
    const sample_seen& s = seen[size_t(t)];
    EXPECT_NEAR(s.levels[size_t(a)], f.x[a][0], 1e-4);
    EXPECT_NEAR(s.levels[size_t(b)], f.x[b][0], 1e-4);
    EXPECT_NEAR(s.P[lower_index(0, 0)], f.P[0][0], 1e-5);
    EXPECT_NEAR(s.P[lower_index(1, 0)], f.P[1][0], 1e-5);
    EXPECT_NEAR(s.P[lower_index(1, 1)], f.P[1][1], 1e-5);
    // Single-precision sums over five samples: a relative tolerance.
    EXPECT_NEAR(s.log_likelihood, f.log_likelihood, 1e-4 + 1e-5 * std::fabs(f.log_likelihood));
  }
  EXPECT_EQ(kalman_state.n, 0) << "the storage goes with the run";
}

TEST_F(KalmanRunTest, LeastSquaresWithIdentityMeasurementLeavesTheLevels) {
  ASSERT_EQ(kalman_run(ONE_STOCK, "*C\ns|obs1/0.5\n", ":IDHT 1\n:LEAS 1\ns 0.05\n"), 1) << shown_errors_text(0);
  double x = 5, payoff = 0;
  ASSERT_EQ(seen.size(), 5u);
  for (int t = 0; t <= 4; ++t) {
    if (t > 0) x += -0.1 * x + 1;
    EXPECT_NEAR(seen[size_t(t)].levels[0], x, 1e-4) << t;
    payoff -= (obs1(t) - x) * (obs1(t) - x) / 0.5;
  }
  EXPECT_NEAR(stored_payoff("k"), payoff, 1e-3);
}

TEST_F(KalmanRunTest, SteadyStateFreezesTheGainAfterNssSamples) {
  ASSERT_EQ(kalman_run(ONE_STOCK, "*C\ns|obs1/0.5\n", ":STEA 1\n:NSS 3\ns = 0.05, 0.2\n"), 1) << shown_errors_text(0);
  hand_filter f;
  f.x = {{5}};
  f.P = {{0.2}}, f.Q = {{0.05}}, f.R = {{0.5}}, f.F = {{0.9}}, f.H = {{1}};
  f.covxp = f.P;
  double gain = 0, covzfi = 0, det = 0;
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    if (t > 0) {
      f.predict();
      f.x[0][0] += -0.1 * f.x[0][0] + 1;
    }
    if (t < 3) {
      const double s = f.covxp[0][0] + 0.5;
      gain = f.covxp[0][0] / s, covzfi = 1 / std::sqrt(s), det = std::log(s);
      f.update({obs1(t)}, {f.x[0][0]});
    } else {
      // From the fourth sample on the third's gain and scale are used.
      const double r = obs1(t) - f.x[0][0];
      f.x[0][0] += gain * r;
      f.log_likelihood -= 0.5 * (covzfi * r * covzfi * r + det);
    }
    EXPECT_NEAR(seen[size_t(t)].levels[0], f.x[0][0], 1e-4);
    EXPECT_NEAR(seen[size_t(t)].log_likelihood, f.log_likelihood, 1e-4);
  }
}

TEST_F(KalmanRunTest, CovarianceNotPositiveDefiniteIsReportedAndTheRunGoesOn) {
  kalman_run(ONE_STOCK, "*C\ns|obs1/0.5\n", "s = 0.05, -1\n");
  EXPECT_TRUE(shown_number(693)) << shown_errors_text(0);
  EXPECT_TRUE(shown_text("COVZP"));
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_NE(vfile_exists(dir.file("k.qdf").c_str(), 1), VF_ABSENT);
  // Quiet enough, nothing is said.
  clear_shown_messages();
  seen.clear();
  message_quiet = 2;
  kalman_run(ONE_STOCK, "*C\ns|obs1/0.5\n", "s = 0.05, -1\n", "quiet");
  message_quiet = 0;
  EXPECT_FALSE(shown_text("COVZP"));
}

// The prediction error files of a filtered run: file 1 holds, at every
// sample, the datum's misfit before the update; file 2 the misfit one step
// further on, integrated from that state without any correction. Writing
// them leaves the filter's own course as it was.
TEST_F(KalmanRunTest, PredictionErrorFilesHoldTheMisfitsAhead) {
  ASSERT_EQ(load(write_model("m.qmf", settings_section(""), ONE_STOCK)), 1);
  model_parts_of(current_model)->run.step_error_files = 1;
  model_parts_of(current_model)->run.step_error_count = 2;
  write_text("k.qpd", "*C\ns|obs1/0.5\n");
  write_text("kalman.prm", "s = 0.05, 0.2\n");
  ASSERT_EQ(run_command_text(("SIMULATE>DATA|" + dir.file("data1.qdf") + "&SIMULATE>KALMAN|1&SIMULATE>PAYOFF|" +
                              dir.file("k.qpd") + "&SIMULATE>RUNNAME|" + dir.file("steps") + "&MENU>RUN")
                                 .c_str()),
            1)
      << shown_errors_text(0);
  auto misfits = [&](int k) {
    std::ifstream in(dir.file("steps_" + std::to_string(k) + "step.err"));
    std::map<int, double> by_time;
    std::string name;
    double time, misfit;
    while (in >> name >> time >> misfit) {
      EXPECT_EQ(name, "s|obs1") << "the element as the payoff names it";
      by_time[int(time)] = misfit;
    }
    return by_time;
  };
  const std::map<int, double> one = misfits(1), two = misfits(2);
  ASSERT_EQ(one.size(), 5u);
  ASSERT_EQ(two.size(), 4u) << "no datum lies a step past the last";
  hand_filter f;
  f.x = {{5}};
  f.P = {{0.2}}, f.Q = {{0.05}}, f.R = {{0.5}}, f.F = {{0.9}}, f.H = {{1}};
  f.covxp = f.P;
  ASSERT_EQ(seen.size(), 5u);
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    if (t > 0) {
      f.predict();
      f.x[0][0] += -0.1 * f.x[0][0] + 1;
    }
    const double before = f.x[0][0];
    EXPECT_NEAR(one.at(t), before - obs1(t), 1e-4);
    if (t < 4) {
      EXPECT_NEAR(two.at(t + 1), 0.9 * before + 1 - obs1(t + 1), 1e-4);
    }
    f.update({obs1(t)}, {f.x[0][0]});
    EXPECT_NEAR(seen[size_t(t)].levels[0], f.x[0][0], 1e-4);
    EXPECT_NEAR(seen[size_t(t)].log_likelihood, f.log_likelihood, 1e-4);
  }
  // A run without the filter writes one file, whatever the count asks.
  model_parts_of(current_model)->run.kalman = 0;
  ASSERT_EQ(run_command_text(("SIMULATE>KALMAN|0&SIMULATE>RUNNAME|" + dir.file("plain") + "&MENU>RUN").c_str()), 1)
      << shown_errors_text(0);
  EXPECT_NE(vfile_exists(dir.file("plain_1step.err").c_str(), 1), VF_ABSENT);
  EXPECT_EQ(vfile_exists(dir.file("plain_2step.err").c_str(), 1), VF_ABSENT);
}

}  // namespace

namespace {

// With DEBU the debug file shows P and covxp as the filter starts: titles
// only before (its matrices are made by the start), the starting values
// after it, and after the initial time's datum the corrected P. Its closing
// at the end of the run is said.
TEST_F(KalmanRunTest, TheDebugFileShowsTheCovariancesAsTheFilterStarts) {
  ASSERT_EQ(kalman_run(ONE_STOCK, "*C\ns|obs1/0.5\n", ":DEBU 1\ns = 0.05, 0.2\n"), 1) << shown_errors_text(0);
  EXPECT_TRUE(shown_number(1057));
  const std::string text = file_text(dir.file("kalman.err"));
  const std::string expected =
      "P before init_kalman:\n"
      " covxp before init_kalman: - (Time = 0)\n"
      "Initial state covariance P - (Time = 0)\n"
      "         0.2 \n";
  ASSERT_EQ(text.substr(0, expected.size()), expected) << text;
  const std::string started = "P after init_kalman:\n         0.2 \ncovxp after init_kalman:\n         0.2 \n";
  const size_t at = text.find(started);
  EXPECT_NE(at, std::string::npos) << text;
  // 1 / (1 / 0.5 + 1 / 0.2): the datum at the initial time taken in; the
  // update leaves covxp inverted (1 / 0.2) until the next prediction.
  const std::string after_payoff =
      "P after the payoff at the initial time:\n      0.1429 \ncovxp after the payoff at the initial time:\n"
      "           5 \n";
  EXPECT_NE(text.find(after_payoff, at), std::string::npos) << text;
}

// A fault while the filter starts is said to have come from there, once.
TEST_F(KalmanRunTest, AFaultWhileTheFilterStartsSaysSo) {
  kalman_starting = true;
  clear_shown_messages();
  report_run_fault();
  EXPECT_TRUE(shown_number(1088));
  EXPECT_FALSE(kalman_starting);
  clear_shown_messages();
  report_run_fault();
  EXPECT_FALSE(shown_number(1088));
}

}  // namespace
