// The builder's own sketch notation: views and their fields, node objects
// and arrows as the stored records, picture blocks, and lines the notation
// refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/model_file.h"
#include "tests/support/model_builder/mdl_sketch.h"
#include "tests/support/model_builder/model_builder.h"

using namespace model_builder;

namespace {

const std::string kModel =
    "a = 1 ~~|\nb = a * 2 ~~|\nINITIAL TIME = 0 ~~|\nFINAL TIME = 1 ~~|\nTIME STEP = 1 ~~|\nSAVEPER = 1 ~~|\n"
    "\\\\\\---/// Sketch information - do not modify anything except names\n";

model_db build(const std::string& sketch, std::vector<build_error>* errors) {
  return build_model_from_text(kModel + sketch + "///---\\\\\\\n", "m.mdl", errors);
}

// The index array counts in words from the start of the view's item block, so the offset is added
// before the cast to bytes. Object numbers start at 1. The pointer leads into the model's own
// storage and has to be read before model_free.
const uint8_t* object(model_db m, size_t view, uint32_t n) {
  const sketch_view& v = model_parts_of(m)->sketch_views[view];
  return reinterpret_cast<const uint8_t*>(hblock_words(v.items) + v.index_array[n]);
}
int16_t s16(const uint8_t* p, int at) { return static_cast<int16_t>(get_le16(p + at)); }

}  // namespace

TEST(sketch_notation, views_objects_and_arrows_become_stored_records) {
  std::vector<build_error> errors;
  model_db m = build(
      "view \"Main\" bg=0xFFFFFF arrow=0x0000FF zoom=5 font=Arial,10,1,0x808080\n"
      "1 var b at=100,50 size=30,12 shape=3 hidden=5 exact line=0x00FF00 face=Courier\n"
      "2 var a at=20,50 secondary textpos=below\n"
      "3 arrow 2 1 kind=polyline points=40,60;80,60 style=12 polarity=- delay athead labelcolour=0xFF\n"
      "4 comment \"notes.txt|Notes\" at=10,10 link=file\n"
      "5 arrow 2 1 label=\"why\"\n"
      "view \"\"\n"
      "view Legend master\n",
      &errors);
  // The streamed text is evaluated only when the assertion fails, so errors[0] is not touched on a
  // successful build.
  ASSERT_NE(m, 0u) << errors[0].line << ": " << errors[0].message;
  const auto& views = model_parts_of(m)->sketch_views;
  ASSERT_EQ(views.size(), 3u);
  const uint8_t* h = views[0].record;
  EXPECT_STREQ(reinterpret_cast<const char*>(h + 72), "Main");
  EXPECT_EQ(get_le32(h + 8), 0xFFFFFFu);
  EXPECT_EQ(get_le32(h + 16), 0x0000FFu);
  EXPECT_EQ(get_le16(h + 126), 5);
  // The stored count is one past the highest object number, because slot 0 is not used: objects 1
  // to 5 give 6.
  EXPECT_EQ(get_le16(h + 64), 6);  // five objects
  EXPECT_EQ(h[24 + 4], 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(h + 24 + 8), "Arial");
  // The view with the empty name still takes a place in the list, so Legend is found at index 2
  // and not at 1.
  EXPECT_EQ(get_le32(views[1].record), 0u);  // an unused slot
  EXPECT_EQ(views[2].record[124] & 1, 1);

  const uint8_t* b = object(m, 0, 1);
  EXPECT_EQ(b[2], 10);
  EXPECT_EQ(static_cast<int32_t>(get_le32(b + 4)), find_variable(m, "b"));
  EXPECT_EQ(s16(b, 8), 100);
  EXPECT_EQ(s16(b, 12), 30);
  EXPECT_EQ(b[16], 3);
  EXPECT_EQ(b[17], 1);
  // hidden=5 sits in the low bits and shares the byte with the flag 0x20: 0x20 + 5 = 0x25.
  EXPECT_EQ(b[18], 0x25);
  EXPECT_EQ(b[19], 0x21);                // own line colour and face
  // The face name starts at byte 40 and has 32 bytes, so the record ends at 72. Object 2 sets
  // neither face nor text and stops at 24.
  EXPECT_EQ(get_le16(b), 72);           // the header with its face, no text
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 40), "Courier");
  const uint8_t* a = object(m, 0, 2);
  EXPECT_EQ(a[17], 0);
  EXPECT_EQ(a[20], 1);
  EXPECT_EQ(get_le16(a), 24);

  const uint8_t* arrow = object(m, 0, 3);
  EXPECT_EQ(arrow[2], 1);
  EXPECT_EQ(get_le16(arrow + 4), 2);
  EXPECT_EQ(get_le16(arrow + 6), 1);
  EXPECT_EQ(arrow[8], 3);
  EXPECT_EQ(arrow[10], '-');
  EXPECT_EQ(arrow[11], 12);
  EXPECT_EQ(arrow[12], 2);
  EXPECT_EQ(arrow[13], 2);
  EXPECT_EQ(arrow[14], 0x41);
  // Points start at byte 16 and take four bytes apiece, x before y, so the second point's x is at
  // 16 + 4 = 20.
  EXPECT_EQ(s16(arrow, 20), 80);
  // The attribute block comes straight after the points, so its place depends on their number: 16
  // + 2 * 4 = 24.
  EXPECT_EQ(get_le32(arrow + 24), 0xFFu);  // the 12-byte attribute block
  EXPECT_EQ(get_le16(arrow), 16 + 8 + 12);

  const uint8_t* comment = object(m, 0, 4);
  EXPECT_EQ(static_cast<int8_t>(comment[22]), -3);
  EXPECT_EQ(static_cast<int8_t>(comment[23]), -3);
  EXPECT_STREQ(reinterpret_cast<const char*>(comment + 24), "notes.txt|Notes");
  const uint8_t* labelled = object(m, 0, 5);
  EXPECT_EQ(labelled[10], 1);
  EXPECT_EQ(labelled[13], 1);
  // Arrow 5 gives no points, so one is made from its ends: (20 + 100) / 2 = 60. The label follows
  // that single point, at 16 + 4 = 20.
  EXPECT_EQ(s16(labelled, 16), 60);  // halfway between the two objects
  EXPECT_STREQ(reinterpret_cast<const char*>(labelled + 20), "why");
  model_free(m);
}

TEST(sketch_notation, pictures_carry_their_blocks_in_both_metafile_forms) {
  std::vector<build_error> errors;
  model_db m = build(
      "view P\n"
      "1 wmf at=50,50 size=20,10 map=8 extent=500,300 hex=0102\n"
      "2 wmf at=50,50 map=8 extent=500,300 form=16 hex=0102\n"
      "3 emf at=1,1 hex=AABBCCDD\n",
      &errors);
  ASSERT_NE(m, 0u) << errors[0].message;
  const sketch_view& v = model_parts_of(m)->sketch_views[0];
  EXPECT_EQ(v.record[125], 1);
  const std::vector<uint8_t>& long_form = v.item_data[1].sized;
  // The picture data starts at byte 20; two bytes of it make 22, filled up to whole four-byte
  // words, 24.
  ASSERT_EQ(long_form.size(), 24u);
  EXPECT_EQ(get_le32(long_form.data()), 24u);
  EXPECT_EQ(get_le32(long_form.data() + 4), 8u);
  EXPECT_EQ(get_le32(long_form.data() + 8), 500u);
  EXPECT_EQ(get_le32(long_form.data() + 12), 300u);
  EXPECT_EQ(long_form[20], 1);
  // The form=16 block stores the extent as 16-bit numbers with the height first, 300 and then 500,
  // while the long form has the width first. Its picture data starts at byte 12.
  const std::vector<uint8_t>& short_form = v.item_data[2].sized;
  EXPECT_EQ(get_le16(short_form.data() + 4), 8);
  EXPECT_EQ(get_le16(short_form.data() + 6), 300);
  EXPECT_EQ(get_le16(short_form.data() + 8), 500);
  EXPECT_EQ(short_form[12], 1);
  // An enhanced metafile has no map or extent fields: four bytes of size and the four data bytes
  // make 8.
  EXPECT_EQ(v.item_data[3].sized.size(), 8u);
  EXPECT_EQ(object(m, 0, 3)[2], 32);
  model_free(m);
}

TEST(sketch_notation, refused_lines_name_their_line) {
  struct refused {
    const char* sketch;
    int line;
  } cases[] = {
      {"1 var a at=1,1\n", 8},                            // before any view
      {"view V\n2 var a at=1,1\n", 9},                    // numbered out of order
      {"view V\n1 var nothing at=1,1\n", 9},              // no such variable
      {"view V\n1 var a\n", 9},                           // not placed
      {"view V\n1 blob at=1,1\n", 9},                     // no such type
      {"view V\n1 var a at=1,1 shape=40\n", 9},           // out of range
      {"view V\n1 comment \"open at=1,1\n", 9},           // unclosed quote
      {"view V\n1 arrow x 2\n", 9},                       // ends by number
      {"view V\n1 var a at=1,1 colour=3\n", 9},           // not a node field
      {"view \"a name that is very much longer than the fifty-one bytes a view name holds\"\n", 8},
  };
  for (const refused& c : cases) {
    std::vector<build_error> errors;
    model_db m = build(c.sketch, &errors);
    EXPECT_EQ(m, 0u) << c.sketch;
    // This has to stop the test, because the next line reads errors[0].
    ASSERT_FALSE(errors.empty()) << c.sketch;
    EXPECT_EQ(errors[0].line, c.line) << c.sketch << errors[0].message;
    // The check that m is 0 does not stop the test, so a model that was built against expectation
    // is still released here.
    if (m) model_free(m);
  }
}
