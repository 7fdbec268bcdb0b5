// Autocorrelation and power spectrum: result lengths, small cases worked by
// hand, a flat series, and the spectrum against a plain transform.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "engine/analysis/series_analysis.h"
#include "engine/foundation/memory.h"

namespace {

// Checks the autocorrelation and the power spectrum of short series against values worked out by
// hand, and of longer ones against expected lengths and a directly summed transform. Both
// functions take a count that holds the number of points on entry and the number of results on
// return. Their results live in scratch memory, so the helpers copy them into vectors before
// TearDown releases it all.
class SeriesAnalysisTest : public ::testing::Test {
 protected:
  void TearDown() override { scratch_release_all(); }
};

// A null result becomes an empty vector, so a length check fails cleanly instead of the test
// reading through null.
std::vector<float> autocorrelation(std::vector<float> values, float lag, float step) {
  int32_t count = static_cast<int32_t>(values.size());
  float* out = series_autocorrelation(values.data(), &count, lag, step);
  return out ? std::vector<float>(out, out + count) : std::vector<float>{};
}

// Takes its values by copy because removing the mean overwrites the input; the caller's series
// stays as it was.
std::vector<float> spectrum(std::vector<float> values, bool remove_mean) {
  int32_t count = static_cast<int32_t>(values.size());
  float* out = series_power_spectrum(values.data(), &count, remove_mean ? 1 : 0);
  return out ? std::vector<float>(out, out + count) : std::vector<float>{};
}

void expect_near(const std::vector<float>& got, const std::vector<float>& want) {
  // Ends this helper on a length mismatch, so the loop never reads past the end of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "at " << i;
}

// Each lag is averaged over the pairs it has, not over all points. For 1, -1, 1, -1 lag 3 has the
// single pair 1 * -1, giving -1; dividing by 4 would give -0.25. A lag of 1 with step 0.5 means
// two lags, so three results with lag 0.
TEST_F(SeriesAnalysisTest, AutocorrelationByHand) {
  struct case_row {
    std::vector<float> values;
    float lag, step;
    std::vector<float> expected;
  } cases[] = {
      // mean 2.5, variance 1.25: lag 1 sums 0.75 - 0.25 + 0.75 over 3 points
      {{1, 2, 3, 4}, 1, 1, {1, 1.25f / 3 / 1.25f}},
      {{1, -1, 1, -1}, 3, 1, {1, -1, 1, -1}},
      {{1, -1, 1, -1}, 9, 1, {1, -1, 1, -1}},   // never more lags than points
      {{1, -1, 1, -1}, 1, 0.5f, {1, -1, 1}},     // lags count in steps
      {{5, 5, 5}, 2, 1, {1, 0, 0}},              // no variance: correlated with nothing
      {{7}, 4, 1, {1}},
      {{1, 2, 3}, -1, 1, {1}},                  // a negative lag still gives lag 0
      {{1, -1, 1, -1}, 1, 0, {1, -1, 1, -1}},   // no step: every point
  };
  for (const case_row& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.values.size() << " points, lag " << c.lag << ", step " << c.step);
    expect_near(autocorrelation(c.values, c.lag, c.step), c.expected);
  }
  int32_t none = 0;
  EXPECT_EQ(series_autocorrelation(nullptr, &none, 3, 1), nullptr);
  EXPECT_EQ(none, 0);
}

TEST_F(SeriesAnalysisTest, AutocorrelationLengths) {
  std::vector<float> series(100);
  for (size_t i = 0; i < series.size(); ++i) series[i] = std::sin(0.3f * float(i)) + 0.01f * float(i);
  std::vector<float> r = autocorrelation(series, 40, 1);
  // Lags 0 to 40 make 41 results. The 20-point series below can't reach lag 40 and stops at 20
  // results, lags 0 to 19.
  ASSERT_EQ(r.size(), 41u);
  EXPECT_EQ(r[0], 1.0f);
  for (float v : r) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(autocorrelation(std::vector<float>(series.begin(), series.begin() + 20), 40, 1).size(), 20u);
}

// The results are plain magnitudes, neither squared nor divided by the count: four ones sum to 4
// at index 0, where a squared spectrum would show 16. A single 3 is padded to 3, 0 and so gives 3
// twice.
TEST_F(SeriesAnalysisTest, SpectrumByHand) {
  struct case_row {
    std::vector<float> values;
    bool remove_mean;
    std::vector<float> expected;
  } cases[] = {
      {{1, 1, 1, 1}, false, {4, 0, 0, 0}},
      {{1, 1, 1, 1}, true, {0, 0, 0, 0}},
      {{1, -1, 1, -1}, false, {0, 0, 4, 0}},
      {{1, 0, 0}, false, {1, 1, 1, 1}},  // padded to 4: an impulse has a flat spectrum
      {{3}, false, {3, 3}},              // at least two points
      {{0, 1, 0, -1}, false, {0, 2, 0, 2}},
  };
  for (const case_row& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.values.size() << " points");
    expect_near(spectrum(c.values, c.remove_mean), c.expected);
  }
  std::vector<float> values = {2, 4, 6};
  // Called directly, since the spectrum() helper works on a copy and would hide the change to the
  // input. The mean of 2, 4, 6 is 4, which leaves -2, 0, 2.
  int32_t count = 3;
  series_power_spectrum(values.data(), &count, 1);
  EXPECT_EQ(values, (std::vector<float>{-2, 0, 2})) << "the mean is removed in place";
}

TEST_F(SeriesAnalysisTest, SpectrumPadsAndMatchesAPlainTransform) {
  std::vector<float> series(100);
  for (size_t i = 0; i < series.size(); ++i) series[i] = std::cos(0.7f * float(i)) + float(i % 7) - 3;
  std::vector<float> magnitudes = spectrum(series, false);
  // 100 points are padded with zeros up to the next power of two, 128.
  ASSERT_EQ(magnitudes.size(), 128u);
  // Half the results are enough to compare: for a real series index k and index 128 - k have the
  // same magnitude. For the same reason the sign chosen in the exponent doesn't matter.
  for (size_t k = 0; k < 64; ++k) {
    std::complex<double> sum = 0;
    for (size_t j = 0; j < series.size(); ++j)
      sum += double(series[j]) * std::polar(1.0, 2 * M_PI * double(j * k) / 128.0);
    // The tolerance grows with the magnitude, since single-precision error does too; the added 1
    // keeps it from vanishing where the sum is near 0.
    EXPECT_NEAR(magnitudes[k], std::abs(sum), 1e-3 * (1 + std::abs(sum))) << "at " << k;
  }
}

}  // namespace
