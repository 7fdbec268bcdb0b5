// The analyses after a search and the MCMC sampler on analytic payoffs: the
// limits of sensitive.tab, the percentage tables, and a sampler whose
// posterior is known.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/simulation/tests/optimizer_test_support.h"

namespace {

// Runs the optimizer's sensitivity analysis and its MCMC search on payoffs given as short
// formulas, so that the right answers can be worked out by hand. A test sets the options, adds
// parameters with their starting values and bounds, assigns the payoff, and then calls the
// analysis or the sampler. Results are mostly read back from the text files written to the test
// directory. The sensitivity tests start at the best point and must book it first, while the
// sampler has to find the peak itself.
double square(double x) { return x * x; }

class OptimizerAnalysisTest : public OptimizerSeamTest {
 protected:
  // The best point booked as a search would leave it.
  void book_best() {
    // Measures the payoff at the values the parameters were added with, so a test has to add them
    // at the point it wants treated as best. The list of visited points is then emptied, leaving
    // just those the analysis tries.
    evaluate_payoff(nullptr);
    visited.clear();
  }
  // The numbers of a sensitive.tab limit line: lower, value, upper.
  std::vector<std::string> limit_line(const std::string& name) {
    // A row reads "lower <= name = value <= upper", which splits into seven words with the lower
    // limit at 0 and the upper at 6. A "*" at an edge becomes a word of its own and shifts those
    // after it.
    std::string text = dir.read("search_sensitive.tab");
    size_t at = text.find("<= " + name + " = ");
    EXPECT_NE(at, std::string::npos) << text;
    // When the name stands in the first line, rfind gives npos, and adding 1 wraps to 0, the start
    // of the text.
    size_t start = text.rfind('\n', at) + 1, end = text.find('\n', at);
    std::string row = text.substr(start, end - start);
    // A limit at the edge ("*") runs into the "<=" that follows it.
    for (size_t star = row.find("*<="); star != std::string::npos; star = row.find("*<=")) row.insert(star + 1, " ");
    std::istringstream line(row);
    std::vector<std::string> words;
    for (std::string w; line >> w;) words.push_back(w);
    return words;
  }
};

TEST_F(OptimizerAnalysisTest, PayoffValueLimitsWhereThePayoffFallsByTheAmount) {
  optimizer_settings.sen = SEN_PAYOFF_VALUE;
  optimizer_settings.sen_amount = 4;
  add("a", 3);
  add("edge", 3, 0, 3);  // on its upper bound
  // The best payoff is 0. It falls by 4 where (a - 3) squared is 4, at 1 and 5. Moving edge from 3
  // down to 0 costs just 0.01 * 9 = 0.09, so that search ends at the bound.
  payoff = [](const std::vector<double>& x) { return -square(x[0] - 3) - 0.01 * square(x[1] - 3); };
  book_best();
  payoff_sensitivity();
  std::vector<std::string> a = limit_line("a");
  ASSERT_EQ(a.size(), 7u);
  EXPECT_NEAR(std::stod(a[0]), 1.0, 1e-3);
  EXPECT_NEAR(std::stod(a[6]), 5.0, 1e-3);
  std::vector<std::string> edge = limit_line("edge");
  ASSERT_GE(edge.size(), 8u);
  EXPECT_EQ(edge.back(), "*") << "no room above the bound";
  EXPECT_EQ(std::stod(edge[0]), 0.0);
  EXPECT_EQ(edge[1], "*") << "the payoff never falls by 4 down to the lower bound";
  // The booking run was cleared from the list, so this covers the points tried by the analysis:
  // none may step over the upper bound while looking for a limit.
  for (const std::vector<double>& x : visited) EXPECT_LE(x[1], 3.0);
  EXPECT_EQ(slots[0], 3.0f) << "the constants are put back";
  EXPECT_EQ(slots[1], 3.0f);
}

TEST_F(OptimizerAnalysisTest, PayoffPercentOfAZeroBestUsesTheAmountItself) {
  optimizer_settings.sen = SEN_PAYOFF_PERCENT;
  optimizer_settings.sen_amount = 10;
  add("a", 2);
  // Ten percent of a best payoff of 0 would be no fall at all, so 10 / 100 = 0.1 is taken as the
  // fall itself. The limits then lie at 2 +- sqrt(0.1), about 1.684 and 2.316.
  payoff = [](const std::vector<double>& x) { return -square(x[0] - 2); };
  book_best();
  payoff_sensitivity();
  const std::string text = dir.read("search_sensitive.tab");
  EXPECT_NE(text.find(format_text(message_text(2672), double(0.1f))), std::string::npos) << text;
  std::vector<std::string> a = limit_line("a");
  ASSERT_EQ(a.size(), 7u);
  // The limit is refined until the payoff lies within 0.001 of the target.
  EXPECT_NEAR(square(std::stod(a[0]) - 2), 0.1, 0.001);
  // Squaring hides on which side of 2 a limit lies, so the two checks below test the sides.
  EXPECT_NEAR(square(std::stod(a[6]) - 2), 0.1, 0.001);
  EXPECT_LT(std::stod(a[0]), 2.0);
  EXPECT_GT(std::stod(a[6]), 2.0);
}

TEST_F(OptimizerAnalysisTest, ParameterPercentTableMarksItsRules) {
  optimizer_settings.sen = SEN_PARAMETER_PERCENT;
  optimizer_settings.sen_amount = 10;
  add("a", 4);
  add("zero", 0);
  add("k", 4, 0, 4.2, 'D', 1);
  // With a plain sum as payoff, the change in payoff equals the change in the parameter, so the
  // table's columns can be compared directly with the moves.
  payoff = [](const std::vector<double>& x) { return x[0] + x[1] + x[2]; };
  book_best();
  payoff_sensitivity();
  const std::string text = dir.read("search_sensitive.tab");
  // 4 +- 10 %; 0 +- 0.1 absolute; the discrete 4 +- 0.4 moves a whole step,
  // and the upper value is held at the bound.
  auto row = [&](const char* name) {
    // The name is padded to 30 characters, so the key for "a" cannot match the tail of a longer
    // name.
    std::string key = format_text("%30s=", name);
    size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << text;
    std::istringstream line(text.substr(at + key.size(), text.find('\n', at) - at - key.size()));
    double v, low, high;
    line >> v >> low >> high;
    return std::vector<double>{v, low, high};
  };
  std::vector<double> a = row("a"), zero = row("zero"), k = row("k");
  EXPECT_NEAR(a[1], -0.4, 1e-5);
  EXPECT_NEAR(a[2], 0.4, 1e-5);
  EXPECT_NEAR(zero[1], -0.1, 1e-6);
  EXPECT_NEAR(zero[2], 0.1, 1e-6);
  EXPECT_NEAR(k[1], -1, 1e-6);
  // k would go from 4 to 5 but stops at 4.2, a gain of 0.2; downwards it reaches 3, a loss of 1.
  EXPECT_NEAR(k[2], 0.2, 1e-5);
  EXPECT_NE(text.find("#+"), std::string::npos) << text;
}

// A straight line a + b t against data with a Gaussian error of known size:
// the posterior of (a, b) is Gaussian around the least-squares fit.
struct line_fit {
  std::vector<double> t, y;
  double sigma = 0.5;
  double mean_a = 0, mean_b = 0, var_a = 0, var_b = 0;
  line_fit() {
    for (int i = 0; i < 12; ++i) {
      t.push_back(i);
      // The sine stands in for noise but is the same on every run, so the fit and its variances
      // are fixed numbers.
      y.push_back(1 + 2 * i + 0.4 * std::sin(3.7 * i));
    }
    const double n = double(t.size());
    double st = 0, stt = 0, sy = 0, sty = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      st += t[i];
      stt += t[i] * t[i];
      sy += y[i];
      sty += t[i] * y[i];
    }
    // For t = 0 to 11 the sums are st = 66 and stt = 506, so det = 12 * 506 - 66 * 66 = 1716. That
    // gives var_a = 0.25 * 506 / 1716, about 0.0737, and var_b = 0.25 * 12 / 1716, about 0.00175.
    const double det = n * stt - st * st;
    mean_b = (n * sty - st * sy) / det;
    mean_a = (sy - mean_b * st) / n;
    var_a = sigma * sigma * stt / det;
    var_b = sigma * sigma * n / det;
  }
  double log_likelihood(double a, double b) const {
    double sum = 0;
    for (size_t i = 0; i < t.size(); ++i) sum += square(y[i] - a - b * t[i]);
    // The constant term of the Gaussian density is left out; it does not depend on a or b and so
    // cannot change the shape of the posterior.
    return -0.5 * sum / (sigma * sigma);
  }
};

TEST_F(OptimizerAnalysisTest, McmcSamplesAKnownPosterior) {
  const line_fit fit;
  auto run = [&](const std::string& name) {
    reset();
    optimiser_state.run_name = dir.file(name);
    optimizer_settings.opt = OPT_MCMC;
    optimizer_settings.mcl = 60000;
    optimizer_settings.mcb = 10000;
    optimizer_settings.see = 7;
    // The bounds lie dozens of standard deviations from the fit, so cutting the posterior off
    // there does not measurably change its mean or variance.
    add("a", 0, -10, 10);
    add("b", 0, -10, 10);
    payoff = [&](const std::vector<double>& x) { return fit.log_likelihood(x[0], x[1]); };
    reseed_random_streams(RANDOM_OPTIMIZER);
    mcmc_search(nullptr);
    std::string table = dir.read(name + "_MCMC.tab");
    return table;
  };
  const std::string table = run("first");
  std::istringstream rows(table);
  std::string header;
  std::getline(rows, header);
  EXPECT_EQ(header, "a\tb\tPAYOFF\t");
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0;
  for (std::string line; std::getline(rows, line);) {
    std::istringstream cells(line);
    double a, b;
    // The third column, the payoff, is left unread.
    cells >> a >> b;
    n += 1;
    sa += a;
    sb += b;
    saa += a * a;
    sbb += b * b;
  }
  ASSERT_GT(n, 40000);
  const double ma = sa / n, mb = sb / n;
  const double va = saa / n - ma * ma, vb = sbb / n - mb * mb;
  // The allowed error is a tenth of the posterior's standard deviation, about 0.027 for a and
  // 0.004 for b.
  EXPECT_NEAR(ma, fit.mean_a, 0.1 * std::sqrt(fit.var_a));
  EXPECT_NEAR(mb, fit.mean_b, 0.1 * std::sqrt(fit.var_b));
  EXPECT_NEAR(va / fit.var_a, 1.0, 0.15);
  EXPECT_NEAR(vb / fit.var_b, 1.0, 0.15);
  // The last scale reduction of the payoff.
  const std::string data = dir.read("first_MCMC.dat");
  const size_t at = data.rfind("PSRF_Payoff\n");
  ASSERT_NE(at, std::string::npos);
  // The 12 skips "PSRF_Payoff" and its newline, so reading starts at the first pair of time and
  // value.
  std::istringstream psrf(data.substr(at + 12));
  double when = 0, value = 0;
  psrf >> when >> value;
  // A failed read leaves 0 here, which this check catches. A scale reduction near 1 means that the
  // chains agree with one another.
  EXPECT_GT(value, 0);
  EXPECT_LT(value, 1.1);
  EXPECT_NE(data.find("Time_mean_chain_9_Payoff"), std::string::npos) << "two parameters run ten chains";
  EXPECT_EQ(data.find("Time_mean_chain_10_Payoff"), std::string::npos);
  EXPECT_EQ(run("second"), table) << "the same seed gives the same samples";
}

TEST_F(OptimizerAnalysisTest, McmcClampsCrossoverAndStopsAtItsLimit) {
  optimizer_settings.opt = OPT_MCMC;
  optimizer_settings.mcx = 0.1;
  optimizer_settings.mcl = 500;
  for (int i = 0; i < 5; ++i) add("p" + std::to_string(i), 1, 0, 2);
  payoff = [](const std::vector<double>& x) { return -square(x[0] - 1); };
  mcmc_search(nullptr);
  // The setting itself is raised from 0.1 to 0.2, which is one over the five parameters.
  EXPECT_DOUBLE_EQ(optimizer_settings.mcx, 0.2);
  // 500 chain evaluations and the best point measured once more.
  EXPECT_EQ(visited.size(), 501u);
}

}  // namespace
