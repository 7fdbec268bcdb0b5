// The integration methods against analytic growth and decay: the error at a
// fixed time falls with the step size by the method's order; the adaptive
// methods refine, give up with message 1070, and halve their substeps again.
#include <cmath>

#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/tests/sim_test_support.h"

namespace {

struct order_case {
  const char* name;
  uint8_t method;
  double rate;     // growth (> 0) or decay (< 0) per unit time
  double steps[3];  // step sizes, each half the one before
  double ratio_low, ratio_high;  // bounds of error(h) / error(h / 2)
};

const order_case ORDERS[] = {
    {"EulerGrowth", METHOD_EULER, 1, {0.05, 0.025, 0.0125}, 1.8, 2.2},
    {"RK2Growth", METHOD_RK2_FIXED, 1, {0.25, 0.125, 0.0625}, 3.5, 4.5},
    {"RK2Decay", METHOD_RK2_FIXED, -1, {0.25, 0.125, 0.0625}, 3.5, 4.5},
    {"RK4Growth", METHOD_RK4_FIXED, 1, {0.5, 0.25, 0.125}, 12, 20},
    {"RK4Decay", METHOD_RK4_FIXED, -1, {0.5, 0.25, 0.125}, 12, 20},
};

class OrderTest : public SimTest, public ::testing::WithParamInterface<order_case> {
 protected:
  // |S(2) - exp(2 rate)| for S' = rate S, S(0) = 1.
  double error_at_end(const order_case& c, double step) {
    char text[200];
    std::snprintf(text, sizeof text, "stock = INTEG(k * stock, 1) ~~|\nk = %g ~~|\n", c.rate);
    build(control_text(0, 2, step, 2) + text);
    options().integration_method = c.method;
    EXPECT_EQ(run({"stock"}), 1) << errors_text();
    EXPECT_EQ(saved.time.size(), 2u);
    double error = saved.values.empty() || saved.values[0].size() < 2
                       ? NAN
                       : std::fabs(double(saved.values[0][1]) - std::exp(2 * c.rate));
    model_free(model);
    model = 0;
    current_model = 0;
    return error;
  }
};

TEST_P(OrderTest, ErrorFallsByTheMethodsOrder) {
  const order_case& c = GetParam();
  double errors[3];
  for (int i = 0; i < 3; ++i) errors[i] = error_at_end(c, c.steps[i]);
  for (int i = 0; i < 2; ++i) {
    double ratio = errors[i] / errors[i + 1];
    EXPECT_GE(ratio, c.ratio_low) << "steps " << c.steps[i] << " and " << c.steps[i + 1] << ": errors "
                                  << errors[i] << ", " << errors[i + 1];
    EXPECT_LE(ratio, c.ratio_high) << "steps " << c.steps[i] << " and " << c.steps[i + 1] << ": errors "
                                   << errors[i] << ", " << errors[i + 1];
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, OrderTest, ::testing::ValuesIn(ORDERS),
                         [](const ::testing::TestParamInfo<order_case>& info) { return info.param.name; });

class AdaptiveTest : public SimTest, public ::testing::WithParamInterface<uint8_t> {
 protected:
  // The substep count after each step (read at each saving time).
  static inline std::vector<int32_t> substeps;
  void SetUp() override {
    SimTest::SetUp();
    substeps.clear();
    sim_window_work = [] {
      if (run_phase == 6 && sim_values[0] > 0) substeps.push_back(adaptive_substeps);
    };
  }
};

TEST_P(AdaptiveTest, ZeroTolerancesRefineToTheLimitAndReport1070EachStep) {
  build(control_text(0, 3, 1, 1) +
        "stock = INTEG(stock, 1) ~~|\nABSOLUTE TOLERANCE = 0 ~~|\nRELATIVE TOLERANCE = 0 ~~|\n");
  options().integration_method = GetParam();
  ASSERT_EQ(run({"stock"}), 1) << errors_text();
  EXPECT_EQ(substeps, (std::vector<int32_t>{256, 256, 256}));
  int reports = 0;
  for (const shown_message& m : shown_messages())
    if (m.text.find("could not reach the required accuracy") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 3);
  // The substeps do not leave their rounding in Time.
  EXPECT_EQ(saved.time, (std::vector<float>{0, 1, 2, 3}));
  EXPECT_NEAR(saved.values[0][3], std::exp(3.0), 1e-3 * std::exp(3.0));
}

TEST_P(AdaptiveTest, SubstepsHalveAfterStepsThatNeedNoRefinement) {
  // A fast decay needs fine substeps at first; once the stock is near 0 the
  // absolute tolerance is met and the count halves step by step.
  build(control_text(0, 12, 1, 1) + "stock = INTEG(-4 * stock, 1) ~~|\n");
  options().integration_method = GetParam();
  ASSERT_EQ(run({"stock"}), 1) << errors_text();
  ASSERT_FALSE(substeps.empty());
  size_t peak = 0;
  for (size_t i = 0; i < substeps.size(); ++i)
    if (substeps[i] > substeps[peak]) peak = i;
  EXPECT_GT(substeps[peak], 4);
  for (size_t i = peak + 1; i < substeps.size(); ++i)
    EXPECT_EQ(substeps[i], std::max(1, substeps[i - 1] / 2)) << "after step " << i;
  EXPECT_EQ(substeps.back(), 1);
  EXPECT_NEAR(saved.values[0][2], std::exp(-8.0), 1e-3);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Methods, AdaptiveTest, ::testing::Values(METHOD_RK2_AUTO, METHOD_RK4_AUTO),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                           return std::string(info.param == METHOD_RK2_AUTO ? "RK2Auto" : "RK4Auto");
                         });

TEST_F(SimTest, DifferenceSavesBeforeTheAuxiliariesOfTheNewTime) {
  build(control_text(0, 3, 1, 1) + "stock = INTEG(1, 0) ~~|\ntwice = 2 * stock ~~|\n");
  options().integration_method = METHOD_DIFFERENCE;
  ASSERT_EQ(run({"stock", "twice"}), 1) << errors_text();
  EXPECT_EQ(saved.time, (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(saved.values[0], (std::vector<float>{0, 1, 2, 3}));
  // Each record holds the auxiliary of the time before, the first none yet.
  ASSERT_EQ(saved.values[1].size(), 4u);
  EXPECT_EQ(saved.values[1][2], 2);
  EXPECT_EQ(saved.values[1][3], 4);
}

}  // namespace
