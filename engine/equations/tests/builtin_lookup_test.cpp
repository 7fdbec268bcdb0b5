// Lookup functions over small tables kept in a real lookup value vector.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/tests/lookup_test_tables.h"
#include "engine/foundation/model_db.h"
#include "engine/equations/tests/na_constant.h"

namespace {


using point = std::pair<float, float>;

// A value vector holding any number of lookups; records start in the run
// state (segment 0).
class LookupTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so records made here share `tables_` only with
  // others from the same test.
  lookup_record make(const std::vector<point>& points) { return tables_.make(points); }
  lookup_test_tables tables_;
};

// Rises with slope 2, stays flat at 2 from x = 1 to 3, then rises with slope 2 again. The flat
// part makes inversion ambiguous, and the two ends test what happens outside the table.
const std::vector<point> SAMPLE = {{0, 0}, {1, 2}, {3, 2}, {6, 8}};

TEST_F(LookupTest, SampleTableGivesTheKnownAnswers) {
  lookup_record lk = make(SAMPLE);
  struct area_case {
    double a, b, area;
  };
  // From 0.5 to 2 the area is 0.5 * (1 + 2) / 2 = 0.75 under the rise plus 1 * 2 under the flat
  // part, 2.75. From -1 to 7 the held ends add 0 and 8 to the table's own 20.
  for (auto c : std::vector<area_case>{{0.5, 2, 2.75},
                                       {-1, 7, 28},  // both ends held
                                       {2, 0.5, 0},  // reversed: 0, never negative
                                       {1, 1, 0},
                                       {1.5, 2.5, 2},     // inside one flat segment
                                       {3.5, 4, 1.75},    // inside one rising segment, off its points
                                       {-3, -1, 0},       // wholly before the first point: y[0] held
                                       {7, 9, 16},        // wholly beyond the last point
                                       {0, 6, 20}})
    EXPECT_NEAR(lookup_area(&lk, c.a, c.b), c.area, 1e-9) << c.a << " to " << c.b;

  struct one_case {
    double in, out;
  };
  // The value 2 holds all along x = 1 to 3, and the smallest such x is returned. For 3 the answer
  // lies inside the last segment: 3 + (3 - 2) / 2 = 3.5. Values outside the table's y range give
  // NA.
  for (auto c : std::vector<one_case>{{2, 1}, {3, 3.5}, {0, 0}, {8, 6}, {1, 0.5}, {9, NA}, {-1, NA}})
    EXPECT_DOUBLE_EQ(lookup_invert(&lk, c.in), c.out) << "invert " << c.in;
  // Takes the y of the last point at or before x without interpolating, so 2.9 still gives 2.
  // Before the first point, that point's y is used.
  for (auto c : std::vector<one_case>{{0.5, 0}, {-1, 0}, {1, 2}, {2.9, 2}, {3, 2}, {5, 2}, {6, 8}, {7, 8}})
    EXPECT_DOUBLE_EQ(lookup_backward(&lk, c.in), c.out) << "backward " << c.in;
  // The mirror case: the y of the next point at or after x, so 3.5 already gives 8. Past the last
  // point, its y is held.
  for (auto c : std::vector<one_case>{{0.5, 2}, {-1, 0}, {0, 0}, {1, 2}, {1.5, 2}, {3.5, 8}, {7, 8}})
    EXPECT_DOUBLE_EQ(lookup_forward(&lk, c.in), c.out) << "forward " << c.in;

  struct slope_case {
    double x, d, slope;
  };
  // Outside the table the direction decides: at -1, direction 0 gives the held line's slope 0, 1
  // looks ahead to the first segment's slope 2, and -1 finds nothing and gives NA. At the last
  // point direction 0 halves the slope, as at the first.
  for (auto c : std::vector<slope_case>{{1, 0, 1},    // mean of 2 and 0
                                        {1, -1, 1},   // inner points ignore the direction
                                        {0, 0, 1},    // half the first slope at the first point
                                        {0, 1, 2},
                                        {-1, 0, 0},
                                        {-1, 1, 2},
                                        {-1, -1, NA},
                                        {6, 1, 2},
                                        {6, 0, 1},
                                        {7, -1, NA},
                                        {2, 0, 0},
                                        {4, 5, 2}})
    EXPECT_DOUBLE_EQ(lookup_slope(&lk, c.x, c.d), c.slope) << "slope at " << c.x << " direction " << c.d;
}

TEST_F(LookupTest, InterpolationHoldsTheEndsAndExtrapolationCarriesTheEndSlopes) {
  lookup_record lk = make(SAMPLE);
  struct two_case {
    double x, held, carried;
  };
  // Outside the table the two functions part: at -2 the first slope carries on to 0 - 2 * 2 = -4,
  // and at 7 the last one gives 8 + 1 * 2 = 10.
  for (auto c : std::vector<two_case>{{-2, 0, -4}, {0.5, 1, 1}, {2, 2, 2}, {4.5, 5, 5}, {6, 8, 8}, {7, 8, 10}}) {
    EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, c.x), c.held) << c.x;
    EXPECT_DOUBLE_EQ(lookup_extrapolate(&lk, c.x), c.carried) << c.x;
  }
}

// The calls build on each other: each starts from the segment the previous one left in the record,
// so their order matters.
TEST_F(LookupTest, CachedSegmentFollowsX) {
  lookup_record lk = make(SAMPLE);
  EXPECT_EQ(lk.cached_index, 0);
  EXPECT_EQ(lk.cached_width, 1.0f);

  // A point's own x keeps the segment and gives the point's y.
  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, 1), 2);
  EXPECT_EQ(lk.cached_index, 0);

  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, -5), 0);
  // Index -1 is the state below the table. It reaches from -FLT_MAX to the first x with a rise of
  // 0, which is what holds the first y.
  EXPECT_EQ(lk.cached_index, -1);
  EXPECT_EQ(lk.cached_x0, -FLT_MAX);
  EXPECT_EQ(lk.cached_x1, 0.0f);
  EXPECT_EQ(lk.cached_rise, 0.0f);

  // From below the table a value inside walks up from the first point.
  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, 2), 2);
  EXPECT_EQ(lk.cached_index, 1);

  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, 100), 8);
  // Four points make segments 0 to 2, so index 3, the last point's own, marks the state beyond the
  // table.
  EXPECT_EQ(lk.cached_index, 3);
  EXPECT_EQ(lk.cached_x1, FLT_MAX);

  // Steps back over the whole table, from the state beyond its end to the first segment.
  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, 0.25), 0.5);
  EXPECT_EQ(lk.cached_index, 0);
}

TEST_F(LookupTest, AnyCacheStateGivesTheSameValues) {
  const std::vector<point> table = {{-2, 1}, {0, 3}, {0.5, -1}, {4, 4}, {5, 4}, {9, 0}};
  lookup_record walking = make(table);
  // The order jumps back and forth, beyond both ends and onto exact points, so `walking` arrives
  // from many cached segments while `fresh` starts from a new record each time.
  const double xs[] = {3, -7, 8.5, 0.1, 4.5, 0.5, 12, -2, 2, 5, 0, 9, 6.25};
  for (double x : xs) {
    lookup_record fresh = make(table);
    EXPECT_DOUBLE_EQ(lookup_interpolate(&walking, x), lookup_interpolate(&fresh, x)) << x;
  }
}

TEST_F(LookupTest, OnePointLookupIsConstant) {
  lookup_record lk = make({{2, 7}});
  for (double x : {-1e30, 1.0, 2.0, 3.0, 1e30}) {
    EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, x), 7) << x;
    EXPECT_DOUBLE_EQ(lookup_extrapolate(&lk, x), 7) << x;
    EXPECT_DOUBLE_EQ(lookup_backward(&lk, x), 7) << x;
    EXPECT_DOUBLE_EQ(lookup_forward(&lk, x), 7) << x;
  }
  // The single y is held on both sides, so the area is 7 * 5 = 35, and from 2 to 5 it is 7 * 3 =
  // 21.
  EXPECT_DOUBLE_EQ(lookup_area(&lk, 0, 5), 35);
  EXPECT_DOUBLE_EQ(lookup_area(&lk, 2, 5), 21);
  EXPECT_DOUBLE_EQ(lookup_invert(&lk, 7), NA) << "no segment holds the value";
  EXPECT_DOUBLE_EQ(lookup_slope(&lk, 0, 0), 0);
  EXPECT_DOUBLE_EQ(lookup_slope(&lk, 2, 0), NA) << "no segment to take a slope from";
  EXPECT_DOUBLE_EQ(lookup_slope(&lk, 3, 1), NA);
}

TEST_F(LookupTest, EqualXValuesNeverDivideByZero) {
  // A jump at x = 1, and a table whose first two points share x.
  lookup_record jump = make({{0, 0}, {1, 0}, {1, 5}, {2, 5}});
  lookup_record start = make({{1, 2}, {1, 4}, {3, 4}});
  EXPECT_EQ(start.cached_width, 4096.0f) << "a first segment of no width starts with the end-state width";
  EXPECT_DOUBLE_EQ(lookup_interpolate(&start, 1), 2);
  EXPECT_DOUBLE_EQ(lookup_interpolate(&start, 2), 4);
  EXPECT_DOUBLE_EQ(lookup_interpolate(&start, 0), 2);
  EXPECT_DOUBLE_EQ(lookup_extrapolate(&start, 0), 2) << "no slope at an end of no width: held";
  EXPECT_DOUBLE_EQ(lookup_extrapolate(&start, 5), 4);

  for (double x : {0.5, 1.5, 0.99, 1.01}) EXPECT_DOUBLE_EQ(lookup_interpolate(&jump, x), x < 1 ? 0 : 5) << x;
  EXPECT_DOUBLE_EQ(lookup_slope(&jump, 1, 0), NA);
  EXPECT_DOUBLE_EQ(lookup_slope(&start, 1, 1), NA);
  // The jump itself adds no area: 0 up to x = 1, then 5 * 1.
  EXPECT_DOUBLE_EQ(lookup_area(&jump, 0, 2), 5);
  // The value 3 is met only inside the vertical step, so its x is returned.
  EXPECT_DOUBLE_EQ(lookup_invert(&jump, 3), 1);
  // Where points share an x, backward takes the last of them and forward the first.
  EXPECT_DOUBLE_EQ(lookup_backward(&jump, 1), 5);
  EXPECT_DOUBLE_EQ(lookup_forward(&jump, 1), 0);
}

TEST_F(LookupTest, MissingValuesAreOrdinaryNumbersToALookup) {
  lookup_record lk = make(SAMPLE);
  // NA is the most negative value a model holds: below every table.
  EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, NA), 0);
  EXPECT_DOUBLE_EQ(lookup_backward(&lk, NA), 0);
  EXPECT_DOUBLE_EQ(lookup_forward(&lk, NA), 0);
  EXPECT_DOUBLE_EQ(lookup_slope(&lk, NA, 0), 0);
  EXPECT_DOUBLE_EQ(lookup_invert(&lk, NA), NA);
  // With NA as the upper bound the interval is reversed, which gives 0 rather than NA.
  EXPECT_DOUBLE_EQ(lookup_area(&lk, 1, NA), 0);
  EXPECT_TRUE(std::isnan(lookup_interpolate(&lk, NAN)));
  EXPECT_DOUBLE_EQ(lookup_slope(&lk, NAN, 0), NA);
}

TEST_F(LookupTest, RecordsOutsideTheValueVectorAreNA) {
  lookup_record good = make(SAMPLE);
  uint32_t used = hblock_words(tables_.block())[3];
  // Copies of a sound record with one field spoiled in each, so every NA below comes from that
  // field alone.
  std::vector<lookup_record> bad(5, good);
  bad[0].point_count = 0;
  bad[1].point_count = 50;            // runs past the vector
  bad[2].x_index = 2;                 // inside the block's header
  bad[3].y_index = static_cast<int32_t>(used);  // starts at its end
  bad[4].x_index = -40;
  for (auto& lk : bad) {
    EXPECT_DOUBLE_EQ(lookup_interpolate(&lk, 1), NA);
    EXPECT_DOUBLE_EQ(lookup_extrapolate(&lk, 1), NA);
    EXPECT_DOUBLE_EQ(lookup_backward(&lk, 1), NA);
    EXPECT_DOUBLE_EQ(lookup_forward(&lk, 1), NA);
    EXPECT_DOUBLE_EQ(lookup_invert(&lk, 1), NA);
    EXPECT_DOUBLE_EQ(lookup_slope(&lk, 1, 0), NA);
    EXPECT_DOUBLE_EQ(lookup_area(&lk, 0, 1), NA);
  }
  // Has to follow the loop: without a value vector the spoiled records would give NA whatever
  // their fields held.
  set_lookup_value_block(0);
  EXPECT_DOUBLE_EQ(lookup_interpolate(&good, 1), NA) << "no value vector";
}

TEST_F(LookupTest, RecordCodecKeepsTheStoredLayout) {
  lookup_record r{};
  r.cached_y0 = 1.5f;
  r.cached_width = 4096.0f;
  r.cached_rise = -2.0f;
  r.cached_x0 = -FLT_MAX;
  r.cached_x1 = 3.0f;
  r.x_index = 5;
  r.y_index = 9;
  r.cached_index = -1;
  r.point_count = 4;
  r.users[1] = 17;
  r.users[3] = 0x01020304u;
  uint8_t bytes[LOOKUP_RECORD_STORED_BYTES];
  lookup_record_encode(&r, bytes);
  // The offsets checked below fix the layout: `x_index` at byte 20, `y_index` at 24,
  // `cached_index` at 28, `point_count` at 32 and four-byte users from 36, so users[1] is at 40
  // and users[3] at 48, low byte first.
  const uint8_t expected_head[] = {0x00, 0x00, 0xC0, 0x3F};  // 1.5f, little-endian
  EXPECT_EQ(0, memcmp(bytes, expected_head, 4));
  EXPECT_EQ(bytes[20], 5);
  EXPECT_EQ(bytes[24], 9);
  EXPECT_EQ(bytes[28], 0xFF);
  EXPECT_EQ(bytes[31], 0xFF);
  EXPECT_EQ(bytes[32], 4);
  EXPECT_EQ(bytes[40], 17);
  EXPECT_EQ(bytes[48], 0x04);
  EXPECT_EQ(bytes[51], 0x01);
  lookup_record back{};
  lookup_record_decode(bytes, &back);
  // Compares raw bytes. A field that both directions skipped would stay zero in `back`, so a new
  // field needs a nonzero value in `r` for this check to notice it.
  EXPECT_EQ(0, memcmp(&back, &r, sizeof r));
}

}  // namespace
