// Priority profiles and market clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/equations/market_clearing.h"
#include "engine/equations/tests/numeric_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"

namespace {

using numeric_test::vector_over;

// Tests allocation of a supply among requesters by priority profile, from the vector built-ins
// down to the quantity one profile gives at one price. The examples start from hand-worked price
// bands, run the allocation or clearing calls, and compare the returned price or the allocations
// within a tolerance. Error examples run inside run_with_error_recovery and then search the shown
// messages, which are state shared between tests. That is why the fixture loads the language file
// and empties the message list before the body runs.
class MarketClearing : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body, while TearDown still runs.
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    // The tests compare exact message counts, so messages left by an earlier test would make them
    // fail.
    clear_shown_messages();
  }
  void TearDown() override { lang_file_load(1, nullptr); }
};

// Range families for vector_over. Their values matter only in that allocations, requests and the
// first dimension of the profiles must agree; the shape test uses 3 in place of 7 to provoke a
// mismatch.
constexpr int32_t REQUESTERS = 7, FIELDS = 8;

// allocate_by_priority over n requesters with profiles of 3 fields.
struct priority_case {
  // Printed on failure, since all the examples run inside one test.
  const char* what;
  // Profiles lie row by row, three floats to a requester, so this vector holds three times as many
  // values as requests.
  std::vector<float> requests, profiles;
  float supply;
  std::vector<float> allocations;
};

// With two kind-1 requesters the bands are 8 to 12 and 10 to 14. At price 12 the first gets 10 *
// (12 - 12) / 4 = 0 and the second 10 * (14 - 12) / 4 = 5, which uses up the supply of 5. In the
// whole-number example equal profiles would split 7 into 2.33 each; the expected 3, 2, 2 still
// adds up to 7.
TEST_F(MarketClearing, AllocateByPriorityExamples) {
  const std::vector<priority_case> cases = {
      {"one kind-1 requester: half the band", {10}, {1, 10, 4}, 5, {5}},
      {"two kind-1 requesters: price near 12", {10, 10}, {1, 10, 4, 1, 12, 4}, 5, {0, 5}},
      {"kind 0, surplus: every request in full", {3, -3}, {0, 0, 0, 0, 0, 0}, 10, {3, -3}},
      {"kind 0, shortage: scaled to the supply", {10}, {0, 0, 0}, 5, {5}},
      {"shortage with supply 0", {10, 4}, {0, 0, 0, 0, 0, 0}, 0, {0, 0}},
      {"supply above all requests", {2, 3}, {1, 10, 4, 2, 12, 4}, 50, {2, 3}},
      {"whole numbers: 3, 2, 2", {3, 3, 3}, {13, 10, 2, 13, 10, 2, 13, 10, 2}, 7, {3, 2, 2}},
  };
  for (const auto& c : cases) {
    // The result starts at -1, a value that no example expects, so an element left unwritten is
    // noticed.
    std::vector<float> q = c.requests, p = c.profiles, r(q.size(), -1.0f);
    uint32_t n = uint32_t(q.size());
    double result = allocate_by_priority(vector_over(r, {n}, {REQUESTERS}), vector_over(q, {n}, {REQUESTERS}),
                                         vector_over(p, {n, 3}, {REQUESTERS, FIELDS}), c.supply);
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], c.allocations[i], 1e-3) << c.what << " element " << i;
    // The built-in returns the first allocation as well as filling the whole result vector.
    EXPECT_EQ(result, r[0]) << c.what;
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(MarketClearing, ClearingPrices) {
  // Mode 1 returns the price.
  std::vector<float> q = {10}, p = {1, 10, 4}, b = {5};
  // The first element of b carries the supply into the call. Half of the request of 10 is met in
  // the middle of the band 8 to 12, hence the price 10.
  EXPECT_NEAR(clear_market(q.data(), p.data(), 1, 3, b.data(), nullptr, 0, 0, CLEAR_ALLOCATE), 10, 1e-4);
  q = {10, 10}, p = {1, 10, 4, 1, 12, 4}, b = {5, 0};
  EXPECT_NEAR(clear_market(q.data(), p.data(), 2, 3, b.data(), nullptr, 0, 0, CLEAR_ALLOCATE), 12, 1e-3);

  // Two profiles against each other: 10 (12 - p) / 4 = 10 (p - 6) / 4 at 9.
  std::vector<float> d = {10}, dp = {1, 10, 4}, s = {10}, sp = {1, 8, 4};
  EXPECT_NEAR(allocate_by_priority_2d(vector_over(d, {1}, {REQUESTERS}), vector_over(dp, {1, 3}, {REQUESTERS, FIELDS}),
                                      vector_over(s, {1}, {9}), vector_over(sp, {1, 3}, {9, FIELDS})),
              9, 1e-4);
  // Kind 0 everywhere: no price bounds it.
  dp = {0, 0, 0}, sp = {0, 0, 0};
  EXPECT_TRUE(is_na(float(allocate_by_priority_2d(vector_over(d, {1}, {REQUESTERS}),
                                                  vector_over(dp, {1, 3}, {REQUESTERS, FIELDS}), vector_over(s, {1}, {9}),
                                                  vector_over(sp, {1, 3}, {9, FIELDS})))));

  // Mode 2 with supply left over returns the excess at the lowest price.
  q = {2, 3}, p = {0, 0, 0, 0, 0, 0}, sp = {0, 0, 0}, b = {9, 0};
  // The requests take 2 + 3 = 5 of the supply of 9, which leaves 4. On entry b holds the supply in
  // its first element, and on return it holds the allocations, so it needs room for one value per
  // requester.
  EXPECT_NEAR(clear_market(q.data(), p.data(), 2, 3, b.data(), sp.data(), 1, 3, CLEAR_ALLOCATE_PROFILED), 4, 1e-6);
  EXPECT_EQ(b, (std::vector<float>{2, 3}));
}

struct quantity_case {
  const char* what;
  std::vector<float> profile;
  // The expected quantities are for a request of 10. For kinds 1 to 4 demand and supply add up to
  // 10 in these examples; for kinds 0 and 5 they don't.
  double price, demand, supply;
};

// Kind 1 at price 11 in the band 8 to 12 leaves a quarter above the price: demand 2.5, supply 7.5.
// Kind 2 at 9 has passed a quarter of the triangle's base, which holds 1/8 of its area: supply
// 1.25, demand 8.75. Kind 5 at twice its reference price demands 10 * (10 / 20)^2 = 2.5.
TEST_F(MarketClearing, ProfileQuantities) {
  const std::vector<quantity_case> cases = {
      {"kind 0 on both sides", {0}, 7, 10, 10},
      {"kind 1 width 0 acts as 0.05, low edge", {1, 10, 0}, 9.975, 10, 0},
      {"kind 1 width 0 acts as 0.05, high edge", {1, 10, 0}, 10.025, 0, 10},
      {"kind 1 inside the band", {1, 10, 4}, 11, 2.5, 7.5},
      {"kind 2 at a quarter", {2, 10, 4}, 9, 8.75, 1.25},
      {"kind 3 at the centre: exactly half", {3, 10, 2}, 10, 5, 5},
      {"kind 4 below the centre", {4, 10, 1}, 9, 10 * (1 - 0.5 * std::exp(-1.0)), 10 * 0.5 * std::exp(-1.0)},
      {"kind 5 with elasticity 2 at twice the price", {5, 10, 1, 2}, 20, 2.5, 0.1},
      {"kind 5 supply at no price", {5, 10, 1, 2}, 0, 1000, 0},
  };
  for (const auto& c : cases) {
    // The field count comes from the vector, because kind 0 is given here with a single field and
    // kind 5 with four.
    EXPECT_NEAR(profile_quantity_at_price(c.profile.data(), int(c.profile.size()), c.price, 10, PROFILE_DEMAND),
                c.demand, 1e-6)
        << c.what;
    EXPECT_NEAR(profile_quantity_at_price(c.profile.data(), int(c.profile.size()), c.price, 10, PROFILE_SUPPLY),
                c.supply, 1e-6)
        << c.what;
  }
  std::vector<float> rect = {1, 10, 4};
  // Price 0 lies below the band 8 to 12, where a positive request would be demanded in full, so
  // the zero comes from the sign of the request and not from the price.
  EXPECT_EQ(profile_quantity_at_price(rect.data(), 3, 0, -3, PROFILE_DEMAND), 0) << "a negative request counts as 0";
}

TEST_F(MarketClearing, MeanPricesAndBounds) {
  std::vector<float> tri = {2, 10, 6};
  // The mean is taken over the part of the profile above the given price. From the peak at 10 to
  // the edge at 13, the half triangle has its centroid a third of the way along, at 11.
  EXPECT_NEAR(profile_mean_price(tri.data(), 3, 10), 11, 1e-9) << "c + w/6";
  // Just past the centre the result must join up with the value at the centre, without a jump.
  EXPECT_NEAR(profile_mean_price(tri.data(), 3, 10 + 1e-9), 11, 1e-6);
  // Price 7 is the lower edge, so the whole triangle counts and the mean is its centre.
  EXPECT_NEAR(profile_mean_price(tri.data(), 3, 7), 10, 1e-9);
  std::vector<float> rect = {1, 10, 4};
  EXPECT_NEAR(profile_mean_price(rect.data(), 3, 11), 11.5, 1e-9);
  // Above the upper edge of 12 nothing of the profile is left, and the price itself comes back.
  EXPECT_NEAR(profile_mean_price(rect.data(), 3, 13), 13, 1e-9);

  struct bound_case {
    std::vector<float> profile;
    double upper, lower;
  };
  const std::vector<bound_case> bounds = {
      {{1, 10, 4}, 12, 8}, {{2, 10, 4}, 12, 8}, {{3, 10, 1}, 15, 5}, {{4, 10, 1}, 20, 0}, {{5, 10, 2, 2}, 1e5, 2}};
  for (const auto& b : bounds) {
    // The last argument picks the bound, 0 for upper and 1 for lower. The upper tolerance scales
    // with the value, which ranges from 12 to 1e5; a lower bound can be 0, so its tolerance is
    // absolute.
    EXPECT_NEAR(profile_price_bound(b.profile.data(), int(b.profile.size()), 0), b.upper, 1e-6 * b.upper);
    EXPECT_NEAR(profile_price_bound(b.profile.data(), int(b.profile.size()), 1), b.lower, 1e-9);
  }
  std::vector<float> fixed = {0}, inelastic = {5, 10, 0, 0};
  EXPECT_TRUE(is_na(float(profile_price_bound(fixed.data(), 1, 0))));
  EXPECT_TRUE(is_na(float(profile_price_bound(inelastic.data(), 4, 0))));
  // The lower bound stays just above zero even with both last fields 0, although the same profile
  // has no upper bound.
  EXPECT_EQ(profile_price_bound(inelastic.data(), 4, 1), 1e-6);
}

TEST_F(MarketClearing, WholeNumberAllocations) {
  std::vector<float> profiles = {13, 10, 2, 13, 10, 2, 13, 10, 2};
  std::vector<float> b = {2.4f, 2.4f, 2.2f};
  // The values are rounded in place and keep their total of 7. Whole parts alone give 2 + 2 + 2 =
  // 6, and the spare unit ends up on the first of the two values with the largest fraction.
  integer_allocations(b.data(), 3, profiles.data(), 3);
  EXPECT_EQ(b, (std::vector<float>{3, 2, 2}));
  // One flagged value above a million leaves every value as it is.
  b = {2.4f, 2e6f + 0.5f, 2.2f};
  integer_allocations(b.data(), 3, profiles.data(), 3);
  // Floats near two million are 1/8 apart, so the half is stored exactly and any rounding would
  // show.
  EXPECT_EQ(b, (std::vector<float>{2.4f, 2e6f + 0.5f, 2.2f}));
}

TEST_F(MarketClearing, ProfileErrorsAbandonWithMessage1132) {
  struct error_case {
    const char* what;
    std::vector<float> profile;
    int fields;
    const char* text;
  };
  const std::vector<error_case> cases = {
      {"kind 7", {7, 10, 4}, 3, "the kind of a priority profile"},
      {"negative code", {-1, 10, 4}, 3, "the kind of a priority profile"},
      {"kind 1 with two fields", {1, 10}, 2, "needs 3 fields"},
      {"kind 5 with three fields", {5, 10, 4}, 3, "needs 4 fields"},
  };
  for (const auto& c : cases) {
    clear_shown_messages();
    std::vector<float> q = {10}, b = {5};
    // Bad profiles abandon the evaluation instead of returning a price, so the recovery level is
    // what is checked.
    EXPECT_EQ(run_with_error_recovery([&] {
                clear_market(q.data(), c.profile.data(), 1, c.fields, b.data(), nullptr, 0, 0, CLEAR_ALLOCATE);
              }),
              LEVEL_RECOVER)
        << c.what;
    // Must be fatal, because the next line indexes the first message.
    ASSERT_EQ(shown_messages().size(), 1u) << c.what;
    EXPECT_NE(shown_messages()[0].text.find(c.text), std::string::npos) << c.what << ": " << shown_messages()[0].text;
  }
}

TEST_F(MarketClearing, ShapeChecksOfTheBuiltins) {
  std::vector<float> q = {10, 10}, p = {1, 10, 4, 1, 12, 4}, r = {0, 0};
  // Requests from another range than the allocations.
  EXPECT_EQ(run_with_error_recovery([&] {
              // Requests and profiles agree on family 3, so the mismatch lies with the
              // allocations, which use family 7.
              allocate_by_priority(vector_over(r, {2}, {REQUESTERS}), vector_over(q, {2}, {3}),
                                   vector_over(p, {2, 3}, {3, FIELDS}), 5);
            }),
            LEVEL_RECOVER);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_NE(shown_messages()[0].text.find("different ranges"), std::string::npos);
  // Profiles too short for n x k.
  clear_shown_messages();
  std::vector<float> short_profiles = {1, 10, 4, 1, 12};
  EXPECT_EQ(run_with_error_recovery([&] {
              // The declared shape asks for 2 * 3 = 6 values, while vector_over takes the element
              // count from the array, which has 5. The ranges match, so the call gets as far as
              // the count check.
              vector_arg pv = vector_over(short_profiles, {2, 3}, {REQUESTERS, FIELDS});
              allocate_by_priority(vector_over(r, {2}, {REQUESTERS}), vector_over(q, {2}, {REQUESTERS}), pv, 5);
            }),
            LEVEL_RECOVER);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_NE(shown_messages()[0].text.find("profiles do not have enough"), std::string::npos);

  // Opcodes 171 and 172.
  std::vector<float> one = {10}, rect = {1, 10, 4};
  EXPECT_NEAR(priority_profile_value(vector_over(one, {1}), vector_over(rect, {3}), 11, PROFILE_DEMAND), 2.5, 1e-9);
  EXPECT_NEAR(priority_profile_value(vector_over(one, {1}), vector_over(rect, {3}), 11, PROFILE_SUPPLY), 7.5, 1e-9);
}

}  // namespace
