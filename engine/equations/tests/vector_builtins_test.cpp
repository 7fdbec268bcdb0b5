// The vector built-ins over plain arrays: element access, the vector lookup
// in every mode, the shift register, sort order, ranks and reordering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/equations/tests/numeric_test_support.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "engine/equations/tests/na_constant.h"

namespace {

using numeric_test::vector_over;

// Runs the vector built-ins on float arrays owned by each test, with no model involved.
// vector_over wraps an array with its dimensions and, optionally, the offset of the element it is
// seen from, and results written through it show up in the array. Bad input ends in one of two
// ways, both with one message: an NA result, or an engine_recovery exception. The shift register
// depends on the global run_phase, which its tests set before the call and TearDown sets back to
// 0.
class VectorBuiltins : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
  }
  void TearDown() override {
    run_phase = 0;
    lang_file_load(1, nullptr);
  }
};


TEST_F(VectorBuiltins, ElementAtRoundsHalfAwayFromZero) {
  std::vector<float> values = {1, 2, 3, 4, 5};
  vector_arg v = vector_over(values, {5}, {}, 2);  // seen from the third element
  struct {
    double i, expected;
  } cases[] = {{0, 3}, {1.49, 4}, {1.5, 5}, {-0.5, 2}, {-1.5, 1}, {-2.4, 1}};
  // The index is rounded and then counted from the third element: 1.5 becomes 2 and reads 5, and
  // -0.5 becomes -1 and reads 2. Negative positions are valid as long as they stay inside the
  // variable.
  for (const auto& c : cases) EXPECT_EQ(vector_element_at(v, c.i), c.expected) << c.i;
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(VectorBuiltins, ElementOutsideTheVariableIsNaWithMessage1121) {
  std::vector<float> values = {1, 2, 3};
  vector_arg v = vector_over(values, {3});
  // -0.5 rounds to -1 and 2.5 to 3, each one step outside 0 to 2. NaN has no integer value and
  // 1e12 does not fit 32 bits, so such input must be caught before it serves as an index.
  for (double i : {-0.5, 2.5, 3.0, 1e12, double(NAN)}) {
    clear_shown_messages();
    EXPECT_EQ(vector_element_at(v, i), NA) << i;
    ASSERT_EQ(shown_messages().size(), 1u) << i;
    EXPECT_NE(shown_messages()[0].text.find("outside its vector"), std::string::npos);
  }
}

// The table (0, 2, 2, 8) over x from 0 to 3.
struct lookup_case {
  int mode;
  double x, expected;
};

TEST_F(VectorBuiltins, LookupModesOverOneTable) {
  // The points lie 1 apart. The integral at 2.5 is 1 + 2 + 0.5 * (2 + 5) / 2 = 4.75, and mode 7 at
  // 4 adds (8 + 14) / 2 = 11 to the full 8. Mode 6 averages the slopes on both sides of a point
  // and takes 0 outside the table, so x = 3 gives (6 + 0) / 2 = 3. Mode 9 carries the end slopes
  // on instead: 2 at -4. Of the inverses, mode 8 extends the end lines and mode 5 gives NA.
  const lookup_case cases[] = {
      // interpolation, ends held; x_max itself gives the last value
      {0, -1, 0}, {0, 0.5, 1}, {0, 2.5, 5}, {0, 3, 8}, {0, 9, 8}, {11, 2.5, 5},
      // steps
      {2, 1.5, 2}, {2, 2.9, 2}, {2, 3, 8}, {2, -1, 0}, {4, 0.5, 2}, {4, 2.1, 8}, {4, 3, 8},
      // extrapolation
      {3, -1, -2}, {3, 4, 14}, {3, 1.5, 2},
      // integral: constant beyond x_max in mode 1, growing along the line in 7
      {1, 2.5, 4.75}, {1, -1, 0}, {1, 3, 8}, {1, 5, 8}, {7, 4, 19}, {7, -1, 1}, {7, 2.5, 4.75},
      // slope
      {6, 3, 3}, {6, 1.5, 0}, {6, 1, 1}, {6, 0, 1}, {6, 3.5, 0}, {6, -0.5, 0}, {9, 1, 1}, {9, 0.2, 2},
      {9, 2.8, 6}, {9, -4, 2},
      // inverse
      {8, 9, 3 + 1.0 / 6}, {8, -1, -0.5}, {5, 9, NA}, {5, -1, NA}, {5, 5, 2.5}, {8, 1, 0.5}, {5, 8, 3},
  };
  std::vector<float> values = {0, 2, 2, 8};
  vector_arg v = vector_over(values, {4});
  for (const lookup_case& c : cases)
    EXPECT_NEAR(vector_lookup(v, c.x, 0, 3, c.mode), c.expected, 1e-12) << "mode " << c.mode << " at " << c.x;
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(VectorBuiltins, InverseOfAFallingTable) {
  std::vector<float> values = {10, 6, 4, 0};
  vector_arg v = vector_over(values, {4});
  // The search cannot assume rising values. 8 lies halfway between 10 and 6, giving 0.5; 12 is 2
  // above the start on a slope of -4, giving -0.5 in mode 8, where mode 5 answers NA for 11.
  const lookup_case cases[] = {{5, 10, 0}, {5, 8, 0.5}, {5, 4, 2}, {5, 2, 2.5}, {5, 11, NA}, {8, 12, -0.5},
                               {8, -4, 4}, {5, -1, NA}};
  for (const lookup_case& c : cases)
    EXPECT_NEAR(vector_lookup(v, c.x, 0, 3, c.mode), c.expected, 1e-12) << "mode " << c.mode << " at " << c.x;
}

TEST_F(VectorBuiltins, TablesThatCannotServeReport2352AndAbandon) {
  std::vector<float> values = {1, 2, 3, 4};
  struct {
    const char* what;
    vector_arg v;
    // mode is a double because it gets rounded: 8.6 counts as mode 9, which needs at least three
    // points.
    double x_min, x_max, mode;
  } cases[] = {
      {"no dimension", vector_over(values, {}), 0, 1, 0},
      {"x_min not below x_max", vector_over(values, {4}), 2, 2, 0},
      {"one point", vector_over(values, {1}), 0, 1, 0},
      {"does not fit", vector_over(values, {4}, {}, 1), 0, 1, 0},
      {"mode 3 with two points", vector_over(values, {2}), 0, 1, 3},
      {"mode 9 with two points", vector_over(values, {2}), 0, 1, 8.6},
  };
  for (const auto& c : cases) {
    clear_shown_messages();
    // A bad table abandons by exception instead of returning NA, so a caller gets no value to go
    // on with.
    EXPECT_THROW(vector_lookup(c.v, 0.5, c.x_min, c.x_max, c.mode), engine_recovery) << c.what;
    ASSERT_EQ(shown_messages().size(), 1u) << c.what;
    EXPECT_NE(shown_messages()[0].text.find("Bad vector lookup"), std::string::npos) << c.what;
  }
  // Two points are enough for the other modes.
  EXPECT_EQ(vector_lookup(vector_over(values, {2}), 0.5, 0, 1, 0), 1.5);
}

// after is the whole array, so it also shows that elements beyond n stay untouched.
struct shift_case {
  uint8_t phase;
  double condition, n, accumulate, result;
  std::vector<float> after;
};

TEST_F(VectorBuiltins, ShiftRegisterMovesOnlyBetweenSteps) {
  // With n = 3 and input 9, the first three elements become 9, 1, 2 and the 3 that drops out is
  // returned. When accumulating, that 3 is added to the last of them instead, 2 + 3 = 5, and the
  // result is 0. With n = 1 the input itself is the last one: 9 + 1 = 10.
  const shift_case cases[] = {
      {6, 1, 3, 0, 3, {9, 1, 2, 4}},
      {6, 1, 3, 1, 0, {9, 1, 5, 4}},
      {6, 1, 2.6, 0, 3, {9, 1, 2, 4}},  // n rounded
      {6, 0, 3, 0, 0, {1, 2, 3, 4}},    // condition false
      {7, 1, 3, 0, 0, {1, 2, 3, 4}},    // inside an integration step
      {5, 1, 3, 0, 0, {1, 2, 3, 4}},    // initial values
      {6, 1, 0, 0, 0, {1, 2, 3, 4}},    // nothing to shift
      {6, 1, 1, 1, 0, {10, 2, 3, 4}},   // one element: input plus what left
  };
  for (const shift_case& c : cases) {
    // The shift works in place, so each case needs a fresh array.
    std::vector<float> values = {1, 2, 3, 4};
    run_phase = c.phase;
    EXPECT_EQ(shift_vector_on_condition(vector_over(values, {4}), c.condition, c.n, c.accumulate, 9), c.result);
    EXPECT_EQ(values, c.after) << int(c.phase) << " n " << c.n;
  }
}

TEST_F(VectorBuiltins, ShiftBeyondTheVariableAbandonsWith1120) {
  std::vector<float> values = {1, 2, 3, 4};
  // Phases 5 and 7 move nothing, so the shift has to be tried in phase 6.
  run_phase = 6;
  EXPECT_THROW(shift_vector_on_condition(vector_over(values, {4}, {}, 2), 1, 3, 0, 9), engine_recovery);
  // Three elements from offset 2 would need a fifth. The array is unchanged, so the length is
  // checked before the first move.
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4}));
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_NE(shown_messages()[0].text.find("enough elements"), std::string::npos);
}

// order lists source indices from 0 in sorted sequence, while ranks gives each source element its
// place from 1. For 3, 1, 2 ascending these are 1, 2, 0 and 3, 1, 2.
struct sort_case {
  std::vector<float> source;
  double direction;
  std::vector<float> order, ranks;
};

TEST_F(VectorBuiltins, SortOrderAndRanks) {
  const sort_case cases[] = {
      {{3, 1, 2}, 1, {1, 2, 0}, {3, 1, 2}},
      {{3, 1, 2}, -1, {0, 2, 1}, {1, 3, 2}},
      {{3, 1, 2}, 0, {0, 2, 1}, {1, 3, 2}},  // direction 0 sorts descending
      // ties end where the Shell sort leaves them
      {{2, 1, 2, 1, 2}, 1, {1, 3, 0, 2, 4}, {3, 1, 4, 2, 5}},
      {{5}, 1, {0}, {1}},
  };
  for (const sort_case& c : cases) {
    // -7 can be neither an index nor a rank, so an element left unwritten would show.
    std::vector<float> source = c.source, result(c.source.size(), -7);
    size_t n = source.size();
    // The last argument picks the output: 0 for the order, 1 for the ranks. The return value is
    // the first element written.
    EXPECT_EQ(vector_sort_order(vector_over(result, {uint32_t(n)}), vector_over(source, {uint32_t(n)}), c.direction, 0),
              c.order[0]);
    EXPECT_EQ(result, c.order);
    EXPECT_EQ(vector_sort_order(vector_over(result, {uint32_t(n)}), vector_over(source, {uint32_t(n)}), c.direction, 1),
              c.ranks[0]);
    EXPECT_EQ(result, c.ranks);
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(VectorBuiltins, RanksIntoTheSourceItself) {
  std::vector<float> values = {2, 1, 2, 1, 2};
  vector_arg v = vector_over(values, {5});
  // Writing a rank before all comparisons are done would change the values still being sorted. The
  // ranks must equal those of the same numbers sorted into a separate array.
  vector_sort_order(v, v, 1, 1);
  EXPECT_EQ(values, (std::vector<float>{3, 1, 4, 2, 5}));
}

TEST_F(VectorBuiltins, SortShapeErrors) {
  std::vector<float> a = {1, 2, 3}, b = {1, 2, 3}, c = {1, 2};
  struct {
    vector_arg r, v;
    const char* text;
  } cases[] = {
      {vector_over(a, {}), vector_over(b, {3}), "result must be a subscripted"},
      {vector_over(a, {3}), vector_over(b, {}), "values to sort must be"},
      {vector_over(a, {3}), vector_over(c, {2}), "differ in length"},
      {vector_over(a, {3}, {}, 1), vector_over(b, {3}), "does not fit"},
      {vector_over(a, {3}), vector_over(b, {3}, {}, 2), "does not fit"},
  };
  // Unlike a bad lookup table, a wrong shape returns NA without an exception. The check of a after
  // the loop shows that nothing was written.
  for (const auto& k : cases) {
    clear_shown_messages();
    EXPECT_EQ(vector_sort_order(k.r, k.v, 1, 0), NA) << k.text;
    ASSERT_EQ(shown_messages().size(), 1u) << k.text;
    EXPECT_NE(shown_messages()[0].text.find(k.text), std::string::npos) << shown_messages()[0].text;
  }
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
}

TEST_F(VectorBuiltins, ReorderPicksBySourceIndex) {
  // Order values are rounded to source indices: 2, 0.4 and 0.6 become 2, 0 and 1, which picks 30,
  // 10, 20. The first element written is returned.
  std::vector<float> source = {10, 20, 30}, order = {2, 0.4, 0.6}, result(3, 0);
  EXPECT_EQ(vector_reorder(vector_over(result, {3}), vector_over(source, {3}), vector_over(order, {3})), 30);
  EXPECT_EQ(result, (std::vector<float>{30, 10, 20}));
  // Into its own source: every element is read before any is written.
  EXPECT_EQ(vector_reorder(vector_over(source, {3}), vector_over(source, {3}), vector_over(order, {3})), 30);
  EXPECT_EQ(source, (std::vector<float>{30, 10, 20}));
}

TEST_F(VectorBuiltins, OrderValuesOutsideTheSourceAreReportedNeverRead) {
  // Valid indices are 0 to 2 after rounding, so 2.5 becomes 3 and fails. The limit is the source's
  // own length, not the variable behind it: index 3 would otherwise read 50 from storage.
  for (float bad : {3.0f, 2.5f, -1.6f, na_value(), float(NAN), 1e20f}) {
    clear_shown_messages();
    // The source is seen from the middle of a larger variable, so an index
    // past it would still read memory of the variable.
    std::vector<float> storage = {10, 20, 30, 40, 50, 60}, order = {0, bad, 1}, result = {-1, -1, -1};
    EXPECT_EQ(vector_reorder(vector_over(result, {3}), vector_over(storage, {3}, {}, 1), vector_over(order, {3})), NA)
        << bad;
    // The first order value, 0, is valid, yet its element is not written either. The whole order
    // is therefore checked before the result is touched.
    EXPECT_EQ(result, (std::vector<float>{-1, -1, -1})) << bad;
    ASSERT_EQ(shown_messages().size(), 1u) << bad;
    EXPECT_NE(shown_messages()[0].text.find("outside its vector"), std::string::npos);
  }
}

TEST_F(VectorBuiltins, ReorderShapeErrors) {
  // d is the short order for the length check. In the last case three elements from offset 1 would
  // need a fourth in b.
  std::vector<float> a = {0, 1, 2}, b = {0, 1, 2}, c = {0, 1, 2}, d = {0, 1};
  struct {
    vector_arg r, s, o;
    const char* text;
  } cases[] = {
      {vector_over(a, {}), vector_over(b, {3}), vector_over(c, {3}), "result must be"},
      {vector_over(a, {3}), vector_over(b, {}), vector_over(c, {3}), "source and the order must be"},
      {vector_over(a, {3}), vector_over(b, {3}), vector_over(c, {}), "source and the order must be"},
      {vector_over(a, {3}), vector_over(b, {3}), vector_over(d, {2}), "differ in length"},
      {vector_over(a, {3}), vector_over(b, {3}, {}, 1), vector_over(c, {3}), "does not fit"},
  };
  for (const auto& k : cases) {
    clear_shown_messages();
    EXPECT_EQ(vector_reorder(k.r, k.s, k.o), NA) << k.text;
    ASSERT_EQ(shown_messages().size(), 1u) << k.text;
    EXPECT_NE(shown_messages()[0].text.find(k.text), std::string::npos) << shown_messages()[0].text;
  }
}

}  // namespace
