// Sketch views made current from built models: arrow geometry (straight,
// arcs both ways, arcs that fall back to straight lines, an arc hidden inside
// overlapping objects, pipe heads), visibility by hidden level, names and
// labels, the hit margin, arrows the equations do not back, shadows for
// missing causes, damaged records dropped, and pixels of one small view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/sketch_arrow.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_view.h"
#include "platform/tests/gdi_canvas.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

namespace {

// b uses a, and c uses a and b, while a and d are constants. Views check their arrows against
// these causes, so every sketch below is written to agree or disagree with them on purpose. The
// text ends with the marker line after which open() appends the sketch.
const std::string kEquations =
    "a = 1 ~~|\nb = a * 2 ~~|\nc = a - b ~~|\nd = 3 ~~|\n"
    "INITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n"
    "\\\\\\---/// Sketch information - do not modify anything except names\n";

// open() builds a model and hands it to current(), which makes one of its views current in the
// output record. The returned sketch_fields lives inside the record, so it stays valid until
// TearDown. Tests that loop over cases free the view store and the model between rounds but keep
// the record.
class sketch_views : public testing::Test {
 public:
  void SetUp() override {
    // The settings are shared by the whole process, so each test starts again from the defaults.
    set_default_settings();
    engine_settings.graphics_options[0] = 1;
  }
  void TearDown() override {
    if (record) {
      // The view store is reached through the record, so it has to be freed before the record is.
      free_sketch_view_store(sketch_of(record)->view);
      free_output_record(record);
    }
    if (model) model_free(model);
  }
  // Builds the model with `sketch` and makes view `view` current.
  sketch_fields* open(const std::string& sketch, int view = 0) {
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    // Picture names in a sketch are looked up in this folder, so a test must write its files
    // before it calls open().
    options.source_folder = pictures.path();
    model = model_builder::build_model_from_text(kEquations + sketch + "///---\\\\\\\n", "s.mdl", &errors, nullptr,
                                                 options);
    // The fixture's every line maps: no warning, no error.
    for (const model_builder::build_error& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    // The build may fail without a model; callers get null and stop with their own ASSERT.
    if (!model) return nullptr;
    return current(view);
  }
  sketch_fields* current(int view) {
    // Only the first call creates the record. Later calls switch the view in place, so a pointer a
    // test already holds shows the new view.
    if (!record) record = new_output_record(sizeof(sketch_fields), OUTPUT_KIND_SKETCH);
    sketch_fields* sk = sketch_of(record);
    sk->model = model;
    sk->zoom = 100;
    sk->drawing_allowed = 1;
    EXPECT_EQ(make_sketch_view_current(record, view, 0, false, 0, false), 1);
    return sk;
  }
  // Points into the model's stored sketch, not into the view built from it, so a change made here
  // shows only after current() builds the view again. The index offset is added before the cast
  // and therefore counts elements of the block, not bytes.
  uint8_t* stored(uint32_t view, uint32_t n) {
    sketch_view& v = model_parts_of(model)->sketch_views[view];
    return reinterpret_cast<uint8_t*>(hblock_words(v.items) + v.index_array[n]);
  }
  model_db model = 0;
  output_record* record = nullptr;
  delvo_test::temp_dir pictures;  // the picture files a view names
};

struct geometry {
  int start_x, start_y, tip_x, tip_y;
  float base_x, base_y;
  int arc_width, direction;
};
// The record is raw bytes with fields of mixed width: the start is read as 32 bits, the tip as 16.
// The head's base is a pair of floats and is copied out with memcpy, which needs no alignment.
geometry geometry_of(const uint8_t* a) {
  geometry g{};
  g.start_x = sk32(a, SA_START_X);
  g.start_y = sk32(a, SA_START_Y);
  g.tip_x = sk16(a, SA_TIP_X);
  g.tip_y = sk16(a, SA_TIP_Y);
  std::memcpy(&g.base_x, a + SA_BASE_X, 4);
  std::memcpy(&g.base_y, a + SA_BASE_Y, 4);
  g.arc_width = sk32(a, SA_ARC_WIDTH);
  g.direction = sk32(a, SA_DIRECTION);
  return g;
}

}  // namespace

// Object sizes are half extents. Boxes at x 100 and 200 with half width 20 leave a line from 120
// to 180, and a head 14 long puts its base at 166. The arc through (100,100), (200,50) and
// (300,100) has radius 125, hence width 250. A collinear point, or a circle as large as the one
// through (200,32000), gives the straight line with width 0.
TEST_F(sketch_views, arrow_geometry) {
  struct arrow_case {
    const char* name;
    const char* objects;  // objects 1 (a) and 2 (b) and the arrow 3
    // A start_x of -1 means the points are not compared for that case.
    int start_x, start_y, tip_x, tip_y;
    float base_x;
    // A direction of -1 is a real expected value, unlike the -1 in the points: it marks an arc
    // hidden by its two objects.
    int arc_width, direction;
  } cases[] = {
      {"straight between boxes", "10,1,a,100,100,20,10,3,1,0,0,0,0,0,0\n"
                                 "10,2,b,200,100,20,10,3,1,0,0,0,0,0,0\n"
                                 "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n",
       120, 100, 180, 100, 166, 0, 0},
      {"two objects at one place", "10,1,a,100,100,20,10,3,1,0,0,0,0,0,0\n"
                                   "10,2,b,100,100,20,10,3,1,0,0,0,0,0,0\n"
                                   "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n",
       100, 100, 100, 100, 100, 0, 0},
      {"collinear arc point", "10,1,a,100,100,5,5,3,1,0,0,0,0,0,0\n"
                              "10,2,b,300,100,5,5,3,1,0,0,0,0,0,0\n"
                              "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(200,100)|\n",
       105, 100, 295, 100, 281, 0, 0},
      {"circle too large", "10,1,a,100,100,5,5,3,1,0,0,0,0,0,0\n"
                           "10,2,b,300,100,5,5,3,1,0,0,0,0,0,0\n"
                           "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(200,32000)|\n",
       105, 100, 295, 100, 281, 0, 0},
      {"arc over the top turns clockwise", "10,1,a,100,100,5,5,3,1,0,0,0,0,0,0\n"
                                           "10,2,b,300,100,5,5,3,1,0,0,0,0,0,0\n"
                                           "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(200,50)|\n",
       -1, -1, -1, -1, -1, 250, 0},
      {"arc under the bottom turns counter-clockwise", "10,1,a,100,100,5,5,3,1,0,0,0,0,0,0\n"
                                                       "10,2,b,300,100,5,5,3,1,0,0,0,0,0,0\n"
                                                       "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(200,150)|\n",
       -1, -1, -1, -1, -1, 250, 1},
      {"arc inside overlapping objects", "10,1,a,100,100,30,30,3,1,0,0,0,0,0,0\n"
                                         "10,2,b,140,100,30,30,3,1,0,0,0,0,0,0\n"
                                         "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(120,90)|\n",
       -1, -1, -1, -1, -1, 50, -1},
      // The circle dips below both boxes: the head stands where it leaves
      // them, on the shared bottom side.
      {"arc over the top of overlapping boxes", "10,1,a,500,120,50,30,3,1,0,0,0,0,0,0\n"
                                                "10,2,b,540,120,50,30,3,1,0,0,0,0,0,0\n"
                                                "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(520,110)|\n",
       540, 150, 500, 150, 511.2f, 50, -1},
  };
  for (const arrow_case& c : cases) {
    // The record outlives each round. Clearing the pointer after the free keeps the next build and
    // TearDown from meeting the freed store.
    if (record) {
      free_sketch_view_store(sketch_of(record)->view);
      sketch_of(record)->view = nullptr;
    }
    if (model) model_free(model), model = 0;
    sketch_fields* sk = open(std::string("*V\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n") + c.objects);
    ASSERT_NE(sk, nullptr) << c.name;
    const uint8_t* a = sketch_object(sk->view, 3);
    ASSERT_NE(a, nullptr) << c.name;
    geometry g = geometry_of(a);
    // For the overlapping boxes the circle has centre (520,135) and radius 25. It crosses the
    // bottom side, y = 150, where the horizontal distance is 20, so the ends lie at x = 540 and
    // 500.
    if (c.start_x >= 0) {
      EXPECT_EQ(g.start_x, c.start_x) << c.name;
      EXPECT_EQ(g.start_y, c.start_y) << c.name;
      EXPECT_EQ(g.tip_x, c.tip_x) << c.name;
      EXPECT_EQ(g.tip_y, c.tip_y) << c.name;
      EXPECT_FLOAT_EQ(g.base_x, c.base_x) << c.name;
    }
    if (c.arc_width >= 0) {
      EXPECT_EQ(g.arc_width, c.arc_width) << c.name;
    }
    // A width of 0 means a straight line, for which the direction is left unchecked.
    if (c.arc_width != 0) {
      EXPECT_EQ(g.direction, c.direction) << c.name;
    }
  }
}

TEST_F(sketch_views, arc_exits_the_objects_and_the_head_lies_on_the_circle) {
  sketch_fields* sk = open("*V\n"
                           "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                           "10,1,a,100,100,10,10,3,1,0,0,0,0,0,0\n"
                           "10,2,b,300,100,10,10,3,1,0,0,0,0,0,0\n"
                           "1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(200,50)|\n");
  ASSERT_NE(sk, nullptr);
  geometry g = geometry_of(sketch_object(sk->view, 3));
  // Centre (200, 175), radius 125: the arc leaves a's top side and meets
  // b's top side; the head base is 14 units back along the circle.
  EXPECT_EQ(g.start_y, 90);
  // Both ends lie on y = 90, the top side of boxes centred at 100 with half height 10.
  EXPECT_EQ(g.tip_y, 90);
  // At y = 90 the circle is 85 above its centre, so x is 200 plus or minus about 91.7. The ends
  // come near 108 and 292, inside the boxes' widths, which is why the arc leaves through the top
  // and not the side.
  EXPECT_GT(g.start_x, 100);
  EXPECT_LT(g.tip_x, 300);
  double r = std::hypot(g.base_x - 200, g.base_y - 175);
  EXPECT_NEAR(r, 125, 0.6);
  // The 14 units are measured straight from tip to base. The tip is stored in whole units, so both
  // distances need a tolerance.
  EXPECT_NEAR(std::hypot(g.base_x - g.tip_x, g.base_y - g.tip_y), 14, 0.5);
}

TEST_F(sketch_views, pipe_style_widens_the_head_in_proportion) {
  sketch_head_size plain = sketch_arrow_head(0), pipe = sketch_arrow_head(25), thick = sketch_arrow_head(15);
  EXPECT_EQ(plain.width, 8);
  EXPECT_EQ(plain.length, 14);
  EXPECT_EQ(pipe.width, 18);
  // Width 18 is 2.25 times the plain 8, and 14 times 2.25 is 31.5, stored as 31.
  EXPECT_EQ(pipe.length, 31);
  EXPECT_EQ(thick.width, 13);
  // 18 / 31 is not 8 / 14, so the ratio must not be recomputed from the whole-number length.
  EXPECT_DOUBLE_EQ(pipe.ratio, plain.ratio);
}

// A plain hidden value of 3 shows from level 3 upwards. With 0x20 added, the value shows at
// exactly its own level and at 17, the level that shows every such object. 0x40 stays hidden even
// at 17.
TEST(sketch_levels, hidden_levels_and_zoom_mapping) {
  struct level_case {
    uint8_t hidden, level;
    bool shows;
  } cases[] = {
      {0x20 | 17, 17, true}, {0x20 | 17, 16, false}, {0x20 | 5, 5, true}, {0x20 | 5, 17, true},
      {0x20 | 5, 4, false},  {0x20 | 5, 6, false},   {3, 2, false},       {3, 3, true},
      {3, 17, true},         {0x40, 17, false},      {0, 0, true},
  };
  for (const level_case& c : cases)
    EXPECT_EQ(sketch_level_shows(c.hidden, c.level), c.shows) << int(c.hidden) << " at " << int(c.level);
  // 101 at zoom 50 is 50.5 and truncates to 50; a scroll offset of 10 is then taken off. Going
  // back gives 100, so a round trip can lose a unit.
  EXPECT_EQ(sketch_to_device(101, 50, 0), 50);
  EXPECT_EQ(sketch_to_device(101, 50, 10), 40);
  EXPECT_EQ(device_to_sketch(50, 50, 0), 100);
}

TEST_F(sketch_views, names_labels_and_the_hit_margin) {
  sketch_fields* sk = open(
      "*V\n"
      "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
      "10,1,b,100,100,20,10,3,1,0,0,0,0,0,0\n"
      "10,2,b,300,100,20,10,3,0,0,0,0,0,0,0\n"
      "12,3,file.txt|Shown,100,200,20,10,0,0,0,0,0,0,253,253\n"
      "12,4,no bar,100,300,20,10,0,0,0,0,0,0,253,253\n"
      "10,5,a,300,300,40,30,3,1,0,0,0,0,0,0\n10,6,d,310,305,20,10,3,1,0,0,0,0,0,0\n");
  ASSERT_NE(sk, nullptr);
  EXPECT_EQ(sketch_node_text(sk, sketch_object(sk->view, 1)), "b");
  // Objects 1 and 2 name the same variable. The second has 0 instead of 1 after its shape field,
  // which makes it a shadow, and its text gains the leading mark.
  EXPECT_EQ(sketch_node_text(sk, sketch_object(sk->view, 2)), "<b");
  // A comment's text here is what follows the bar; without a bar the text is empty.
  EXPECT_EQ(sketch_node_text(sk, sketch_object(sk->view, 3)), "Shown");
  EXPECT_EQ(sketch_node_text(sk, sketch_object(sk->view, 4)), "");
  // The last column is the object number expected in under_cursor, 0 for none. Object 6 ends at x
  // = 310 + 20 = 330, so 332 falls in its margin, while object 5 spans 260 to 340 and takes the
  // hit.
  struct hit_case {
    int x, y, hit, object;
  } hits[] = {
      {120, 100, 1, 1},  // on the right edge
      {122, 100, 0, 0},  // in the margin, nothing below
      {100, 112, 0, 0},  // in the margin below
      {330, 305, 1, 6},  // the upper object
      {332, 305, 1, 5},  // its margin: the object below it
  };
  for (const hit_case& h : hits) {
    EXPECT_EQ(hit_test_sketch_object(sk, 0, h.x, h.y, true), h.hit) << h.x << "," << h.y;
    // A miss has to reset under_cursor to 0; the misses follow a hit on object 1, so a number left
    // over from that call would fail here.
    EXPECT_EQ(sk->under_cursor, h.object) << h.x << "," << h.y;
  }
}

TEST_F(sketch_views, arrows_the_equations_do_not_back_are_dropped_and_missing_causes_come_as_shadows) {
  // c = a - b: an arrow from d is not shown; b, not drawn, comes as a shadow.
  sketch_fields* sk = open("*V\n"
                           "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                           "10,1,c,100,100,20,10,3,1,0,0,0,0,0,0\n"
                           "10,2,a,20,100,0,0,0,1,0,0,0,0,0,0\n"
                           "10,3,d,200,100,0,0,0,1,0,0,0,0,0,0\n"
                           "1,4,2,1,0,0,0,0,0,0,0,-1--1--1,,0|\n1,5,3,1,0,0,0,0,0,0,0,-1--1--1,,0|\n");
  ASSERT_NE(sk, nullptr);
  EXPECT_NE(sketch_object(sk->view, 4), nullptr);
  // The number of a dropped arrow stays reserved with no object behind it; later objects don't
  // move up.
  EXPECT_EQ(sketch_object(sk->view, 5), nullptr);
  // The count includes the unused number 0: objects 1 to 5 from the sketch, then shadow 6 and its
  // arrow 7, make 8.
  ASSERT_EQ(sketch_count(sk->view), 8u);
  const uint8_t* shadow = sketch_object(sk->view, 6);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow[2], SK_VARIABLE);
  EXPECT_EQ(sk32(shadow, 4), model_builder::find_variable(model, "b"));
  // The cleared low bit is what makes the object a shadow.
  EXPECT_EQ(shadow[17] & 1, 0);
  EXPECT_EQ(sk32(shadow, 24), 0x808080);
  EXPECT_EQ(sk16(shadow, 8), 100);
  // The shadow shares c's x and stands below it: c is centred at y = 100 with half height 10, so
  // its box ends at 110.
  EXPECT_GT(sk16(shadow, 10), 110);
  const uint8_t* arrow = sketch_object(sk->view, 7);
  ASSERT_NE(arrow, nullptr);
  // The added arrow runs from shadow 6 to object 1, the same direction as cause to effect.
  EXPECT_EQ(sk16(arrow, 4), 6);
  EXPECT_EQ(sk16(arrow, 6), 1);
}

TEST_F(sketch_views, damaged_records_are_dropped_and_the_rest_shows) {
  // A 2 x 2 picture of 24 bits, white and black, from a BMP file.
  const char* bmp_hex =
      "424D460000000000000036000000280000000200000002000000010018000000000010000000130B0000130B000000000000"
      "00000000FFFFFF000000000000FFFFFF0000";
  std::string bmp;
  // Two hex digits make one byte; the loop also stops on a single digit left at the end.
  for (const char* h = bmp_hex; h[0] && h[1]; h += 2) bmp += char(std::stoi(std::string(h, 2), nullptr, 16));
  // The picture must exist before open() builds the model, because a build error or warning fails
  // the test.
  pictures.write("dot.bmp", bmp);
  // Objects 2 and 3 are the ones to be spoiled. The others surround them, and arrow 7 joins the
  // same ends as arrow 3, so losing a neighbour or an arrow's end would show.
  const std::string sketch =
      "*V\n"
      "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
      "10,1,a,10,10,0,0,0,1,0,0,0,0,0,0\n"
      "12,2,text,50,10,0,0,0,0,0,0,0,0,0,0\n"
      "1,3,1,4,3,0,0,0,0,0,0,-1--1--1,,2|(30,30)|(40,40)|\n"
      "10,4,b,90,10,0,0,0,1,0,0,0,0,0,0\n"
      "30,5,dot.bmp,50,50,2,2,0,0,0,0,0,0,0,0\n"
      "12,6,kept,10,90,0,0,0,0,0,0,0,0,0,0\n"
      "1,7,1,4,0,0,0,0,0,0,0,-1--1--1,,0|\n";
  struct damage {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing and reach the fixture
    // through their argument.
    void (*spoil)(sketch_views* t);
    uint32_t dropped;
  } cases[] = {
      {"index entry outside the store",
       [](sketch_views* t) { model_parts_of(t->model)->sketch_views[0].index_array[2] = 0x7FFFFFF0; }, 2},
      {"index entry inside another item", [](sketch_views* t) { model_parts_of(t->model)->sketch_views[0].index_array[2] += 1; },
       2},
      {"record longer than its item", [](sketch_views* t) { put_le16(t->stored(0, 2), 4000); }, 2},
      {"points past the record", [](sketch_views* t) { t->stored(0, 3)[13] = 200; }, 3},
      {"unterminated text",
       [](sketch_views* t) {
         // Overwrites everything after the first 24 bytes up to the record's own length, so the
         // length still holds but no terminating zero is left inside it.
         uint8_t* r = t->stored(0, 2);
         uint16_t len = get_le16(r);
         std::memset(r + 24, 'x', len - 24);
       },
       2},
  };
  for (const damage& d : cases) {
    if (record) {
      free_sketch_view_store(sketch_of(record)->view);
      sketch_of(record)->view = nullptr;
    }
    if (model) model_free(model), model = 0;
    ASSERT_NE(open(sketch), nullptr);
    // The first build must succeed on the intact store; only then is the model's copy changed and
    // the view made from it again.
    d.spoil(this);
    sketch_fields* sk = current(0);
    EXPECT_EQ(sketch_object(sk->view, d.dropped), nullptr) << d.name;
    // One bad record costs only itself: the objects before and after it keep their numbers.
    for (uint32_t n : {1u, 4u, 6u, 7u}) EXPECT_NE(sketch_object(sk->view, n), nullptr) << d.name << " object " << n;
  }
}

TEST(sketch_pictures, bitmap_counts_must_lie_within_the_block) {
  // A 2 x 2 picture of 24 bits: 8 bytes a row.
  std::vector<uint8_t> good(4 + 14 + 40 + 16, 0);
  put_le32(good.data(), static_cast<uint32_t>(good.size()));
  // The block is a 4-byte count, a 14-byte file header, the 40-byte info header and 16 bytes of
  // pixels, so the info header starts at 4 + 14 = 18.
  uint8_t* info = good.data() + 18;
  put_le32(info, 40);
  put_le32(info + 4, 2);
  put_le32(info + 8, 2);
  put_le16(info + 12, 1);
  put_le16(info + 14, 24);
  sketch_dib dib;
  // The file header's bits offset is still zero here, which is accepted and means the pixels
  // follow the headers directly.
  EXPECT_TRUE(read_sketch_dib(good.data(), good.size(), &dib));
  EXPECT_EQ(dib.width, 2);
  // The file header's offset, when given, places the bits.
  std::vector<uint8_t> gap = good;
  // Four more bytes leave a gap between headers and pixels. The count at the front must grow with
  // the block, and the offset counts from the file header, so 14 + 40 + 4 = 58 lands at byte 62.
  gap.resize(gap.size() + 4);
  put_le32(gap.data(), static_cast<uint32_t>(gap.size()));
  put_le32(gap.data() + 4 + 10, 14 + 40 + 4);
  ASSERT_TRUE(read_sketch_dib(gap.data(), gap.size(), &dib));
  EXPECT_EQ(dib.bits, gap.data() + 4 + 14 + 40 + 4);
  // Each case changes one field, placed by its offset from the block's start. A height of 3, for
  // example, needs 3 rows of 8 bytes, 24, where only 16 are present.
  struct spoiled {
    const char* name;
    uint32_t at;
    uint32_t value;
  } cases[] = {
      {"byte count past the block", 0, 4000},
      {"taller than its bits", 18 + 8, 3},
      {"colour table past the bits", 18 + 32, 1000},
      {"unknown bit count", 18 + 14, 7},
      {"compressed", 18 + 16, 1},
      {"bits offset inside the colour table", 4 + 10, 14 + 40 - 2},
      {"bits offset past the block", 4 + 10, 200},
  };
  for (const spoiled& c : cases) {
    std::vector<uint8_t> bad = good;
    // The bit count is two bytes wide, and the two after it already belong to the compression
    // field.
    if (c.at == 18 + 14)
      put_le16(bad.data() + c.at, static_cast<uint16_t>(c.value));
    else
      put_le32(bad.data() + c.at, c.value);
    // At 8 bits a pixel the picture has a colour table, so 1000 colours of 4 bytes each would run
    // far past the block.
    if (c.at == 18 + 32) put_le16(bad.data() + 18 + 14, 8);
    EXPECT_FALSE(read_sketch_dib(bad.data(), bad.size(), &dib)) << c.name;
  }
}

TEST_F(sketch_views, a_view_drawn_on_a_small_bitmap) {
  sketch_fields* sk = open(
      "*V\n$255-255-255,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n12,1,\"\",20,10,10,5,3,0,0,0,0,0,0,0\n"
      "12,2,\"\",60,10,10,5,3,0,0,0,0,0,0,0\n10,3,a,0,0,0,0,0,1,9,0,0,0,0,0\n1,4,1,2,32,0,0,0,0,0,0,-1--1--1,,0|\n");
  ASSERT_NE(sk, nullptr);
  // The comments carry no text, so nothing lets them through as causes; the
  // arrow between them is checked against no variable and stays out.
  gdi_test::canvas canvas(80, 24);
  gfx_context* c = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  ASSERT_NE(c, nullptr);
  c->colour = 1;
  EXPECT_EQ(draw_sketch(record, c), 1);
  EXPECT_EQ(canvas.at(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.at(29, 14), RGB(0, 0, 0));  // the rectangle stops short of its right and bottom
  EXPECT_EQ(canvas.at(20, 10), RGB(255, 255, 255));  // hollow
  EXPECT_EQ(canvas.at(9, 5), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(1, 1), RGB(255, 255, 255));    // the hidden variable
  // At zoom 50 the box maps to (5, 2) - (15, 7): x 10 to 5, y 5 to 2 by truncation.
  gdi_test::canvas half(80, 24);
  // The same context now draws on the second bitmap, so the first one's pixels can't answer for
  // the zoomed drawing.
  c->dc = half.dc();
  sk->zoom = 50;
  draw_sketch(record, c);
  EXPECT_EQ(half.at(5, 2), RGB(0, 0, 0));
  EXPECT_EQ(half.at(14, 6), RGB(0, 0, 0));
  EXPECT_EQ(half.at(10, 5), RGB(255, 255, 255));
  // The context gets back the device context it was opened with before it is closed.
  c->dc = canvas.dc();
  gfx_close(c);
}

TEST_F(sketch_views, the_master_views_objects_come_first_on_every_other_view) {
  // The last number of each settings line gives the view's role: 0 takes the master's objects, 1
  // is the master itself, 2 takes none.
  sketch_fields* sk = open("*One\n"
                           "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                           "10,1,a,10,10,0,0,0,1,0,0,0,0,0,0\n"
                           "*Legend\n"
                           "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,1\n"
                           "12,1,key,5,5,0,0,0,0,0,0,0,0,0,0\n"
                           "*Alone\n"
                           "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,2\n"
                           "10,1,d,10,10,0,0,0,1,0,0,0,0,0,0\n");
  ASSERT_NE(sk, nullptr);
  const uint8_t* key = sketch_object(sk->view, 1);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key[2], SK_COMMENT);
  // Bit 2 marks an object that came from the master view. It is clear when the master itself is
  // current.
  EXPECT_EQ(key[3] & 2, 2);
  // The view's own object was number 1 in the sketch and moves up to 2 behind the master's single
  // object.
  EXPECT_EQ(sketch_object(sk->view, 2)[2], SK_VARIABLE);
  EXPECT_EQ(sk->master_number, 2);
  current(1);
  // master_number is -1 on the master itself, and 0 on a view that takes no master objects.
  EXPECT_EQ(sk->master_number, -1);
  EXPECT_EQ(sketch_object(sk->view, 1)[3] & 2, 0);
  current(2);
  EXPECT_EQ(sk->master_number, 0);
  EXPECT_EQ(sketch_object(sk->view, 1)[2], SK_VARIABLE);
}

TEST_F(sketch_views, without_named_views_a_new_one_is_made) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1);
  sketch_fields* sk = open("*\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n");
  ASSERT_NE(sk, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(sk->view->header + SV_NAME), "View 1");
  // Only the unused number 0 is counted, so the new view holds no objects.
  EXPECT_EQ(sketch_count(sk->view), 1u);
  EXPECT_EQ(sk->view_index, 0);
  lang_file_load(1, nullptr);
}

TEST_F(sketch_views, a_view_past_its_limit_is_given_back_and_the_record_stays_drawable) {
  // c's two causes would be added as shadows past the last object a view
  // may hold.
  std::string sketch = "*Big\n$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n";
  // Comments fill all numbers but the last allowed one, which goes to c. Its causes a and b are
  // not drawn, so each would need a shadow and an arrow with no numbers left.
  for (uint32_t n = 1; n < SKETCH_MAX_OBJECTS - 1; ++n) sketch += "12," + std::to_string(n) + ",,1,1,0,0,0,0,0,0,0,0,0,0\n";
  sketch += "10," + std::to_string(SKETCH_MAX_OBJECTS - 1) + ",c,50,50,0,0,0,1,0,0,0,0,0,0\n";
  std::vector<model_builder::build_error> errors;
  // Built by hand, not with open(), because current() expects the view to succeed and this one
  // must not.
  model = model_builder::build_model_from_text(kEquations + sketch + "///---\\\\\\\n", "s.mdl", &errors);
  ASSERT_NE(model, 0u);
  record = new_output_record(sizeof(sketch_fields), OUTPUT_KIND_SKETCH);
  // Set beforehand, so the check after the failed build shows that the flag survived it.
  record->drawable = 1;
  sketch_fields* sk = sketch_of(record);
  sk->model = model;
  sk->zoom = 100;
  make_sketch_view_current(record, 0, 0, false, 0, false);
  EXPECT_EQ(sk->view, nullptr);
  EXPECT_EQ(sk->building, 0);
  EXPECT_EQ(record->drawable, 1);
  // The lock is free again: another thread takes it at once.
  bool taken = false;
  // The lock has to be tried from a second thread: the thread that made the view could not tell a
  // lock it still holds from a free one.
  std::thread other([&] {
    taken = record->mutex->try_lock();
    if (taken) record->mutex->unlock();
  });
  // Joining first makes the other thread's write to taken visible before it is read.
  other.join();
  EXPECT_TRUE(taken);
}

TEST_F(sketch_views, the_link_between_two_variables_for_the_tree_diagram) {
  ASSERT_NE(open("*V\n"
                 "$-1--1--1,0,||||0-0-0|0-255-0|-1--1--1||96,96,100,0\n"
                 "10,1,a,10,10,0,0,0,1,0,0,0,0,0,0\n"
                 "11,2,0,50,10,0,0,32,1,0,0,0,0,0,0\n"
                 "10,3,b,50,30,0,0,32,1,0,0,0,0,0,0\n"
                 "1,4,1,2,0,0,43,3,0,0,0,-1--1--1,,0|\n"
                 "10,5,d,90,10,0,0,0,1,0,0,0,0,0,0\n"
                 "1,6,5,3,0,0,1,0,0,0,0,255-0-0,,0|\n"
                 "why\n"),
            nullptr);
  int style = 0, label = 0;
  // Colours keep red in the low byte, so 255-0-0 reads back as 0xFF. The first arrow has no colour
  // of its own and takes the view's 0-255-0, which is 0x00FF00.
  int32_t colour = 0;
  // The valve stands for the rate after it.
  EXPECT_EQ(find_sketch_link(model, model_builder::find_variable(model, "a"), model_builder::find_variable(model, "b"),
                             &style, &colour, &label),
            1);
  EXPECT_EQ(style, 3);
  EXPECT_EQ(colour, 0x00FF00);
  // The arrow's seventh field, 43, is the character code of the plus sign.
  EXPECT_EQ(label, '+');
  // The link is found although b's equation doesn't use d: the sketch decides here, not the
  // equations. This arrow's label is text on the line after it, and its first letter is returned.
  EXPECT_EQ(find_sketch_link(model, model_builder::find_variable(model, "d"), model_builder::find_variable(model, "b"),
                             &style, &colour, &label),
            1);
  EXPECT_EQ(colour, 0xFF);
  EXPECT_EQ(label, 'w');
  // Links have a direction; the arrow from a to b doesn't answer for b to a.
  EXPECT_EQ(find_sketch_link(model, model_builder::find_variable(model, "b"), model_builder::find_variable(model, "a"),
                             &style, &colour, &label),
            0);
}

TEST_F(sketch_views, arrows_hide_with_their_end_objects_and_a_covered_arc_keeps_its_head) {
  // The objects' tenth field is the hidden value: 3 shows from level 3, and 37 is 32 + 5, so it
  // shows at level 5 exactly and at 17. At level 6 the start is therefore hidden, and the arrow
  // with it.
  struct end_case {
    const char* name;
    const char* objects;
    int level;
    bool line;  // the arrow's blue at (50, 20)
  } cases[] = {
      {"end hidden", "10,1,a,10,20,5,5,3,1,0,0,0,0,0,0\n"
                     "10,2,b,90,20,5,5,3,1,3,0,0,0,0,0\n"
                     "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n", 0, false},
      {"end shown at its level", "10,1,a,10,20,5,5,3,1,0,0,0,0,0,0\n"
                                 "10,2,b,90,20,5,5,3,1,3,0,0,0,0,0\n"
                                 "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n", 3, true},
      {"start hidden", "10,1,a,10,20,5,5,3,1,5,0,0,0,0,0\n"
                       "10,2,b,90,20,5,5,3,1,0,0,0,0,0,0\n"
                       "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n", 4, false},
      {"start at its exact level only", "10,1,a,10,20,5,5,3,1,37,0,0,0,0,0\n"
                                        "10,2,b,90,20,5,5,3,1,0,0,0,0,0,0\n"
                                        "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n", 6, false},
      {"every hidden object shown", "10,1,a,10,20,5,5,3,1,37,0,0,0,0,0\n"
                                    "10,2,b,90,20,5,5,3,1,0,0,0,0,0,0\n"
                                    "1,3,1,2,0,0,0,0,0,0,0,-1--1--1,,0|\n", 17, true},
      // The view adds the arrow for a cause with no level of its own.
      {"cause arrow into a hidden variable", "10,1,a,10,20,5,5,3,1,0,0,0,0,0,0\n10,2,c,90,20,5,5,3,1,3,0,0,0,0,0\n", 0, false},
      {"cause arrow shown with its variable", "10,1,a,10,20,5,5,3,1,0,0,0,0,0,0\n10,2,c,90,20,5,5,3,1,3,0,0,0,0,0\n", 3, true},
  };
  for (const end_case& c : cases) {
    if (record) {
      free_sketch_view_store(sketch_of(record)->view);
      sketch_of(record)->view = nullptr;
    }
    if (model) model_free(model), model = 0;
    sketch_fields* sk = open(std::string("*V\n$255-255-255,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n") + c.objects);
    ASSERT_NE(sk, nullptr) << c.name;
    // The level is set after the view is made and takes effect when it is drawn, so no rebuild is
    // needed.
    sk->hidden_level = static_cast<uint8_t>(c.level);
    gdi_test::canvas canvas(100, 60);
    gfx_context* g = gfx_open_window(HWND{}, canvas.dc(), nullptr);
    ASSERT_NE(g, nullptr);
    g->colour = 1;
    draw_sketch(record, g);
    gfx_close(g);
    EXPECT_EQ(canvas.at(50, 20) == RGB(0, 0, 255), c.line) << c.name;
  }

  // An arc the two boxes cover draws its head alone, on top of both boxes.
  if (record) {
    free_sketch_view_store(sketch_of(record)->view);
    sketch_of(record)->view = nullptr;
  }
  if (model) model_free(model), model = 0;
  sketch_fields* sk = open("*V\n"
                           "$255-255-255,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                           "10,1,a,60,40,50,30,3,1,0,0,255,0,0,0\n"
                           "10,2,b,100,40,50,30,3,1,0,0,255,0,0,0\n1,3,1,2,1,0,0,0,0,0,0,-1--1--1,,1|(80,30)|\n");
  ASSERT_NE(sk, nullptr);
  geometry arc = geometry_of(sketch_object(sk->view, 3));
  // Makes sure the arc really is a covered one; otherwise the pixel checks below would test an
  // ordinary arc.
  ASSERT_EQ(arc.direction, -1);
  gdi_test::canvas canvas(200, 120);
  gfx_context* g = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  ASSERT_NE(g, nullptr);
  g->colour = 1;
  draw_sketch(record, g);
  gfx_close(g);
  // The head's middle is filled; nothing blue lies away from the head.
  int mx = static_cast<int>(std::lround((arc.tip_x + 2 * arc.base_x) / 3)),
      my = static_cast<int>(std::lround((arc.tip_y + 2 * arc.base_y) / 3));
  EXPECT_EQ(canvas.at(mx, my), RGB(0, 0, 255));
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 200; ++x) {
      // The head is 14 long and 8 wide, so its far corners lie about 14.6 from the tip; 16 leaves
      // room for rounding.
      if (std::hypot(x - arc.tip_x, y - arc.tip_y) > 16) {
        // An ASSERT stops at the first wrong pixel, since the scan covers 24000 of them.
        ASSERT_NE(canvas.at(x, y), RGB(0, 0, 255)) << x << "," << y;
      }
    }
  }
}

TEST_F(sketch_views, undefined_pen_styles_draw_solid) {
  // Style 2 is a dotted pen and must leave gaps, which also proves that the count below can tell a
  // broken line from a solid one.
  struct style_case {
    int style;
    bool gaps;
  } cases[] = {{0, false}, {2, true}, {7, false}, {8, false}, {9, false}};
  for (const style_case& c : cases) {
    if (record) {
      free_sketch_view_store(sketch_of(record)->view);
      sketch_of(record)->view = nullptr;
    }
    if (model) model_free(model), model = 0;
    sketch_fields* sk = open("*V\n"
                             "$255-255-255,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
                             "10,1,a,10,20,5,5,3,1,0,0,255,0,0,0\n"
                             "10,2,b,90,20,5,5,3,1,0,0,255,0,0,0\n"
                             "1,3,1,2,32,0,0," +
                             std::to_string(c.style) + ",0,0,0,-1--1--1,,0|\n");
    ASSERT_NE(sk, nullptr);
    gdi_test::canvas canvas(100, 40);
    gfx_context* g = gfx_open_window(HWND{}, canvas.dc(), nullptr);
    ASSERT_NE(g, nullptr);
    g->colour = 1;
    draw_sketch(record, g);
    gfx_close(g);
    int blue = 0;
    // The arrow runs from x = 15 to 85, so the 60 columns from 20 to 79 lie wholly on it, line and
    // head together. A solid pen colours all of them.
    for (int x = 20; x < 80; ++x) blue += canvas.at(x, 20) == RGB(0, 0, 255);
    if (c.gaps) {
      EXPECT_LT(blue, 60) << "style " << c.style;
    } else {
      EXPECT_EQ(blue, 60) << "style " << c.style;
    }
  }
}

TEST_F(sketch_views, a_long_text_box_wraps_and_a_short_one_keeps_its_line) {
  sketch_fields* sk = open(
      "*V\n"
      "$-1--1--1,0,Arial|10|0|0-0-0|0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
      "12,1,one two three four five six seven eight nine ten eleven twelve,100,100,0,0,8,0,0,0,0,0,0,0\n"
      "12,2,short,100,200,0,0,8,0,0,0,0,0,0,0\n"
      "12,3,nobreakinthisverylongtextatallsoitwrapsbywidth,100,300,0,0,8,0,0,0,0,0,0,0\n");
  ASSERT_NE(sk, nullptr);
  // Measured with the view's own font, so the expected heights follow whatever font the machine
  // supplies.
  int32_t line = sketch_line_height(record, sk->view->header + SV_FONT);
  const uint8_t* wrapped = sketch_object(sk->view, 1);
  const uint8_t* single = sketch_object(sk->view, 2);
  const uint8_t* unbroken = sketch_object(sk->view, 3);
  // Sizes are stored as halves and doubled for the comparison; at least two lines of height means
  // the text wrapped.
  EXPECT_GE(2 * sk16(wrapped, 14), 2 * line);
  EXPECT_LT(2 * sk16(wrapped, 12), 300);
  // One line plus 3 units, halved with truncation: a line height of 16 would give 9.
  EXPECT_EQ(sk16(single, 14), (line + 3) / 2);
  // A text without spaces offers no place to break, so the box keeps its default width and the
  // text is cut to fit, growing in height instead.
  EXPECT_EQ(2 * sk16(unbroken, 12), 80);  // the default box width
  EXPECT_GE(2 * sk16(unbroken, 14), 2 * line);
}
