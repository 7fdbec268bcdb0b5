// Width-based and multi-source allocation.
#include <gtest/gtest.h>

#include <vector>

#include "engine/equations/allocation.h"
#include "engine/equations/tests/numeric_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"

namespace {

using numeric_test::vector_over;

// Each test starts with the language file loaded, no shown messages and a reset workspace. The
// tests rely on this, because they match message wording and count messages exactly, so one left
// over from an earlier test would fail the next.
class Allocation : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test goes on to compare message
    // texts without the language file.
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
    reset_allocation_workspace();
  }
  void TearDown() override { lang_file_load(1, nullptr); }
};

// One requester per index: `requests` and `priorities` must have equal length, since the count
// passed on is taken from `requests` alone.
struct price_case {
  std::vector<float> requests, priorities;
  double width, supply, price;
};

// A request is spread evenly over a band of `width` centred on its priority, and the price is
// where the demand above it equals the supply. For request 10, priority 5, width 2 and supply 4,
// the band is 4 to 6 and 10 * (6 - 5.2) / 2 = 4, so the price is 5.2. With supply 9 for requests
// totalling 8 the price stops at the band's bottom, 2; with supply 0 it is the top, 4.
TEST_F(Allocation, AllocationPrices) {
  const std::vector<price_case> cases = {
      {{10}, {5}, 2, 4, 5.2},
      {{10, 10}, {5, 6}, 2, 4, 6.2},
      {{10, 10}, {5, 6}, 2, 15, 5.0},
      {{10, 10}, {6, 5}, 2, 15, 5.0},
      {{10, 10, 5}, {1, 5, 6}, 2, 12, 4.6},
      {{4, 4}, {3, 3}, 2, 2, 3.5},
      {{4, 4}, {3, 3}, 2, 9, 2.0},
      {{4, 4}, {3, 3}, 2, 0, 4.0},
      {{10, 1}, {1, 9}, 1, 0.5, 9.0},
      // Zero width: the supply runs out at the band of priority 5.
      {{10, 10}, {5, 6}, 0, 15, 5.0},
      {{10, 10}, {5, 6}, 0, 4, 6.0},
  };
  for (const auto& c : cases) {
    std::vector<float> q = c.requests, p = c.priorities;
    uint32_t n = uint32_t(q.size());
    EXPECT_NEAR(find_allocation_price(vector_over(q, {n}), vector_over(p, {n}), n, c.width, c.supply), c.price, 1e-5)
        << "requests " << q[0] << " supply " << c.supply << " width " << c.width;
  }
  EXPECT_TRUE(shown_messages().empty());
}

// A count of 0.9 is refused like 0, as it holds no whole requester. Each call reports once, hence
// two messages, and `r` keeps its 7.
TEST_F(Allocation, NoRequestersGiveNaAndMessage1175) {
  std::vector<float> q = {10}, p = {5}, r = {7};
  EXPECT_TRUE(is_na(float(find_allocation_price(vector_over(q, {1}), vector_over(p, {1}), 0, 2, 4))));
  EXPECT_TRUE(is_na(float(allocate_by_priority_width(vector_over(r, {1}), vector_over(q, {1}), vector_over(p, {1}),
                                                     0.9, 2, 4))));
  EXPECT_EQ(r[0], 7) << "the allocations are not written";
  ASSERT_EQ(shown_messages().size(), 2u);
  EXPECT_NE(shown_messages()[0].text.find("at least 1, not 0"), std::string::npos) << shown_messages()[0].text;
}

// Each share is the part of the request's band above the price. In the three-requester case the
// price is 4.6: priority 1 lies wholly below and gets 0, priority 5 gets 10 * (6 - 4.6) / 2 = 7,
// and priority 6 gets its full 5.
TEST_F(Allocation, WidthAllocations) {
  struct width_case {
    std::vector<float> requests, priorities;
    double width, supply;
    std::vector<float> allocations;
  };
  const std::vector<width_case> cases = {
      {{10}, {5}, 2, 4, {4}},
      {{10, 10, 5}, {1, 5, 6}, 2, 12, {0, 7, 5}},
      {{10, 10}, {5, 6}, 0, 15, {5, 10}},  // zero width: the band at the price shares what is left
      {{4, 4}, {3, 3}, 2, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    // No case expects -1, so an element that is never written fails the comparison.
    std::vector<float> q = c.requests, p = c.priorities, r(q.size(), -1.0f);
    uint32_t n = uint32_t(q.size());
    double first =
        allocate_by_priority_width(vector_over(r, {n}), vector_over(q, {n}), vector_over(p, {n}), n, c.width, c.supply);
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(r[i], c.allocations[i], 1e-5) << "supply " << c.supply << " element " << i;
    EXPECT_EQ(first, r[0]);
  }
}

// Opcode 254 over two sources and two destinations with kind-0 profiles.
struct two_by_two {
  // `s`, `d` and `m` start empty, so a test fills them before calling args(). The profiles stay
  // all zero.
  std::vector<float> a = std::vector<float>(4, -1.0f), s, sp = {0, 0, 0, 0, 0, 0}, pd = std::vector<float>(12, 0.0f),
                     d, dp = {0, 0, 0, 0, 0, 0}, ps = std::vector<float>(12, 0.0f), m;
  enum : int32_t { SOURCES = 3, DESTINATIONS = 4, FIELDS = 5 };
  multi_source_args args() {
    return {vector_over(a, {2, 2}, {SOURCES, DESTINATIONS}),
            vector_over(s, {2}, {SOURCES}),
            vector_over(sp, {2, 3}, {SOURCES, FIELDS}),
            vector_over(pd, {2, 2, 3}, {SOURCES, DESTINATIONS, FIELDS}),
            vector_over(d, {2}, {DESTINATIONS}),
            vector_over(dp, {2, 3}, {DESTINATIONS, FIELDS}),
            vector_over(ps, {2, 2, 3}, {DESTINATIONS, SOURCES, FIELDS}),
            vector_over(m, {2, 2}, {SOURCES, DESTINATIONS})};
  }
};

TEST_F(Allocation, MultiSourceShipmentsSettle) {
  struct multi_case {
    const char* what;
    std::vector<float> supplies, capacities, factors, shipments;
  };
  const std::vector<multi_case> cases = {
      {"factors 1", {10, 5}, {3, 12}, {1, 1, 1, 1}, {1.6552f, 8.3448f, 1.3448f, 3.6552f}},
      {"factors (2, 1; 1, 0.5)", {10, 5}, {3, 12}, {2, 1, 1, 0.5f}, {0.8727f, 9.1273f, 1.2545f, 3.7455f}},
      {"no supply", {0, -1}, {3, 12}, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"nothing anywhere", {0, 0}, {0, -2}, {1, 1, 1, 1}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    two_by_two t;
    t.s = c.supplies;
    t.d = c.capacities;
    t.m = c.factors;
    double first = allocate_multi_source(t.args());
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(t.a[i], c.shipments[i], 2e-4) << c.what << " shipment " << i;
    EXPECT_EQ(first, t.a[0]) << c.what;
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(Allocation, MultiSourceShapeErrors) {
  struct shape_case {
    const char* what;
    void (*spoil)(two_by_two& t, multi_source_args& a);
    const char* text;
  };
  const std::vector<shape_case> cases = {
      {"scalar supplies", [](two_by_two&, multi_source_args& a) { a.supplies.dimensions = 0; }, "supplies of the sources have no"},
      {"shipments by destination first",
       [](two_by_two&, multi_source_args& a) { std::swap(a.shipments.families[0], a.shipments.families[1]); },
       "shipments need two subscripts"},
      {"short factors", [](two_by_two& t, multi_source_args& a) { a.factors.element_count = 3, (void)t; },
       "conversion factors do not have enough"},
  };
  for (const auto& c : cases) {
    // SetUp runs once per test, not per case, so the log is emptied here to keep the count of one
    // message valid.
    clear_shown_messages();
    two_by_two t;
    t.s = {10, 5};
    t.d = {3, 12};
    t.m = {1, 1, 1, 1};
    // `spoil` damages one property of these arguments after they are built from sound data, so the
    // single message can only come from that property.
    multi_source_args a = t.args();
    c.spoil(t, a);
    EXPECT_EQ(run_with_error_recovery([&] { allocate_multi_source(a); }), LEVEL_RECOVER) << c.what;
    ASSERT_EQ(shown_messages().size(), 1u) << c.what;
    EXPECT_NE(shown_messages()[0].text.find(c.text), std::string::npos) << c.what << ": " << shown_messages()[0].text;
  }
}

}  // namespace
