// Random distributions: each method against the uniform numbers its stream
// hands out, the worked examples, the frame of tries within the bounds, and
// parameters that must give NA and a message instead of a hang.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/random_distributions.h"
#include "engine/equations/tests/lookup_test_tables.h"
#include "engine/equations/random_frame.h"
#include "engine/equations/random_streams.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "engine/equations/tests/na_constant.h"

namespace {

// Shorthand for the model family, which the other family arguments in this file,
// RANDOM_SENSITIVITY and RANDOM_OPTIMIZER, are set against where their results differ.
constexpr int M = RANDOM_MODEL;
// Used as -BIG to BIG where a test wants the bounds out of the way, so that the first try is kept
// and the numbers taken from the stream can be counted exactly.
constexpr double BIG = 1e30;

// Fixture that fixes what messages depend on: the language file, the name "Stock[A]" for the
// variable and the time 3. Streams, links, settings and clock are global state, so TearDown puts
// them back; a stream left over from one test would start the next one in the middle of a
// sequence.
class RandomDistributionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, since the message texts that the tests
    // compare come from this file.
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
    // Ignores the slot, so messages name the same variable whichever slot is current.
    random_links.slot_name = [](int32_t) { return std::string("Stock[A]"); };
    // The 3 is the time that expected messages format as 3.0.
    sim_set_clock(3, 1);
  }
  void TearDown() override {
    reset_random_streams(0);
    random_links = random_links_t{};
    reset_random_family_settings();
    sim_set_clock(0, 0);
    lang_file_load(1, nullptr);
  }
  // The first n uniform numbers of stream (family, seed), with the streams
  // reset before and after, so that a draw can be checked against them.
  static std::vector<double> uniforms(int family, double seed, int n) {
    // Forgets the streams of each family, so call this before the draws under test and not between
    // them: a call in the middle would send those draws back to their first number.
    reset_random_streams(0);
    std::vector<double> u;
    for (int i = 0; i < n; ++i) u.push_back(random_draw(family, seed));
    reset_random_streams(0);
    return u;
  }
  // Takes the wording from the loaded language file by message number, so rewording a message
  // there does not break a test.
  static std::string text_of(int number, auto... args) { return format_text(message_text(number), args...); }
  // Compares the beginning of each message: rfind with position 0 can match only at the start, and
  // text after the expected part is allowed.
  static bool shown(const std::string& text) {
    for (const auto& m : shown_messages())
      if (m.text.rfind(text, 0) == 0) return true;
    return false;
  }
};

TEST_F(RandomDistributionsTest, WorkedExamplesOfTheShapingSteps) {
  double now, kept;
  // The two numbers become coordinates 2 * 0.8 - 1 = 0.6 and 2 * 0.6 - 1 = 0.2, with squared
  // radius 0.40. The factor sqrt(-2 ln 0.40 / 0.40) is 2.1404, so 0.2 gives the deviate used now,
  // 0.4281, and 0.6 the one kept, 1.2843.
  ASSERT_TRUE(polar_pair(0.8, 0.6, &now, &kept));
  EXPECT_NEAR(now, 0.4281, 5e-5);
  EXPECT_NEAR(kept, 1.2843, 5e-5);
  // Mean 10 and deviation 2 applied to the deviate, as random_normal does.
  EXPECT_NEAR(now * 2 + 10, 10.8562, 5e-5);
  // Coordinates 0.8 and 0.8 give a squared radius of 1.28.
  EXPECT_FALSE(polar_pair(0.9, 0.9, &now, &kept));  // outside the unit circle
  // Both coordinates are 0 here, and a squared radius of 0 has no logarithm and cannot be divided
  // by, so the pair has to be refused.
  EXPECT_FALSE(polar_pair(0.5, 0.5, &now, &kept));  // the centre

  struct shape_case {
    double u, expected;
  };
  // With minimum 0, peak 1 and maximum 4, a quarter of the area lies left of the peak, so u = 0.25
  // lands on 1. Above that the distance is taken from the maximum: u = 0.3 gives 4 - sqrt(0.7 * 4
  // * 3) = 1.1017. The values 0 and 1 must reach the two ends.
  for (auto c : std::vector<shape_case>{{0.3, 1.1017}, {0.9, 2.9046}, {0.25, 1}, {0, 0}, {1, 4}})
    EXPECT_NEAR(triangular_shape(c.u, 0, 1, 4), c.expected, 5e-5) << c.u;

  // The three segments have areas 1, 4 and 15, together 20, hence the factor 20 below. For u = 0.5
  // the target is 10: the first two segments use 5, and in the last, where y = 2 + 2d, the rest
  // solves d * d + 2d = 5, so d = 1.4495 and x = 4.4495.
  const float x[] = {0, 1, 3, 6}, y[] = {0, 2, 2, 8};
  for (auto c : std::vector<shape_case>{{0.5, 4.4495}, {0.02, 0.6325}, {0.1, 1.5}, {1, 6}, {0, 0}})
    EXPECT_NEAR(lookup_inverse_area(x, y, 4, c.u * 20), c.expected, 5e-5) << c.u;
  // Beyond the area: the last point.
  EXPECT_EQ(lookup_inverse_area(x, y, 4, 25), 6.0);
  // A flat segment places x in proportion to the area.
  const float fx[] = {0, 10}, fy[] = {3, 3.0001f};
  // The slope is only 0.00001, so solving the quadratic would divide by almost nothing. An area of
  // 15 at a height of about 3 is a width of 5, half of the segment.
  EXPECT_NEAR(lookup_inverse_area(fx, fy, 2, 15), 5, 1e-3);
}

TEST_F(RandomDistributionsTest, NormalDrawsBothDeviatesOfAPair) {
  // Forty numbers make twenty pairs. A pair falls inside the circle with chance pi / 4, about 79
  // percent, so the search below ends well within them.
  std::vector<double> u = uniforms(M, 17, 40);
  // The first pair inside the unit circle.
  size_t i = 0;
  // A refused pair uses up both of its numbers, which is why the search moves on by two.
  double now = 0, kept = 0;
  while (!polar_pair(u[i], u[i + 1], &now, &kept)) i += 2;
  // The deviate returned at once keeps double precision, so the comparison can be exact.
  EXPECT_EQ(random_normal(M, -BIG, BIG, 10, 2, 17), now * 2 + 10);
  // The second call takes no new numbers. The waiting deviate is held in single precision, and the
  // expected value must go through the same rounding to be equal to the last bit.
  EXPECT_EQ(random_normal(M, -BIG, BIG, 10, 2, 17), double(float(kept)) * 2 + 10);
  // A deviate rejected by the bounds is consumed all the same: with bounds
  // that only the kept deviate meets, the first try uses up the pair's
  // first deviate and the second try takes the kept one.
  reset_random_streams(0);
  // Used as both minimum and maximum, this leaves a range of one value, which the pair's first
  // deviate misses.
  double second = double(float(kept)) * 2 + 10;
  EXPECT_EQ(random_normal(M, second, second, 10, 2, 17), second);
  // Both deviates of the pair are used up, so a later call has to start a new pair.
  EXPECT_FALSE(random_stream_of(M, 17)->state.deviate_waiting);
}

// Recomputes by hand what each method should do with the numbers of stream 23. Results are
// compared exactly, so an expected expression has to keep the method's order of arithmetic; a
// rearranged but mathematically equal formula can differ in the last bit.
TEST_F(RandomDistributionsTest, MethodsUseTheirStreamsNumbersInOrder) {
  std::vector<double> u = uniforms(M, 23, 8);
  // The same sequence as u, only longer: the first eight numbers agree.
  std::vector<double> u40 = uniforms(M, 23, 40);
  struct draw_case {
    const char* what;
    std::function<double()> draw;
    double expected;
  };
  // Inversion of the exponential distribution: one number, and the result cannot be negative for u
  // up to 1.
  auto exp1 = -std::log(u[0]);
  // The last three arguments are shift, stretch and seed where a method has them, so 1 and 3 mean
  // "* 3 + 1". The Weibull case with shape 2 takes the square root of the exponential draw and
  // divides by gamma(1.5), about 0.886, the mean of that root. The unstretched draw thus has mean
  // 1, and the stretch sets the mean above the shift.
  std::vector<draw_case> cases = {
      {"exponential", [] { return random_exponential(M, -BIG, BIG, 1, 3, 23); }, exp1 * 3 + 1},
      {"gamma shape 1 is exponential", [] { return random_gamma(M, -BIG, BIG, 1, 1, 3, 23); }, exp1 * 3 + 1},
      {"weibull", [] { return random_weibull(M, -BIG, BIG, 2, 1, 3, 23); },
       std::exp(std::log(exp1) / 2) / std::exp(log_gamma(1.5)) * 3 + 1},
      {"triangular", [] { return random_triangular(M, -BIG, BIG, 0, 1, 4, 23); }, triangular_shape(u[0], 0, 1, 4)},
      {"uniform", [] { return random_uniform(M, 2, 5, 23); }, 2 + u[0] * 3},
  };
  // Binomial with 5 trials and probability 0.7 counts the numbers below
  // 1 - 0.7 and answers 5 minus the count.
  int below = 0;
  // If two of the five numbers are below the threshold, the answer is 5 - 2 = 3.
  for (int i = 0; i < 5; ++i) below += u[i] < 1 - 0.7;
  cases.push_back({"binomial", [] { return random_binomial(M, -BIG, BIG, 0.7, 5, 0, 1, 23); }, 5.0 - below});
  // Poisson below a mean of 12 multiplies numbers until the product is at
  // most exp(-mean).
  int k = 0;
  // The limit exp(-0.9) is about 0.4066. Numbers 0.5 and 0.5 would pass it at the second factor,
  // so k = 1 and the result is 1 * 10 + 2 = 12. Using at() turns running out of numbers into a
  // failed test rather than a read past the end.
  double t = u[0];
  while (t > std::exp(-0.9)) t *= u.at(++k);
  cases.push_back({"poisson", [] { return random_poisson(M, -BIG, BIG, 0.9, 2, 10, 23); }, k * 10 + 2.0});
  // Mean 11.9 is still the product method.
  k = 0;
  // About thirteen numbers are needed on average for this mean, more than u holds, so the longer
  // list is used.
  t = u40[0];
  while (t > std::exp(-11.9)) t *= u40.at(++k);
  cases.push_back({"poisson 11.9", [] { return random_poisson(M, -BIG, BIG, 11.9, 0, 1, 23); }, double(k)});
  // 24 trials count numbers below the probability; 25 trials with a mean
  // below 1 wait for the product of numbers to fall below exp(-mean).
  int count = 0;
  // 24 is the largest number of trials counted one by one here; one more trial switches the method
  // although the mean, 0.72, is already below 1.
  for (int i = 0; i < 24; ++i) count += u40[i] < 0.03;
  cases.push_back({"binomial 24", [] { return random_binomial(M, -BIG, BIG, 0.03, 24, 0, 1, 23); }, double(count)});
  // j is the number of factors taken before the product falls below exp(-0.75), about 0.4724, and
  // it cannot exceed the 25 trials. The comparison is strict, while the Poisson loops above also
  // stop on equality.
  int j = 0;
  t = 1;
  while (j < 25) {
    t *= u40[j];
    if (t < std::exp(-25 * 0.03)) break;
    ++j;
  }
  cases.push_back({"binomial 25", [] { return random_binomial(M, -BIG, BIG, 0.03, 25, 0, 1, 23); }, double(j)});
  for (auto& c : cases) {
    // Without this a case would start where the previous one left stream 23, and its expected
    // value starts at u[0].
    reset_random_streams(0);
    EXPECT_EQ(c.draw(), c.expected) << c.what;
  }
}

// Draws the same sequence twice, with rejections in play, and checks that the number of tries
// repeats along with the values.
TEST_F(RandomDistributionsTest, SameSeedsGiveTheSameDrawsAndBoundsHold) {
  struct family_case {
    const char* what;
    std::function<double(double seed)> draw;
    double min, max;
  };
  // The bounds really cut in the first two cases: the normal one keeps one deviation on either
  // side and loses about 32 percent of its tries, the exponential one loses exp(-2), about 14
  // percent. The shapes, means and trial counts are chosen to reach the different methods inside
  // one distribution.
  std::vector<family_case> cases = {
      {"normal", [](double s) { return random_normal(M, -1, 3, 1, 2, s); }, -1, 3},
      {"exponential", [](double s) { return random_exponential(M, 0, 2, 0, 1, s); }, 0, 2},
      {"weibull", [](double s) { return random_weibull(M, 0, 5, 1.5, 0, 1, s); }, 0, 5},
      {"gamma small shape", [](double s) { return random_gamma(M, 0, 10, 0.4, 0, 1, s); }, 0, 10},
      {"gamma large shape", [](double s) { return random_gamma(M, 0, 10, 3.5, 0, 1, s); }, 0, 10},
      {"poisson rejection", [](double s) { return random_poisson(M, 0, 100, 30, 0, 1, s); }, 0, 100},
      {"binomial waiting", [](double s) { return random_binomial(M, 0, 100, 0.01, 60, 0, 1, s); }, 0, 100},
      {"binomial rejection", [](double s) { return random_binomial(M, 0, 100, 0.4, 60, 0, 1, s); }, 0, 100},
      {"beta", [](double s) { return random_beta(M, 0, 1, 2, 3, 0, 1, s); }, 0, 1},
      {"beta small shapes", [](double s) { return random_beta(M, 0, 1, 0.5, 0.7, 0, 1, s); }, 0, 1},
      {"negative binomial", [](double s) { return random_negative_binomial(M, 0, 1000, 0.3, 4, 0, 1, s); }, 0,
       1000},
  };
  for (auto& c : cases) {
    std::vector<double> first, second;
    reset_random_streams(0);
    // Seeds 1, 2 and 3 take turns, so three streams are interleaved and a draw that disturbed
    // another stream would show.
    for (int i = 0; i < 50; ++i) first.push_back(c.draw(i % 3 + 1));
    reset_random_streams(0);
    for (int i = 0; i < 50; ++i) second.push_back(c.draw(i % 3 + 1));
    EXPECT_EQ(first, second) << c.what;
    for (double v : first) {
      EXPECT_GE(v, c.min) << c.what;
      EXPECT_LE(v, c.max) << c.what;
    }
  }
  // A model draw that runs out of tries leaves a message, so an empty list means that no draw fell
  // back to NA that way.
  EXPECT_TRUE(shown_messages().empty());
}

// On the same numbers, beta(a, b) must be 1 - beta(b, a). The bounds 0 to 1 are their own mirror
// image, so both calls accept the same try.
TEST_F(RandomDistributionsTest, ExchangedBetaShapesMirrorTheDraw) {
  // The pairs cover both shapes above 1, one on either side of 1, both below 1, and one equal to
  // 1.
  for (auto shapes : std::vector<std::pair<double, double>>{{2, 5}, {0.5, 3}, {0.4, 0.8}, {1, 3}}) {
    reset_random_streams(0);
    double x = random_beta(M, 0, 1, shapes.second, shapes.first, 0, 1, 9);
    reset_random_streams(0);
    // Compared to within a few units in the last place, because 1 - x rounds.
    EXPECT_DOUBLE_EQ(random_beta(M, 0, 1, shapes.first, shapes.second, 0, 1, 9), 1 - x) << shapes.first;
  }
}

TEST_F(RandomDistributionsTest, BinomialCertainOutcomesSkipTheFrame) {
  // A probability of 1 or more answers the rounded number of trials, 4.6 to 5 and 4.4 to 4. Shift,
  // stretch and bounds are not applied: 5 * 10 + 7 would be 57, and 5 lies outside 100 to 200.
  EXPECT_EQ(random_binomial(M, 100, 200, 1, 4.6, 7, 10, 1), 5.0);
  EXPECT_EQ(random_binomial(M, 100, 200, 1.5, 4.4, 7, 10, 1), 4.0);
  EXPECT_EQ(random_binomial(M, 100, 200, 0, 9, 7, 10, 1), 0.0);
  // Not even the family's default stream exists, so such a call leaves later draws unchanged.
  EXPECT_EQ(random_stream_list(M), nullptr);  // nothing drawn
}

TEST_F(RandomDistributionsTest, ExhaustedTriesGiveNAOrAUniformNumber) {
  // An exponential draw with shift 0 is not negative, so no try can meet bounds of -2 to -1.
  EXPECT_EQ(random_exponential(M, -2, -1, 0, 1, 5), NA);
  EXPECT_TRUE(shown(text_of(MSG_RANDOM_OUT_OF_BOUNDS, "Stock[A]", 3.0)));

  // The analysis families answer min + u (max - min) with the number after
  // the 2000 tries.
  std::vector<double> u = uniforms(RANDOM_SENSITIVITY, 5, RANDOM_TRIES + 1);
  clear_shown_messages();
  // The factor 1 is the width of the range, -1 - (-2).
  EXPECT_EQ(random_exponential(RANDOM_SENSITIVITY, -2, -1, 0, 1, 5), -2 + u[RANDOM_TRIES] * 1);
  EXPECT_TRUE(shown_messages().empty());
}

// Parameters are checked before a stream is touched. Each case runs once for the model family,
// whose message names function, variable and time, and once for the optimiser, whose message names
// the function alone.
TEST_F(RandomDistributionsTest, InvalidParametersGiveNAAndAMessage) {
  const double nan = std::nan("");
  struct invalid_case {
    const char* function;
    std::function<double(int family)> draw;
  };
  // The cases cover reversed bounds, NaN, zero or negative shapes, a peak outside its range, a
  // triangle without width, more trials than a 32-bit integer holds, and a missing lookup. NaN
  // needs its own cases because it compares false with everything, so a test such as min > max
  // does not catch it.
  std::vector<invalid_case> cases = {
      {"RANDOM UNIFORM", [=](int f) { return random_uniform(f, 2, 1, 0); }},
      {"RANDOM UNIFORM", [=](int f) { return random_uniform(f, nan, 1, 0); }},
      {"RANDOM NORMAL", [=](int f) { return random_normal(f, 0, 1, nan, 1, 0); }},
      {"RANDOM NORMAL", [=](int f) { return random_normal(f, 0, 1, 0, -1, 0); }},
      {"RANDOM NORMAL", [=](int f) { return random_normal(f, 0, 1, 0, 1, nan); }},
      {"RANDOM EXPONENTIAL", [=](int f) { return random_exponential(f, 5, 1, 0, 1, 0); }},
      {"RANDOM WEIBULL", [=](int f) { return random_weibull(f, 0, 1, 0, 0, 1, 0); }},
      {"RANDOM GAMMA", [=](int f) { return random_gamma(f, 0, 10, -2, 0, 1, 0); }},
      {"RANDOM GAMMA", [=](int f) { return random_gamma(f, 0, 10, 0, 0, 1, 0); }},
      {"RANDOM POISSON", [=](int f) { return random_poisson(f, 0, 10, -1, 0, 1, 0); }},
      {"RANDOM POISSON", [=](int f) { return random_poisson(f, 0, 10, INFINITY, 0, 1, 0); }},
      {"RANDOM TRIANGULAR", [=](int f) { return random_triangular(f, 0, 10, 2, 1, 4, 0); }},
      {"RANDOM TRIANGULAR", [=](int f) { return random_triangular(f, 0, 10, 2, 2, 2, 0); }},
      {"RANDOM BINOMIAL", [=](int f) { return random_binomial(f, 0, 10, nan, 5, 0, 1, 0); }},
      {"RANDOM BINOMIAL", [=](int f) { return random_binomial(f, 0, 10, 0.5, -3, 0, 1, 0); }},
      {"RANDOM BINOMIAL", [=](int f) { return random_binomial(f, 0, 10, 0.5, 1e10, 0, 1, 0); }},
      {"RANDOM BETA", [=](int f) { return random_beta(f, 0, 1, -1, 2, 0, 1, 0); }},
      {"RANDOM BETA", [=](int f) { return random_beta(f, 0, 1, 2, 0, 0, 1, 0); }},
      {"RANDOM NEGATIVE BINOMIAL", [=](int f) { return random_negative_binomial(f, 0, 9, 1, 2, 0, 1, 0); }},
      {"RANDOM NEGATIVE BINOMIAL", [=](int f) { return random_negative_binomial(f, 0, 9, 0.5, -2, 0, 1, 0); }},
      {"RANDOM LOOKUP", [=](int f) { return random_lookup(f, nullptr, 0, 1, 0, 1, 0); }},
  };
  for (auto& c : cases) {
    clear_shown_messages();
    // Equality works because NA is an ordinary number here; a NaN would not be equal to itself.
    EXPECT_EQ(c.draw(M), NA) << c.function;
    EXPECT_TRUE(shown(text_of(MSG_RANDOM_INVALID, c.function, "Stock[A]", 3.0))) << c.function;
    clear_shown_messages();
    EXPECT_EQ(c.draw(RANDOM_OPTIMIZER), NA) << c.function;
    EXPECT_TRUE(shown(text_of(MSG_RANDOM_INVALID_ANALYSIS, c.function))) << c.function;
  }
  // Had a check come after the first draw, the model list would hold at least its default stream.
  EXPECT_EQ(random_stream_list(M), nullptr);  // nothing drawn
}

TEST_F(RandomDistributionsTest, HopelessRejectionsGiveUpInsteadOfHanging) {
  // Shapes so large that the envelope never accepts within a try.
  EXPECT_EQ(random_beta(M, 0, 1, 1e6, 1e6, 0, 1, 3), NA);
  // Giving up within a try has a message of its own, apart from the one for tries that miss the
  // bounds.
  EXPECT_TRUE(shown(text_of(MSG_RANDOM_GAVE_UP, "RANDOM BETA", "Stock[A]", 3.0)));
  clear_shown_messages();
  // Here an analysis family gets NA as well. The uniform replacement number is for tries that
  // ended outside the bounds, not for a method that could not finish a try.
  EXPECT_EQ(random_beta(RANDOM_SENSITIVITY, 0, 1, 1e6, 1e6, 0, 1, 3), NA);
  EXPECT_TRUE(shown(text_of(MSG_RANDOM_GAVE_UP_ANALYSIS, "RANDOM BETA")));
  // Extreme but valid parameters end, with a value or with NA.
  std::vector<std::function<double()>> extremes = {
      [] { return random_poisson(M, -BIG, BIG, 1e30, 0, 1, 3); },
      [] { return random_gamma(M, -BIG, BIG, 1e30, 0, 1, 3); },
      [] { return random_gamma(M, -BIG, BIG, 1e-30, 0, 1, 3); },
      [] { return random_binomial(M, -BIG, BIG, 0.5, 2e9, 0, 1, 3); },
      [] { return random_weibull(M, -BIG, BIG, 1e-30, 0, 1, 3); },
      [] { return random_negative_binomial(M, -BIG, BIG, 1e-30, 1e30, 0, 1, 3); },
      [] { return random_beta(M, -BIG, BIG, 1e-30, 1e-30, 0, 1, 3); },
      [] { return random_normal(M, 1e20, BIG, 0, 1, 3); },
  };
  // No particular value is expected. The loop coming to its end shows that each call returns, and
  // the check below rules out NaN and infinity as results.
  for (auto& draw : extremes) {
    double v = draw();
    EXPECT_TRUE(v == NA || std::isfinite(v));
  }
}

// Adds lookup tables to the base fixture. As a member, tables_ is built before SetUp and destroyed
// after TearDown, so it is there for the whole test.
class RandomLookupTest : public RandomDistributionsTest {
 protected:
  lookup_record make(const std::vector<std::pair<float, float>>& points) { return tables_.make(points); }
  lookup_test_tables tables_;
};

TEST_F(RandomLookupTest, DrawsInvertTheAreaAndCacheIt) {
  lookup_record lk = make({{0, 0}, {1, 2}, {3, 2}, {6, 8}});
  // The record's points again as plain arrays, the form that lookup_inverse_area takes.
  const float x[] = {0, 1, 3, 6}, y[] = {0, 2, 2, 8};
  std::vector<double> u = uniforms(M, 31, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(random_lookup(M, &lk, -BIG, BIG, 1, 2, 31), lookup_inverse_area(x, y, 4, u[i] * 20) * 2 + 1);
  // After a draw the cache fields hold the whole area, 20, instead of a segment. Read as a segment
  // it contains no ordinary x: -FLT_MAX + 20 rounds back to -FLT_MAX in single precision.
  EXPECT_EQ(lk.cached_x0, -FLT_MAX);
  EXPECT_EQ(lk.cached_width, 20.0f);
  EXPECT_EQ(lk.cached_index, -1);
  // The cache still answers plain evaluation.
  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, 2), 2);
  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, -5), 0);

  // Both heights are 0, so there is no area to place a number in.
  lookup_record flat = make({{0, 0}, {1, 0}});
  EXPECT_EQ(random_lookup(M, &flat, -BIG, BIG, 0, 1, 31), NA);  // no area
  EXPECT_TRUE(shown(text_of(MSG_RANDOM_INVALID, "RANDOM LOOKUP", "Stock[A]", 3.0)));
  // One point has a height of 5 but no width, so its area is 0 too.
  lookup_record single = make({{2, 5}});
  EXPECT_EQ(random_lookup(M, &single, -BIG, BIG, 0, 1, 31), NA);
}

TEST_F(RandomDistributionsTest, MeansOfManyDrawsAreNearTheDistributions) {
  struct mean_case {
    const char* what;
    std::function<double()> draw;
    double mean, tolerance;
  };
  // The means follow from the parameters: exponential 1 + 2 = 3, triangular (0 + 1 + 5) / 3 = 2,
  // binomial 0.3 * 20 = 6, beta 2 / (2 + 3) = 0.4, and negative binomial 3 * 0.5 / 0.5 = 3
  // failures before the third success.
  std::vector<mean_case> cases = {
      {"uniform", [] { return random_uniform(M, 2, 4, 1); }, 3, 0.05},
      {"normal", [] { return random_normal(M, -BIG, BIG, 5, 2, 1); }, 5, 0.1},
      {"exponential", [] { return random_exponential(M, -BIG, BIG, 1, 2, 1); }, 3, 0.1},
      {"weibull", [] { return random_weibull(M, -BIG, BIG, 0.7, 0, 3, 1); }, 3, 0.2},
      {"gamma 0.5", [] { return random_gamma(M, -BIG, BIG, 0.5, 0, 1, 1); }, 0.5, 0.05},
      {"gamma 1", [] { return random_gamma(M, -BIG, BIG, 1, 0, 1, 1); }, 1, 0.05},
      {"gamma 4", [] { return random_gamma(M, -BIG, BIG, 4, 0, 1, 1); }, 4, 0.1},
      {"poisson 3", [] { return random_poisson(M, -BIG, BIG, 3, 0, 1, 1); }, 3, 0.1},
      {"poisson 40", [] { return random_poisson(M, -BIG, BIG, 40, 0, 1, 1); }, 40, 0.5},
      {"triangular", [] { return random_triangular(M, -BIG, BIG, 0, 1, 5, 1); }, 2, 0.05},
      {"binomial 20", [] { return random_binomial(M, -BIG, BIG, 0.3, 20, 0, 1, 1); }, 6, 0.1},
      {"binomial 100 waiting", [] { return random_binomial(M, -BIG, BIG, 0.005, 100, 0, 1, 1); }, 0.5, 0.05},
      {"binomial 200", [] { return random_binomial(M, -BIG, BIG, 0.7, 200, 0, 1, 1); }, 140, 0.5},
      {"beta 2 3", [] { return random_beta(M, -BIG, BIG, 2, 3, 0, 1, 1); }, 0.4, 0.02},
      {"beta 0.5 0.5", [] { return random_beta(M, -BIG, BIG, 0.5, 0.5, 0, 1, 1); }, 0.5, 0.02},
      {"beta 3 0.5", [] { return random_beta(M, -BIG, BIG, 3, 0.5, 0, 1, 1); }, 3 / 3.5, 0.02},
      {"beta 1 1", [] { return random_beta(M, -BIG, BIG, 1, 1, 0, 1, 1); }, 0.5, 0.02},
      {"negative binomial", [] { return random_negative_binomial(M, -BIG, BIG, 0.5, 3, 0, 1, 1); }, 3, 0.2},
  };
  for (auto& c : cases) {
    // The seed is fixed and each case starts afresh, so the averages repeat from run to run and do
    // not depend on the order of the cases.
    reset_random_streams(0);
    double sum = 0;
    // Averaging 10000 draws shrinks the deviation a hundredfold. For the normal case that is 2 /
    // 100 = 0.02, so the tolerance of 0.1 is five times the expected error.
    for (int i = 0; i < 10000; ++i) sum += c.draw();
    EXPECT_NEAR(sum / 10000, c.mean, c.tolerance) << c.what;
  }
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace
