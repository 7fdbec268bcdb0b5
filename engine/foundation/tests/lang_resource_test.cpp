// Resources of the language file: records by index, dialog templates,
// bitmap parts, and the engine's cursor numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/tests/lang_test_support.h"

namespace {

using lang_test::get_u32;
using lang_test::put_u32;

// Checks how dialogs, bitmaps and cursors come back out of a compiled language file. The fixture
// compiles this catalogue for each test, a test may then patch the compiled bytes, and load() has
// to come last. A loaded record is a 12-byte head followed by its payload; lang_dialog_template
// turns a dialog record into a UTF-16 template, while bitmap_info_parts fills in pointers into a
// payload that the caller keeps alive. The first text is split after \x9C because the hex escape
// would otherwise swallow the letters b and e.
const char* const CATALOGUE =
    "40 - \xC3\x9C" "ber\n"  // "Über"
    "41 - OK\n"
    "dialog 2 at 3 4 size 120 60 caption 40 style WS_POPUP|WS_CAPTION\n"
    "item Button id 1 at 5 6 size 40 14 text 41 style WS_CHILD|WS_VISIBLE|BS_DEFPUSHBUTTON\n"
    "item 0 id -1 at 1 2 size 3 4 style WS_CHILD\n"
    "end\n"
    "dialog 3 at 0 0 size 10 10 caption 41 style WS_POPUP\nend\n"
    "bitmap 5 bits 1\ncolour . FFFFFF\ncolour # 000000\n|#..|\n|.#.|\nend\n"
    "bitmap 6 bits 4\ncolour 0 000000\ncolour 1 FF0000\ncolour 2 00FF00\n|012|\n|210|\nend\n"
    "bitmap 7 bits 32\ncolour r FF0000\n|rr|\nend\n"
    "cursor 9 hotspot 1 0\n|.#|\n|o~|\nend\n";

class lang_resources : public lang_test::lang_file_fixture {
 protected:
  // The file is compiled but not loaded here, which leaves room for patch() to change it first.
  void SetUp() override {
    lang_file_fixture::SetUp();
    path = build("a.qrf", CATALOGUE);
  }
  // A failed ASSERT leaves only this helper, not the calling test, so the test's later checks
  // still run and fail as well.
  void load() { ASSERT_EQ(lang_file_load(0, path.c_str()), 1); }
  // Damages the compiled file before it is loaded; resources are read from
  // the file on demand, so their bytes are not checked at load time.
  void patch(void (*apply)(std::string& file, size_t record)) {
    std::string bytes = dir.read("a.qrf");
    // The message count is at byte 20, and the resource offsets follow the 60-byte header and the
    // message offsets. The highest message is 41, so the count is 42 and the entry of dialog 2 is
    // at 60 + 168 + 8 = 236.
    size_t record = get_u32(bytes, 60 + 4 * get_u32(bytes, 20) + 4 * 2);  // dialog 2
    apply(bytes, record);
    dir.write("a.qrf", bytes);
  }
  // Returns a copy of the payload without its head, and an empty vector when the resource can't be
  // loaded. The record belongs to the caller of lang_resource_load, so it is freed once the bytes
  // are copied.
  std::vector<uint8_t> payload_of(int index, uint32_t kind) {
    auto* record = static_cast<uint8_t*>(lang_resource_load(index, kind));
    if (!record) return {};
    lang_resource_head head;
    std::memcpy(&head, record, sizeof head);
    std::vector<uint8_t> payload(record + sizeof head, record + sizeof head + head.length);
    mem_free(record);
    return payload;
  }
  std::string path;
};

TEST_F(lang_resources, a_record_holds_head_and_payload) {
  load();
  auto* record = static_cast<uint8_t*>(lang_resource_load(5, LANG_RES_BITMAP));
  ASSERT_NE(record, nullptr);
  lang_resource_head head;
  std::memcpy(&head, record, sizeof head);
  EXPECT_EQ(head.kind, LANG_RES_BITMAP);
  EXPECT_EQ(head.check, LANG_CHECK);
  // The 56 bytes are a 40-byte header, two colours of 4 bytes and two rows, each padded to 4
  // bytes.
  EXPECT_EQ(head.length, 40u + 8u + 2 * 4u);
  EXPECT_EQ(record[sizeof head], 40);  // the payload starts with its header size
  mem_free(record);
}

// The highest resource number is 9, so index 10 is the first one past the table, while 0 and 4 are
// inside it but have no record.
TEST_F(lang_resources, every_missing_or_mismatched_resource_gives_none) {
  EXPECT_EQ(lang_resource_load(2, LANG_RES_DIALOG), nullptr);  // no file loaded
  load();
  EXPECT_EQ(lang_resource_load(0, LANG_RES_DIALOG), nullptr);  // offset 0
  EXPECT_EQ(lang_resource_load(4, LANG_RES_BITMAP), nullptr);  // offset 0
  EXPECT_EQ(lang_resource_load(-1, LANG_RES_DIALOG), nullptr);
  EXPECT_EQ(lang_resource_load(10, LANG_RES_CURSOR), nullptr);  // r = 10
  EXPECT_EQ(lang_resource_load(2, LANG_RES_BITMAP), nullptr);  // wrong kind
  EXPECT_TRUE(lang_dialog_template(nullptr, 4).empty());
}

// One way to break the record of dialog 2. The name becomes part of the test name, so it may hold
// only letters, digits and underscores.
struct record_damage {
  const char* name;
  void (*apply)(std::string& file, size_t record);
};

// GoogleTest finds this through the namespace of the type and prints the name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const record_damage& d, std::ostream* os) { *os << d.name; }

// In the record, the length is at byte 4 and the check value at byte 8. The length 0xFFFFFFF0 is
// chosen near the top of 32 bits: at + 12 + 0xFFFFFFF0 wraps to at - 4, so a plain 32-bit sum
// would look as if it were inside the file.
const record_damage RECORD_DAMAGES[] = {
    {"wrong_check_value", [](std::string& f, size_t at) { put_u32(f, at + 8, 0x12345678u); }},
    {"payload_length_beyond_the_file", [](std::string& f, size_t at) { put_u32(f, at + 4, 0xFFFFFFF0u); }},
    {"file_cut_inside_the_payload", [](std::string& f, size_t at) { f.resize(at + 12 + 10); }},
    {"file_cut_inside_the_head", [](std::string& f, size_t at) { f.resize(at + 6); }},
    {"offset_beyond_the_file",
     [](std::string& f, size_t) { put_u32(f, 60 + 4 * get_u32(f, 20) + 4 * 2, 0x7FFFFFF0u); }},
};

class damaged_record : public lang_resources, public testing::WithParamInterface<record_damage> {};

// load() still expects success here, because damage to a record shows up only when that record is
// read.
TEST_P(damaged_record, gives_none) {
  patch(GetParam().apply);
  load();
  EXPECT_EQ(lang_resource_load(2, LANG_RES_DIALOG), nullptr);
  EXPECT_TRUE(lang_dialog_template(nullptr, 2).empty());
}

INSTANTIATE_TEST_SUITE_P(records, damaged_record, testing::ValuesIn(RECORD_DAMAGES),
                         [](const testing::TestParamInfo<record_damage>& info) { return info.param.name; });

// ---- dialog templates ----

uint16_t u16(const std::vector<uint8_t>& t, size_t at) { return static_cast<uint16_t>(t.at(at) | t.at(at + 1) << 8); }
// Both readers use at(), so a template that is too short throws and fails the test instead of
// reading past its end.
uint32_t u32(const std::vector<uint8_t>& t, size_t at) { return u16(t, at) | static_cast<uint32_t>(u16(t, at + 2)) << 16; }
// Reads 16-bit units up to the first zero unit, which is not included in the result.
std::u16string wide(const std::vector<uint8_t>& t, size_t at) {
  std::u16string s;
  while (u16(t, at)) {
    s += static_cast<char16_t>(u16(t, at));
    at += 2;
  }
  return s;
}

TEST_F(lang_resources, a_dialog_template_in_utf16_with_aligned_items) {
  load();
  std::vector<uint8_t> t = lang_dialog_template(nullptr, 2);
  ASSERT_FALSE(t.empty());
  // WS_POPUP is 0x80000000 and WS_CAPTION is 0x00C00000.
  EXPECT_EQ(u32(t, 0), 0x80C00000u);  // style
  EXPECT_EQ(u32(t, 4), 0u);           // extended style
  EXPECT_EQ(u16(t, 8), 2);            // items
  EXPECT_EQ(u16(t, 10), 3);
  EXPECT_EQ(u16(t, 12), 4);
  EXPECT_EQ(u16(t, 14), 120);
  EXPECT_EQ(u16(t, 16), 60);
  EXPECT_EQ(u16(t, 18), 0);  // menu
  EXPECT_EQ(u16(t, 20), 0);  // class
  EXPECT_EQ(wide(t, 22), u"\u00DCber");
  size_t item = 32;  // 22 + 10 bytes of caption, already on a 4-byte boundary
  // WS_CHILD 0x40000000, WS_VISIBLE 0x10000000 and BS_DEFPUSHBUTTON 1 combined.
  EXPECT_EQ(u32(t, item), 0x50000001u);
  EXPECT_EQ(u32(t, item + 4), 0u);
  EXPECT_EQ(u16(t, item + 8), 5);
  EXPECT_EQ(u16(t, item + 10), 6);
  EXPECT_EQ(u16(t, item + 12), 40);
  EXPECT_EQ(u16(t, item + 14), 14);
  EXPECT_EQ(u16(t, item + 16), 1);
  // The class name follows 18 fixed bytes. "Button" with its zero takes 14 bytes, so the text
  // starts at 32; "OK" takes 6 more, which puts the creation data count at 38.
  EXPECT_EQ(wide(t, item + 18), u"Button");
  EXPECT_EQ(wide(t, item + 32), u"OK");
  EXPECT_EQ(u16(t, item + 38), 0);  // no creation data
  size_t second = item + 40;        // 18 + 14 + 6 + 2 bytes, on a 4-byte boundary
  // The id -1 is kept in 16 bits.
  EXPECT_EQ(u16(t, second + 16), 0xFFFF);
  EXPECT_EQ(u16(t, second + 18), 0);  // no class name
  EXPECT_EQ(u16(t, second + 20), 0);  // empty text
  EXPECT_EQ(u16(t, second + 22), 0);
  EXPECT_EQ(t.size(), second + 24);
}

TEST_F(lang_resources, a_dialog_without_items_is_header_and_caption_only) {
  load();
  std::vector<uint8_t> t = lang_dialog_template(nullptr, 3);
  EXPECT_EQ(u16(t, 8), 0);
  EXPECT_EQ(wide(t, 22), u"OK");
  // 22 bytes of fixed fields plus "OK" and its zero make 28.
  EXPECT_EQ(t.size(), 22u + 2 * 3u);
}

TEST_F(lang_resources, a_given_record_is_used_and_freed) {
  load();
  void* record = lang_resource_load(3, LANG_RES_DIALOG);
  ASSERT_NE(record, nullptr);
  // The number 999 doesn't exist in the catalogue, which shows that a given record wins over the
  // index. The call takes ownership, so the test must not free the record itself.
  EXPECT_EQ(wide(lang_dialog_template(record, 999), 22), u"OK");
  // A record of another kind is refused, and freed as well.
  EXPECT_TRUE(lang_dialog_template(lang_resource_load(5, LANG_RES_BITMAP), 0).empty());
}

TEST_F(lang_resources, item_count_beyond_the_record_is_refused) {
  // Byte 14 of the payload is the low byte of the item count. It goes from 2 to 3 while the record
  // still holds two items.
  patch([](std::string& f, size_t at) { f[at + 12 + 14] = 3; });
  load();
  EXPECT_TRUE(lang_dialog_template(nullptr, 2).empty());
}

TEST_F(lang_resources, unknown_class_code_is_refused) {
  // The items start at byte 16 of the payload, and the class code is 18 bytes into the first one.
  patch([](std::string& f, size_t at) { f[at + 12 + 16 + 18] = 19; });
  load();
  EXPECT_TRUE(lang_dialog_template(nullptr, 2).empty());
}

// ---- bitmaps ----

TEST_F(lang_resources, bitmap_parts_of_each_depth) {
  load();
  std::vector<uint8_t> mono = payload_of(5, LANG_RES_BITMAP);
  bitmap_parts p{};
  ASSERT_TRUE(bitmap_info_parts(mono.data(), mono.size(), &p));
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.planes, 1);
  EXPECT_EQ(p.bit_count, 1);
  EXPECT_EQ(p.colour_count, 2u);
  // The pointers in p lead into mono, so the vector has to outlive their use.
  EXPECT_EQ(p.colours, mono.data() + 40);
  EXPECT_EQ(p.colours[0], 0xFF);
  EXPECT_EQ(p.pixels, mono.data() + 48);
  EXPECT_EQ(p.row_bytes, 4u);
  EXPECT_EQ(p.pixels[0], 0x40);  // bottom row ".#." first
  // The rows are stored from the bottom up, 4 bytes apart, with the leftmost pixel in the highest
  // bit. "#.." is 100 in binary, which gives 0x80 in the second stored row.
  EXPECT_EQ(p.pixels[4], 0x80);

  std::vector<uint8_t> sixteen = payload_of(6, LANG_RES_BITMAP);
  ASSERT_TRUE(bitmap_info_parts(sixteen.data(), sixteen.size(), &p));
  // Four bits would allow sixteen colours, but three are stored, so the pixels start at 40 + 3 * 4
  // = 52. The bottom row "210" then begins with the nibbles 2 and 1.
  EXPECT_EQ(p.colour_count, 3u);  // colours used
  EXPECT_EQ(p.pixels, sixteen.data() + 40 + 12);
  EXPECT_EQ(p.pixels[0], 0x21);

  std::vector<uint8_t> fields = payload_of(7, LANG_RES_BITMAP);
  ASSERT_TRUE(bitmap_info_parts(fields.data(), fields.size(), &p));
  // Compression 3 is BI_BITFIELDS: three masks of 4 bytes take the place of a colour table, which
  // moves the pixels to byte 52.
  EXPECT_EQ(p.compression, 3u);
  EXPECT_EQ(p.colour_count, 0u);
  EXPECT_EQ(p.masks[0], 0x00FF0000u);
  EXPECT_EQ(p.masks[1], 0x0000FF00u);
  EXPECT_EQ(p.masks[2], 0x000000FFu);
  EXPECT_EQ(p.pixels, fields.data() + 52);
}

// One change to the header of bitmap 6, with the cut applied after the value is written.
struct header_damage {
  const char* name;
  size_t at;        // byte of the header to set, or SIZE_MAX for none
  uint32_t value;   // 32-bit value written there (16-bit fields take the low half)
  int cut;          // bytes removed from the end
};

void PrintTo(const header_damage& d, std::ostream* os) { *os << d.name; }

class bad_bitmap : public lang_resources, public testing::WithParamInterface<header_damage> {};

TEST_P(bad_bitmap, is_refused) {
  load();
  std::vector<uint8_t> b = payload_of(6, LANG_RES_BITMAP);
  const header_damage& d = GetParam();
  // The fields at 12 and 14 are 16 bits wide. Writing four bytes at 12 would also overwrite the
  // bit count at 14, and the case could then be refused for the wrong reason.
  if (d.at != SIZE_MAX)
    for (int i = 0; i < (d.at == 12 || d.at == 14 ? 2 : 4); ++i) b[d.at + i] = static_cast<uint8_t>(d.value >> (8 * i));
  b.resize(b.size() - d.cut);
  bitmap_parts p{};
  EXPECT_FALSE(bitmap_info_parts(b.data(), b.size(), &p));
}

// The intact payload is 40 + 12 + 8 = 60 bytes. Removing 60 - 39 leaves one byte less than the
// header needs, and a colour count of 0 stands for sixteen, whose 64 bytes of colours don't fit.
INSTANTIATE_TEST_SUITE_P(
    headers, bad_bitmap,
    testing::Values(header_damage{"pixels_cut_short", SIZE_MAX, 0, 1},
                    header_damage{"header_cut_short", SIZE_MAX, 0, 60 - 39},
                    header_damage{"no_colours_used_means_sixteen", 32, 0, 0},
                    header_damage{"more_colours_than_the_bits_allow", 32, 17, 0},
                    header_damage{"header_size_beyond_the_data", 0, 4000, 0},
                    header_damage{"width_zero", 4, 0, 0},
                    header_damage{"height_lying", 8, 0x10000000, 0},
                    header_damage{"two_planes", 12, 2, 0},
                    header_damage{"three_bits", 14, 3, 0},
                    header_damage{"run_length_compression", 16, 2, 0}),
    [](const testing::TestParamInfo<header_damage>& info) { return info.param.name; });

TEST_F(lang_resources, the_cursor_image_parses_as_a_bitmap) {
  load();
  std::vector<uint8_t> c = payload_of(9, LANG_RES_CURSOR);
  // The directory takes 6 bytes and its one entry 16; the image offset read below is the last
  // field of that entry.
  ASSERT_GE(c.size(), 22u);
  EXPECT_EQ(u16(c, 0), 0);
  EXPECT_EQ(u16(c, 2), 2);  // a cursor directory
  EXPECT_EQ(u16(c, 4), 1);
  EXPECT_EQ(u16(c, 10), 1);  // hot spot x
  uint32_t image = u32(c, 18);
  bitmap_parts p{};
  ASSERT_TRUE(bitmap_info_parts(c.data() + image, c.size() - image, &p));
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 4);  // XOR and AND planes
  EXPECT_EQ(p.colour_count, 2u);
  // Four rows of two 1-bit pixels, each padded to 4 bytes.
  EXPECT_EQ(p.pixel_bytes, 16u);
}

TEST(engine_cursor_numbers, map_to_the_library_resource_ids) {
  // The samples from 101 to 148 are all shifted by 4903, as in 120 to 5023. Their outer neighbours
  // 100 and 149 give 0, as does 32513 between two known numbers.
  const std::pair<int, int> cases[] = {{101, 5004}, {148, 5051}, {120, 5023}, {1149, 5052}, {280, 5053},
                                       {32512, 5002}, {32514, 5003}, {100, 0}, {149, 0}, {32513, 0},
                                       {0, 0}, {-1, 0}};
  for (auto [number, id] : cases) EXPECT_EQ(engine_cursor_resource_id(number), id) << number;
}

}  // namespace
