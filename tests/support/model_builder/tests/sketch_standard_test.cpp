// The standard sketch text of model files: a small stock-and-flow view
// becomes the stored records, a larger section (comments, clouds, pictures
// from files, fonts, labels, several views) reads back as written through a
// binary model file, the marker and version lines may come again before a
// view, and what cannot be mapped is skipped with a warning while the model
// still builds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/chunk_file.h"
#include "engine/foundation/model_file.h"
#include "platform/win32/gdi.h"
#include "platform/win32/metafile.h"
#include "tests/support/model_builder/mdl_sketch.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/metafile_bytes.h"
#include "tests/support/temp_dir.h"

using namespace model_builder;

namespace {

const std::string kEquations = R"(Water = INTEG(inflow, 10) ~ Litre ~|
inflow = inflow rate ~ Litre/Minute ~|
inflow rate = 5 ~ Litre/Minute ~|
"rate, per hour" = inflow rate * 60 ~ Litre/Hour ~|
INITIAL TIME = 0 ~~|
FINAL TIME = 10 ~~|
TIME STEP = 1 ~~|
SAVEPER = 1 ~~|
)";
const std::string kMarker = "\\\\\\---/// Sketch information - do not modify anything except names\n";
const std::string kClose = "///---\\\\\\\n";

// The issue's own small view: a tank filled from a cloud through a valve.
const std::string kSmallView = R"(V300  Do not put anything below this section - it will be ignored
*View 1
$192-192-192,0,Times New Roman|12||0-0-0|0-0-0|0-0-255|-1--1--1|-1--1--1|96,96,100,0
10,1,Water,300,200,40,20,3,3,0,0,0,0,0,0
12,2,48,120,200,10,8,0,3,0,0,-1,0,0,0
1,3,5,1,4,0,0,22,0,0,0,-1--1--1,,1|(250,200)|
1,4,5,2,100,0,0,22,0,0,0,-1--1--1,,1|(160,200)|
11,5,48,200,200,6,8,34,3,0,0,1,0,0,0
10,6,inflow,200,230,30,11,40,3,0,0,-1,0,0,0
10,7,inflow rate,300,290,40,11,8,3,0,0,0,0,0,0
1,8,7,6,0,0,0,0,0,64,0,-1--1--1,,1|(0,0)|
)";

// Builds the equations with `sketch`; the warnings (what the sketch cannot
// map) come with the errors, flagged, and are handed back.
model_db build(const std::string& sketch, std::vector<build_error>* warnings, const std::string& folder = "") {
  // Errors go into a local list first, so that a real error fails the test at once and only
  // warnings reach the caller. They are appended, so a caller that expects an exact count passes
  // an empty list.
  std::vector<build_error> errors;
  build_options options;
  options.source_folder = folder;
  model_db m = build_model_from_text(kEquations + kMarker + sketch + kClose, "tank.mdl", &errors, nullptr, options);
  for (const build_error& e : errors) {
    EXPECT_TRUE(e.warning) << e.line << ": " << e.message;
    if (e.warning) warnings->push_back(e);
  }
  return m;
}

// Looks up an object by its number in the view, which is also its place in the index array. Both
// lookups use at(), so a view or object that was not stored throws instead of reading past the
// end.
const uint8_t* object(model_db m, size_t view, uint32_t n) {
  const sketch_view& v = model_parts_of(m)->sketch_views.at(view);
  return reinterpret_cast<const uint8_t*>(hblock_words(v.items) + v.index_array.at(n));
}
int16_t s16(const uint8_t* p, int at) { return static_cast<int16_t>(get_le16(p + at)); }
// The count includes the unused slot 0, so it is one more than the highest object number, and an
// object n exists in the index when n is less than it.
uint32_t count_of(model_db m, size_t view) { return get_le16(model_parts_of(m)->sketch_views.at(view).record + 64); }

std::string warnings_text(const std::vector<build_error>& warnings) {
  std::string out;
  for (const build_error& w : warnings) out += std::to_string(w.line) + ": " + w.message + "\n";
  return out;
}

// Picture files made with the platform's own metafile writers and a small
// BMP image.
std::string emf_bytes() {
  // The frame is in hundredths of a millimetre, 2540 to the inch, for a picture of 40 by 30 pixels
  // at 96 to the inch. Integer division gives 1058 by 793.
  const RECT frame{0, 0, 40 * 2540 / 96, 30 * 2540 / 96};
  return delvo_test::recorded_emf(frame, delvo_test::solid_fill(RGB(0, 128, 0), 40, 30));
}

std::string wmf_bytes() { return delvo_test::recorded_wmf(delvo_test::solid_fill(RGB(200, 0, 0), 40, 30)); }

// A placeable header (box 0,0 to 400,300 at 1440 units an inch) before the
// metafile.
std::string placeable(const std::string& wmf) {
  uint8_t head[22] = {0xD7, 0xCD, 0xC6, 0x9A};
  put_le16(head + 10, 400);
  put_le16(head + 12, 300);
  put_le16(head + 14, 1440);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten 16-bit words before it, so it has to be worked out
  // after the box and the unit are in place.
  for (int k = 0; k < 10; ++k) sum ^= get_le16(head + 2 * k);
  put_le16(head + 20, sum);
  return std::string(reinterpret_cast<const char*>(head), 22) + wmf;
}

// A 2 x 2 24-bit BMP image.
std::string bmp_bytes() {
  // 54 is the 14-byte file header plus the 40-byte image header. A row of two pixels takes 6 bytes
  // and is padded to 8, so two rows need 16.
  std::vector<uint8_t> b(54 + 16, 0);
  b[0] = 'B';
  b[1] = 'M';
  put_le32(b.data() + 2, static_cast<uint32_t>(b.size()));
  put_le32(b.data() + 10, 54);
  put_le32(b.data() + 14, 40);
  put_le32(b.data() + 18, 2);
  put_le32(b.data() + 22, 2);
  put_le16(b.data() + 26, 1);
  put_le16(b.data() + 28, 24);
  // The fill gives all 16 bytes different values, row padding included, so a shifted or dropped
  // byte shows up when the file is compared after the round trip.
  for (size_t k = 54; k < b.size(); ++k) b[k] = static_cast<uint8_t>(k * 7);
  return std::string(b.begin(), b.end());
}

std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(sketch_standard, the_small_view_becomes_the_stored_records) {
  std::vector<build_error> warnings;
  model_db m = build(kSmallView, &warnings);
  ASSERT_NE(m, 0u);
  EXPECT_TRUE(warnings.empty()) << warnings_text(warnings);
  ASSERT_EQ(model_parts_of(m)->sketch_views.size(), 1u);
  const uint8_t* h = model_parts_of(m)->sketch_views[0].record;
  EXPECT_STREQ(reinterpret_cast<const char*>(h + 72), "View 1");
  // Colours are stored with red in the lowest byte. 192-192-192 reads the same in both orders, so
  // the blue arrow colour below is the one that proves the order.
  EXPECT_EQ(get_le32(h + 8), 0xC0C0C0u);
  EXPECT_EQ(get_le32(h + 12), 0u);
  EXPECT_EQ(get_le32(h + 16), 0xFF0000u);  // 0-0-255: blue
  // The text -1--1--1 means no colour and is stored as all bits set, which no red-green-blue
  // triple can give.
  EXPECT_EQ(get_le32(h + 20), 0xFFFFFFFFu);
  EXPECT_EQ(get_le32(h + 68), 0xC0C0C0u);  // unset: the new view's delay-arrow colour
  EXPECT_EQ(h[24 + 4], 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(h + 24 + 8), "Times New Roman");
  EXPECT_EQ(get_le16(h + 126), 100);
  EXPECT_EQ(count_of(m, 0), 9u);

  const uint8_t* water = object(m, 0, 1);
  EXPECT_EQ(water[2], 10);
  EXPECT_EQ(static_cast<int32_t>(get_le32(water + 4)), find_variable(m, "Water"));
  EXPECT_EQ(s16(water, 8), 300);
  EXPECT_EQ(s16(water, 12), 40);
  EXPECT_EQ(water[16], 3);
  EXPECT_EQ(water[17], 3);
  // A variable's record holds the index of the variable and not its name, so it ends with the
  // 24-byte header.
  EXPECT_EQ(get_le16(water), 24);
  const uint8_t* cloud = object(m, 0, 2);
  EXPECT_EQ(cloud[2], 12);
  EXPECT_EQ(get_le32(cloud + 4), static_cast<uint32_t>(SKETCH_CLOUD_BITMAP));
  // The sketch writes -1 in this field. It is kept in one byte, which reads back unsigned as 255.
  EXPECT_EQ(cloud[20], 255);
  // Unlike the variable above, this record stores a text, and an empty one still takes its closing
  // zero: 24 + 1 = 25.
  EXPECT_EQ(get_le16(cloud), 25);  // an empty text
  const uint8_t* pipe = object(m, 0, 3);
  EXPECT_EQ(pipe[2], 1);
  // The pipe runs from object 5, the valve, to object 1, the tank. The arrow record keeps object
  // numbers, so renumbering objects would break the joins.
  EXPECT_EQ(get_le16(pipe + 4), 5);
  EXPECT_EQ(get_le16(pipe + 6), 1);
  EXPECT_EQ(pipe[8], 4);
  EXPECT_EQ(pipe[11], 22);
  EXPECT_EQ(pipe[13], 1);
  EXPECT_EQ(s16(pipe, 16), 250);
  EXPECT_EQ(object(m, 0, 4)[8], 100);  // a pipe without a head
  const uint8_t* valve = object(m, 0, 5);
  EXPECT_EQ(valve[2], 11);
  EXPECT_EQ(valve[16], 34);
  EXPECT_EQ(valve[20], 1);
  const uint8_t* inflow = object(m, 0, 6);
  // The flow's name is a variable object of its own, separate from the valve object 5 it is drawn
  // beside.
  EXPECT_EQ(static_cast<int32_t>(get_le32(inflow + 4)), find_variable(m, "inflow"));
  EXPECT_EQ(inflow[16], 40);
  const uint8_t* link = object(m, 0, 8);
  EXPECT_EQ(link[14], 64);
  EXPECT_EQ(get_le16(link + 4), 7);

  // Writing the stored view back has to give the very text it was read from, version line included
  // but without the marker and closing lines. No naming function is needed, since the view holds
  // no pictures.
  EXPECT_EQ(standard_sketch_text(m, nullptr), kSmallView);
  model_free(m);
}

TEST(sketch_standard, a_larger_section_reads_back_as_written_through_the_model_file) {
  // The four picture files must exist before the build, which looks for them in the folder passed
  // as source_folder.
  delvo_test::temp_dir dir;
  dir.write("photo.bmp", bmp_bytes());
  dir.write("plan.wmf", placeable(wmf_bytes()));
  dir.write("plain.wmf", wmf_bytes());
  dir.write("chart.emf", emf_bytes());
  // Comments in the name field (one quoted for its comma, one a number) and
  // on the next line, own fonts and colours, a variable with its own text,
  // an input object, links, levels, labels, pictures and a master view.
  const std::string section = R"(V300  Do not put anything below this section - it will be ignored
*Tank and flows
$255-255-255,0,Arial|10|B|0-0-128|0-0-0|0-0-255|224-224-255|128-128-128|96,96,5,0
10,1,Water,300,200,40,20,3,3,0,1,0,0,0,0,0-128-0,255-255-224,Courier|9|I|0-128-0
12,2,48,120,200,10,8,0,65,0,0,-1,0,0,0
11,3,48,200,200,6,8,34,3,0,0,1,0,0,0
10,4,inflow,200,230,30,11,40,3,0,0,-1,0,0,0
1,5,3,1,4,0,0,22,0,0,0,-1--1--1,,1|(250,200)|
1,6,3,2,100,0,0,22,0,0,0,-1--1--1,,1|(160,200)|
10,8,inflow rate,300,290,40,11,8,3,0,0,0,0,0,0
1,9,8,4,1,0,43,0,1,64,0,0-0-255,|8|U|,1|(260,250)|
10,10,"rate, per hour",420,290,50,11,8,2,37,0,2,0,0,0
1,11,8,10,3,17,1,12,0,1,0,-1--1--1,,2|(350,310)|(380,310)|
sixty to the hour
12,12,Notes on the tank,500,80,60,20,8,0,0,1,0,0,0,0,-1--1--1,255-192-192,|||
12,13,"A comma, kept",500,140,60,10,7,0,0,0,-1,0,-3,-3
12,14,0,500,180,60,10,7,7,0,0,4,2,1,0
Lines of text
12,15,"42",500,210,30,10,7,0,0,0,0,0,0,0
12,16,0,120,330,60,18,0,76,0,0,0,0,0,0
0,0,20,1
10,17,Water,80,60,30,12,8,6,3,0,0,0,0,0
the tank, again
30,18,photo.bmp,600,320,20,20,0,0,0,0,0,0,0,0
31,19,plan.wmf,600,380,40,30,0,0,0,0,0,0,0,0
31,20,plain.wmf,600,440,20,15,0,0,0,0,0,0,0,0
31,21,chart.emf,600,500,20,15,0,0,0,0,0,0,0,0
1,22,17,1,0,0,45,2,0,0,0,-1--1--1,,1|(0,0)|
*Second
$-1--1--1,0,|0||0-0-0|0-0-0|0-0-255|-1--1--1|-1--1--1|96,96,100,2
10,1,inflow rate,100,100,40,20,3,3,0,0,0,0,0,0
10,2,Water,300,100,40,20,3,2,0,0,0,0,0,0
1,3,2,1,1,0,0,0,1,0,0,-1--1--1,Arial|12||255-0-0,1|(200,60)|
*
*Legend
$-1--1--1,0,Arial|8||128-128-128|0-0-0|0-0-255|-1--1--1|-1--1--1|96,96,100,1
12,1,Tank model,60,20,50,10,7,0,0,0,-1,0,1,0
)";
  std::vector<build_error> warnings;
  model_db built = build(section, &warnings, dir.path());
  ASSERT_NE(built, 0u);
  EXPECT_TRUE(warnings.empty()) << warnings_text(warnings);
  std::string error;
  // The model is written and loaded again before any comparison, so the text below comes from the
  // binary file and not from the records the sketch reader made.
  ASSERT_TRUE(write_model_file(built, dir.file("tank.qmf"), "", &error)) << error;
  model_db loaded = load_binary_model(dir.file("tank.qmf").c_str(), LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);

  std::vector<std::string> files;
  // The text writer calls this for the pictures it meets, and puts the returned name in the
  // record. View numbers count from 1 here, while sketch_views is indexed from 0.
  sketch_picture_namer name = [&](int view, int object, int type, const std::vector<uint8_t>& block) {
    const char* names[] = {"photo.bmp", "plan.wmf", "plain.wmf", "chart.emf"};
    EXPECT_EQ(view, 1);
    EXPECT_TRUE(object >= 18 && object <= 21) << object;
    // The mask keeps the index within the four names even when the object number is wrong, because
    // the check above reports it without stopping.
    std::string file = names[(object - 18) & 3];
    // The stored block is turned back into a file and must match the original byte for byte, so
    // plan.wmf has to come back with its placeable header and plain.wmf without one.
    EXPECT_EQ(bytes_of(sketch_picture_file_bytes(type, block)), dir.read(file)) << file;
    files.push_back(file);
    return file;
  };
  EXPECT_EQ(standard_sketch_text(loaded, name), section);
  // Checked after the text is written, since writing it is what runs the naming function. A
  // picture that was passed over or named twice would change the count.
  EXPECT_EQ(files.size(), 4u);
  // A plain metafile fills the object's box; a placeable one keeps its own.
  const sketch_view& v = model_parts_of(loaded)->sketch_views[0];
  // Byte 8 of the block is the width of the extent. The placeable file keeps the 400 of its
  // header, while the plain one gets twice the object's half width: 2 * 20 = 40.
  EXPECT_EQ(get_le32(v.item_data[19].sized.data() + 8), 400u);
  EXPECT_EQ(get_le32(v.item_data[20].sized.data() + 8), 40u);
  EXPECT_EQ(object(loaded, 0, 21)[2], 32);  // an enhanced metafile
  // Number 7 still has an entry in the index, with type 0, so object 8 keeps its number and the
  // arrows that name it stay correct.
  EXPECT_EQ(object(loaded, 0, 7)[2], 0);    // the number the file skips
  EXPECT_EQ(get_le32(model_parts_of(loaded)->sketch_views[2].record), 0u);  // an unused slot
  model_free(loaded);
  model_free(built);
}

TEST(sketch_standard, markers_before_each_view_and_crlf_lines_make_one_section) {
  // The second view takes everything from the settings line on from the first, so the two differ
  // in their names alone. It comes after a repeated marker and another version number, neither of
  // which may end the section.
  std::string repeated = kSmallView + kMarker + "V364  Do not put anything below this section - it will be ignored\n" +
                         "*View 2\n" + kSmallView.substr(kSmallView.find("$"));
  std::string crlf;
  for (char c : repeated) {
    // A carriage return goes in before every line feed, so the equations keep plain line ends
    // while the sketch has the Windows form.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::vector<build_error> warnings;
  model_db m = build(crlf, &warnings);
  ASSERT_NE(m, 0u);
  EXPECT_TRUE(warnings.empty()) << warnings_text(warnings);
  ASSERT_EQ(model_parts_of(m)->sketch_views.size(), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(model_parts_of(m)->sketch_views[1].record + 72), "View 2");
  EXPECT_EQ(count_of(m, 1), 9u);
  // The last record is compared over its whole length, which its first two bytes give. It holds
  // its ends as object numbers, so it matches only if the second view starts counting from 1
  // again.
  EXPECT_EQ(std::memcmp(object(m, 1, 8), object(m, 0, 8), get_le16(object(m, 0, 8))), 0);
  model_free(m);
}

TEST(sketch_standard, what_cannot_be_mapped_is_skipped_with_a_warning) {
  const std::string head = "V300\n*V\n$192-192-192,0,Arial|10||0-0-0|0-0-0|0-0-255|-1--1--1|-1--1--1|96,96,100,0\n"
                           "10,1,Water,300,200,40,20,3,3,0,0,0,0,0,0\n";
  // Type 0 for object 2 means the whole record was dropped. Type 1, 10 or 12 means the object was
  // kept and just the part that could not be read was passed over. Where object 1 is named, it
  // must still be the variable it was. Object 0 leaves this check out, for cases about view
  // settings.
  struct mapped {
    const char* lines;  // after object 1, from line 14 of the model
    int line;           // of the warning
    const char* says;
    uint32_t object;    // this object ...
    uint8_t type;       // ... has this type afterwards
  } cases[] = {
      {"10,2,nothing,1,1,1,1,3,3,0,0,0,0,0,0\n", 14, "no variable \"nothing\"", 2, 0},
      {"13,2,x,1,1,1,1,0,0,0,0,0,0,0,0\n", 14, "record kind 13", 2, 0},
      {"1,2,1,9,0,0,0,0,0,0,0,-1--1--1,,1|(0,0)|\n", 14, "does not join", 2, 0},
      {"1,2,1,1,0,0,0,0,0,0,0,-1--1--1,,2|(0,0)|\n", 14, "announces 2 points", 2, 1},
      {"10,2,Water,1,1,1,1,3,many,0,0,0,0,0,0\n", 14, "bits \"many\"", 2, 10},
      {"10,2,Water,1,1,1,1,3,3,99,0,0,0,0,0\n", 14, "hidden level \"99\"", 2, 10},
      {"10,2,Water,1,1,1,1,3,3,0,0,0,0,0,0,7\n", 14, "field \"7\"", 2, 10},
      {"10,2,Water,1,1,1,1,3,3,0,1,0,0,0,0,red,-1--1--1,|10||\n", 14, "colour \"red\"", 2, 10},
      {"10,2,Water,1,1,1,1,3,3,0,1,0,0,0,0,-1--1--1,-1--1--1,Arial|big||\n", 14, "size \"big\"", 2, 10},
      {"1,1,1,1,0,0,0,0,0,0,0,-1--1--1,,1|(0,0)|\n", 14, "does not follow", 1, 10},
      {"hello there\n", 14, "not a sketch line", 1, 10},
      {"30,2,missing.bmp,1,1,1,1,0,0,0,0,0,0,0,0\n", 14, "missing.bmp", 2, 0},
      {"12,2,0,1,1,1,1,0,4,0,0,0,0,0,0\n", 14, "text this record announces", 2, 12},
      {"*W\n$1-2,0,|||0-0-0\n", 15, "background colour", 0, 0},
      {"*W\n$1-2-3,0,|10||0-0-0|0-0-0|0-0-0|-1--1--1|-1--1--1|120,120,100,0\n", 15, "120 by 120", 0, 0},
  };
  for (const mapped& c : cases) {
    std::vector<build_error> warnings;
    // Each case builds its own model, so the messages of one case cannot hide a missing one in the
    // next.
    model_db m = build(head + c.lines, &warnings);
    ASSERT_NE(m, 0u) << c.lines;
    ASSERT_FALSE(warnings.empty()) << c.lines;
    // Only the first warning is compared; a line may give rise to more.
    EXPECT_EQ(warnings[0].line, c.line) << c.lines;
    EXPECT_NE(warnings[0].message.find(c.says), std::string::npos) << c.lines << warnings[0].message;
    if (c.object) {
      // This holds for dropped records too: their number stays in the index, so with object 2
      // refused the count is still 3. It must stop the test, because the lookup below would throw.
      ASSERT_GT(count_of(m, 0), c.object) << c.lines;
      EXPECT_EQ(object(m, 0, c.object)[2], c.type) << c.lines;
    }
    EXPECT_EQ(object(m, 0, 1)[2], 10) << c.lines;  // the rest of the view is kept
    model_free(m);
  }

  // A record before any view; a builder without an error list (writing a
  // model file straight from a text) says its warnings on standard error.
  std::vector<build_error> warnings;
  model_db m = build("V300\n10,1,Water,1,1,1,1,3,3,0,0,0,0,0,0\n", &warnings);
  ASSERT_NE(m, 0u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, 11);
  EXPECT_TRUE(model_parts_of(m)->sketch_views.empty());
  model_free(m);
  delvo_test::temp_dir dir;
  std::string error;
  // Capturing has to start before the write and end before the checks, so that the text holds the
  // messages of the write and none of the test's own.
  testing::internal::CaptureStderr();
  const bool written = write_model_from_text(kEquations + kMarker + "V300\n10,1,Water,1,1,1,1,3,3,0,0,0,0,0,0\n" + kClose,
                                             "tank.mdl", dir.file("tank.qmf"), "", &error);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(written) << error;
  // The message has the form file, line, kind and text, with the file name taken from the name
  // argument and not from a path on disk.
  EXPECT_NE(said.find("tank.mdl:11: warning: sketch: a record before the first view"), std::string::npos) << said;
}

TEST(sketch_standard, the_samples_build_without_warnings_and_survive_the_model_file) {
  for (const char* sample : {"sketch_views.mdl", "population.mdl", "data_import.mdl"}) {
    // Binary mode keeps the line ends as they are in the file, which matters because the written
    // section is compared with this text exactly.
    std::ifstream in(std::string(DELVO_SAMPLES_DIR) + "/" + sample, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<build_error> errors;
    build_options options;
    options.source_folder = DELVO_SAMPLES_DIR;
    model_db m = build_model_from_text(text.str(), sample, &errors, nullptr, options);
    ASSERT_NE(m, 0u) << sample << ": " << errors[0].line << " " << errors[0].message;
    // Warnings are in the same list, so an empty list means that no line of the sample's sketch
    // was skipped.
    EXPECT_TRUE(errors.empty()) << sample << "\n" << warnings_text(errors);
    delvo_test::temp_dir dir;
    std::string error;
    ASSERT_TRUE(write_model_file(m, dir.file("sample.qmf"), "", &error)) << error;
    model_db loaded = load_binary_model(dir.file("sample.qmf").c_str(), LOAD_WHOLE);
    ASSERT_NE(loaded, 0u);
    const auto& a = model_parts_of(m)->sketch_views;
    const auto& b = model_parts_of(loaded)->sketch_views;
    // The sizes must agree before the loops, which index both lists with the same number.
    ASSERT_EQ(a.size(), b.size());
    for (size_t v = 0; v < a.size(); ++v) {
      // All 128 bytes of the view's record are compared, including those that none of the other
      // tests look at.
      EXPECT_EQ(std::memcmp(a[v].record, b[v].record, 128), 0) << sample << " view " << v;
      ASSERT_EQ(a[v].item_data.size(), b[v].item_data.size());
      for (size_t k = 0; k < a[v].item_data.size(); ++k) EXPECT_EQ(a[v].item_data[k].sized, b[v].item_data[k].sized);
    }
    // The section as the sample writes it, up to its closing line.
    std::string body = text.str().substr(text.str().find('\n', text.str().find(kMarker.substr(0, 9))) + 1);
    // The marker was found by its first nine characters, so its wording may differ, and the text
    // was cut after that line. This removes the closing line and what follows it, as the writer
    // puts out neither.
    body = body.substr(0, body.find(kClose));
    // The naming function gives one name whatever the picture, so the comparison holds only while
    // the samples refer to their pictures by that name.
    EXPECT_EQ(standard_sketch_text(loaded, [](int, int, int, const std::vector<uint8_t>&) {
                return std::string("sketch_views_picture.bmp");
              }),
              body);
    model_free(loaded);
    model_free(m);
  }
}
