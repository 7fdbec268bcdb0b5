// Fit statistics of a calibration element, worked out by hand for data with
// a gap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/simulation/payoff.h"

namespace {

TEST(PayoffFit, DataWithAGap) {
  // Data at times 0, 1, 2, 4: the gap is 1 and the positions 0, 1, 2, 4.
  const std::vector<float> times{0, 1, 2, 4};
  const std::vector<float> data{1, 2, 4, 8};
  const std::vector<float> model{2, 2, 3, 10};  // residuals -1, 0, 1, -2
  double gap = 0;
  std::vector<int32_t> positions = fit_time_positions(times, &gap);
  EXPECT_EQ(gap, 1.0);
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 2, 4}));

  // Durbin-Watson over the pairs (0,1) and (1,2): ((-1-0)^2 + (0-1)^2) /
  // ((1 + 0) + (0 + 1) + first^2 + last^2) = 2 / 4, doubled.
  EXPECT_DOUBLE_EQ(fit_durbin_watson(data, model, positions), 2.0 * 2 / 4);
  // Lag 2 pairs (0,2) and (2,4): (-1, 1) and (1, -2), a correlation of
  // -3 / sqrt((5 - 1/2) * 2).
  EXPECT_DOUBLE_EQ(fit_autocorrelation(data, model, positions, 2), -1.0);
  // Lag 1 has the pairs (0,1) and (1,2) only: (-1, 0) and (0, 1).
  EXPECT_DOUBLE_EQ(fit_autocorrelation(data, model, positions, 1), 1.0);
  EXPECT_EQ(fit_autocorrelation(data, model, positions, 3), 0.0) << "one pair has no correlation";

  // R squared: SSE 6, SST = 85 - 225/4.
  EXPECT_DOUBLE_EQ(fit_rsquare(data, model), 1 - 6 / (85 - 225.0 / 4));
  double mse, um, us, uc;
  fit_mse_theil(data, model, &mse, &um, &us, &uc);
  EXPECT_DOUBLE_EQ(mse, 6.0 / 4);
  EXPECT_NEAR(um + us + uc, 1.0, 1e-12);
  double mae, mape, maeom;
  fit_absolute_errors(data, model, &mae, &mape, &maeom);
  EXPECT_DOUBLE_EQ(mae, 4.0 / 4);
  EXPECT_DOUBLE_EQ(mape, 100 * (1.0 + 0 + 0.25 + 0.25) / 4);
  EXPECT_DOUBLE_EQ(maeom, 100 * 1.0 / (15.0 / 4));
}

TEST(PayoffFit, EdgeCases) {
  const std::vector<int32_t> positions{0, 1, 2};
  // A datum of 0: MAPE is -999.
  double mae, mape, maeom;
  fit_absolute_errors({0, 1, 2}, {1, 1, 2}, &mae, &mape, &maeom);
  EXPECT_EQ(mape, -999);
  // Identical data have no variance: R squared is NA.
  EXPECT_EQ(float(fit_rsquare({3, 3, 3}, {1, 2, 3})), na_value());
  // Points the run did not reach do not count.
  const float na = na_value();
  EXPECT_EQ(fit_rsquare({1, 2, 3}, {1, na, na}), 0.0) << "fewer than two counted points";
  double mse, um, us, uc;
  fit_mse_theil({1, 2, 3}, {3, na, na}, &mse, &um, &us, &uc);
  EXPECT_EQ(mse, 4.0);
  EXPECT_EQ(um, 1.0);
  EXPECT_EQ(fit_durbin_watson({1, 2, 3}, {1, 2, 3}, positions), 2.0) << "a zero numerator";
}

}  // namespace

#include <fstream>
#include <sstream>

#include "engine/equations/sim_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PayoffFit, ReportRanksTheElementsByContribution) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1);
  delvo_test::temp_dir dir;
  payoff_element policy;
  policy.kind = 'P';
  policy.name = "x";
  policy.sum = 2;
  policy.count = 9;
  payoff_element calibration;
  calibration.kind = 'C';
  calibration.error_model = 'K';
  calibration.name = "y|obs";
  calibration.sum = -10;
  calibration.count = 4;
  calibration.source_run = "data";
  calibration.data_times = {0, 1, 2, 4};
  calibration.data_values = {1, 2, 4, 8};
  calibration.fitted = {2, 2, 3, 10};
  run_payoff.elements = {policy, calibration};
  run_payoff.calibration_count = 1;
  sim_payoff = -8;
  ASSERT_EQ(write_fit_statistics(dir.file("fit").c_str()), 1);
  std::ifstream in(dir.file("fit.rep"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Payoff\t-8");
  EXPECT_NE(lines[2].find("\tSource\tRSquare\tDW"), std::string::npos) << lines[2];
  // The calibration element first: its contribution is the larger.
  EXPECT_EQ(lines[3].substr(0, lines[3].find("\tdata\t") + 6), "*CK\ty|obs\t-10\t125\t4\t0\tdata\t");
  std::istringstream stats(lines[3].substr(lines[3].find("\tdata\t") + 6));
  double rsquare, dw;
  stats >> rsquare >> dw;
  EXPECT_NEAR(rsquare, 1 - 6 / (85 - 225.0 / 4), 1e-5);
  EXPECT_NEAR(dw, 1.0, 1e-6);
  EXPECT_EQ(lines[4], "*P\tx\t2\t-25\t9\t0");
  clear_run_payoff();
  lang_file_load(1, nullptr);
  free_memory_globals();
}

}  // namespace
