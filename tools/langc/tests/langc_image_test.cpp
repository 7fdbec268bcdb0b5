// The binary layout of the language file and of its resource payloads.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/temp_dir.h"
#include "tools/langc/catalogue.h"
#include "tools/langc/tests/print_line.h"

namespace {

// Compiles small catalogues in memory and compares the resulting bytes with hand-computed values,
// from the file header down to single pixels. The helpers read little-endian numbers with
// bounds-checked access, so an image that is too short throws instead of yielding stray memory.
// Resource tests go through payload, which follows the offset tables to a record, checks its head
// and returns the bytes behind it; offsets in those tests count from there. Refused catalogues are
// compared by their first error, and the last test writes real files in a temporary directory.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned first: shifted as an int, 0xBF << 24 would not fit.
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
// Reads up to the zero byte that ends each text in the file.
std::string text_at(const std::vector<uint8_t>& b, size_t at) { return reinterpret_cast<const char*>(&b.at(at)); }

langc::build_result compile_ok(const std::string& text, langc::build_options options = {}) {
  langc::build_result r = langc::compile_sources({{"t.txt", text}}, options);
  // A failed build is still returned, with an empty image, so later reads through at() throw.
  EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  return r;
}

std::string first_error(const std::string& text) {
  langc::build_result r = langc::compile_sources({{"t.txt", text}}, {});
  // A build without errors gives an empty string, in which no expected error text is found.
  return r.errors.empty() ? std::string() : r.errors[0];
}

// Payload of resource `index` (after its 12-byte head).
std::vector<uint8_t> payload(const std::vector<uint8_t>& image, uint32_t index, uint32_t kind) {
  // Byte 20 is the message count m. The resource offsets follow the 60-byte header and m message
  // offsets, so with m = 6 the entry of index 3 is at 60 + 24 + 12 = 96.
  uint32_t m = u32(image, 20);
  uint32_t at = u32(image, 60 + 4 * m + 4 * index);
  EXPECT_EQ(u32(image, at), kind);
  EXPECT_EQ(u32(image, at + 8), 0xBF4C37A1u);
  uint32_t length = u32(image, at + 4);
  return {image.begin() + at + 12, image.begin() + at + 12 + length};
}

TEST(image_layout, header_offsets_tables_texts_and_records) {
  langc::build_options options;
  options.version = {6, 0, 2, 1};
  langc::build_result r = compile_ok(
      "5 - five\n1 s one %s\n"
      "case 0041-005A 0061\n"
      "bitmap 3 bits 1\ncolour . FFFFFF\ncolour # 000000\n|#.|\nend\n",
      options);
  const std::vector<uint8_t>& b = r.image;
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 2);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(u32(b, 4), 0xBF4C37A1u);
  EXPECT_EQ(u32(b, 8), 101u);
  EXPECT_EQ(u32(b, 16), 0u);
  // Counts are the highest number plus one, not the number of entries: messages 1 and 5 give 6,
  // bitmap 3 alone gives 4.
  const uint32_t m = 6, r_count = 4;
  EXPECT_EQ(u32(b, 20), m);
  EXPECT_EQ(u32(b, 24), r_count);
  for (size_t word = 7; word < 15; ++word) EXPECT_EQ(u32(b, 4 * word), 0u);

  const uint32_t tables = 60 + 4 * (m + r_count);
  // The tables take 3 x 2832 + 1416 = 9912 bytes, where 2832 is 1416 entries of 16 bits. Here they
  // start at 100 and the texts at 10012.
  const uint32_t texts = tables + 9912;
  const uint32_t text_size = u32(b, 12);
  // Entry 0 and the undefined numbers share the empty text that opens the text area.
  for (uint32_t n : {0u, 2u, 3u, 4u}) EXPECT_EQ(text_at(b, u32(b, 60 + 4 * n)), "") << n;
  EXPECT_EQ(text_at(b, u32(b, 60 + 4 * 1)), "one %s");
  EXPECT_EQ(text_at(b, u32(b, 60 + 4 * 5)), "five");
  // The empty text, "one %s" and "five", each counted with its zero byte: 13 in all.
  EXPECT_EQ(text_size, 1u + 7u + 5u);
  EXPECT_EQ(b[texts + text_size - 1], 0);

  // Tables: lower, upper, sort, classes.
  EXPECT_EQ(u16(b, tables + 2 * 'A'), 'a');
  EXPECT_EQ(u16(b, tables + 2 * 'a'), 'a');
  EXPECT_EQ(u16(b, tables + 2832 + 2 * 'a'), 'A');
  // Weights fold case, so 'A' sorts as 'a'; 0x400 has no rule and weighs as itself.
  EXPECT_EQ(u16(b, tables + 5664 + 2 * 'A'), 'a');
  EXPECT_EQ(u16(b, tables + 5664 + 2 * 0x400), 0x400);
  EXPECT_EQ(b[tables + 8496 + 'A'], 1 | 16 | 32);

  // Resources: only index 3 is there; records start on 4-byte boundaries
  // after the text area.
  for (uint32_t k : {0u, 1u, 2u}) EXPECT_EQ(u32(b, 60 + 4 * m + 4 * k), 0u);
  uint32_t record = u32(b, 60 + 4 * m + 12);
  // The texts end at 10012 + 13 = 10025, so the record needs padding up to 10028.
  EXPECT_EQ(record % 4, 0u);
  EXPECT_GE(record, texts + text_size);
  // The only record is also the last thing in the file, with nothing after its payload.
  EXPECT_EQ(record + 12 + u32(b, record + 4), b.size());
  // The returned bytes are not needed; the call is made for its checks of kind and check value.
  payload(b, 3, 10);
}

TEST(image_layout, without_messages_there_is_entry_zero_and_the_empty_text) {
  langc::build_result r = compile_ok("# nothing\n");
  EXPECT_EQ(u32(r.image, 20), 1u);
  EXPECT_EQ(u32(r.image, 24), 0u);
  EXPECT_EQ(u32(r.image, 12), 1u);
  // With no resources there is no alignment padding either, so the size is the plain sum, 9977.
  EXPECT_EQ(r.image.size(), 60u + 4u + 9912u + 1u);
}

TEST(dialog_payload, fields_in_order) {
  langc::build_result r = compile_ok(
      "20 - Caption\n21 - OK\n"
      "dialog 2 at 5 -6 size 100 50 caption 20 style WS_POPUP|WS_CAPTION|DS_MODALFRAME\n"
      "item Button id 1 at 7 8 size 40 14 text 21 style WS_CHILD|WS_VISIBLE|BS_DEFPUSHBUTTON\n"
      "item 10 id -1 at 1 2 size 3 4 style 0x50000000\n"
      "end\n"
      "dialog 4 at 0 0 size 10 10 caption 0 style WS_POPUP\nend\n");
  std::vector<uint8_t> p = payload(r.image, 2, 9);
  // A 16-byte head and 20 bytes for each of the two items.
  ASSERT_EQ(p.size(), 16u + 2 * 20u);
  // WS_POPUP 0x80000000, WS_CAPTION 0x00C00000 and DS_MODALFRAME 0x80 combined.
  EXPECT_EQ(u32(p, 0), 0x80C00080u);
  EXPECT_EQ(u16(p, 4), 5);
  // -6 as a 16-bit two's complement number: 0x10000 - 6.
  EXPECT_EQ(u16(p, 6), 0xFFFA);
  EXPECT_EQ(u16(p, 8), 100);
  EXPECT_EQ(u16(p, 10), 50);
  EXPECT_EQ(u16(p, 12), 20);
  EXPECT_EQ(u16(p, 14), 2);
  EXPECT_EQ(u32(p, 16), 0x50000001u);
  EXPECT_EQ(u16(p, 20), 1);
  EXPECT_EQ(u16(p, 24), 7);
  EXPECT_EQ(u16(p, 26), 8);
  EXPECT_EQ(u16(p, 28), 40);
  EXPECT_EQ(u16(p, 30), 14);
  EXPECT_EQ(u16(p, 32), 21);
  EXPECT_EQ(p[34], 1);
  // The second item starts at 16 + 20 = 36. Its id is 4 bytes in and its class code 18 bytes in,
  // as at 20 and 34 for the first item.
  EXPECT_EQ(u16(p, 36 + 4), 0xFFFF);
  EXPECT_EQ(p[36 + 18], 10);  // Trevik_longlist by code
  EXPECT_EQ(payload(r.image, 4, 9).size(), 16u);
}

// A catalogue that must not compile, and a part of the first error it must give.
struct refused_case {
  const char* catalogue;
  const char* error;
};

// Found by GoogleTest through argument lookup; without it a failing case would be listed as raw
// bytes.
void PrintTo(const refused_case& c, std::ostream* os) { print_line(c.catalogue, os); }

class refused_resources : public testing::TestWithParam<refused_case> {};

TEST_P(refused_resources, tell_the_line) {
  std::string error = first_error(GetParam().catalogue);
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Expected texts that begin with "t.txt:" pin the line too: a block without "end" is reported at
// its opening line, not where the next one starts. The reference to message 77 is refused after
// reading, in finish_catalogue, since a later line or source could still define it.
INSTANTIATE_TEST_SUITE_P(
    catalogue, refused_resources,
    testing::Values(
        refused_case{"dialog 1 at 0 0 size 9 9 caption 0 style WS_POPUP\nitem Frob id 1 at 0 0 size 1 1 style 0\nend\n",
                     "t.txt:2: unknown window class \"Frob\""},
        refused_case{"dialog 1 at 0 0 size 9 9 caption 0 style WS_POPUP|DS_SETFONT\nend\n", "DS_SETFONT"},
        refused_case{"dialog 1 at 0 0 size 9 9 caption 77 style WS_POPUP\nend\n", "names message 77"},
        refused_case{"dialog 1 at 0 0 size 9 9 caption 0 style WS_POPUP\nitem 19 id 1 at 0 0 size 1 1 style 0\nend\n",
                     "class code 19 is outside 0 to 18"},
        refused_case{"dialog 1 at 0 0 size 9 9 caption 0\nend\n", "needs at, size and style"},
        refused_case{"dialog 1 at 0 0 size 9 9 caption 0 style WS_POPUP\n", "t.txt:1: dialog has no \"end\""},
        refused_case{"dialog 1 at 0 0 size 9 9 caption 0 style WS_POPUP\ncursor 2 hotspot 0 0\n|.|\nend\n",
                     "t.txt:1: dialog has no \"end\" before line 2"},
        refused_case{"bitmap 1 bits 1\ncolour . FFFFFF\ncolour # 000000\ncolour o 00FF00\n|.#o|\nend\n",
                     "3 colours do not fit 1 bits"},
        refused_case{"bitmap 1 bits 4\ncolour . FFFFFF\n|..|\n|...|\nend\n", "t.txt:4: row of 3 pixels"},
        refused_case{"bitmap 1 bits 4\ncolour . FFFFFF\n|.x|\nend\n", "pixel 'x' in row 1 has no colour line"},
        refused_case{"bitmap 1 bits 3\ncolour . FFFFFF\n|.|\nend\n", "bits must be"},
        refused_case{"cursor 1 hotspot 5 0\n|...|\nend\n", "hot spot lies outside"},
        refused_case{"cursor 1 hotspot 0 0\n|.x.|\nend\n", "cursor pixel 'x'"},
        refused_case{"cursor 1 hotspot 0 0\n|.|\nend\nbitmap 1 bits 1\ncolour . 000000\n|.|\nend\n",
                     "t.txt:4: resource 1 is already defined at t.txt:1"},
        refused_case{"|...|\n", "outside a dialog, cursor or bitmap block"},
        refused_case{"frobnicate 1\n", "unknown keyword \"frobnicate\""}));

TEST(bitmap_payload, monochrome_rows_bottom_up_padded_to_four_bytes) {
  langc::build_result r = compile_ok(
      "bitmap 0 bits 1\ncolour . FFFFFF\ncolour # 102030\n"
      "|#.........#|\n"
      "|.#.........|\n"
      "end\n");
  std::vector<uint8_t> p = payload(r.image, 0, 10);
  // Header 40, two palette entries of 4 bytes, and two rows. Eleven pixels need 2 bytes, padded to
  // 4.
  ASSERT_EQ(p.size(), 40u + 8u + 2 * 4u);
  EXPECT_EQ(u32(p, 0), 40u);
  EXPECT_EQ(u32(p, 4), 11u);
  EXPECT_EQ(u32(p, 8), 2u);
  EXPECT_EQ(u16(p, 12), 1);
  EXPECT_EQ(u16(p, 14), 1);
  EXPECT_EQ(u32(p, 16), 0u);
  EXPECT_EQ(u32(p, 20), 8u);
  EXPECT_EQ(u32(p, 32), 2u);  // colours used
  // The palette keeps the order of the colour lines, so '.' is pixel value 0 and '#' is 1.
  EXPECT_EQ(u32(p, 40), 0x00FFFFFFu);
  EXPECT_EQ(u32(p, 44), 0x00102030u);
  // Bottom row first: ".#........." then "#.........#".
  EXPECT_EQ(p[48], 0x40);
  EXPECT_EQ(p[49], 0x00);
  EXPECT_EQ(p[52], 0x80);
  EXPECT_EQ(p[53], 0x20);
}

TEST(bitmap_payload, sixteen_and_thirty_two_bits_carry_bit_field_masks) {
  langc::build_result r = compile_ok(
      "bitmap 0 bits 16\ncolour r FF0000\n|r|\nend\n"
      "bitmap 1 bits 32\ncolour g 00FF00\n|g|\nend\n"
      "bitmap 2 bits 24\ncolour b 0000FF\n|b|\nend\n");
  std::vector<uint8_t> p16 = payload(r.image, 0, 10);
  // 3 is BI_BITFIELDS: three colour masks follow the 40-byte header, so the pixels begin at 52.
  EXPECT_EQ(u32(p16, 16), 3u);
  EXPECT_EQ(u32(p16, 32), 0u);
  EXPECT_EQ(u32(p16, 40), 0xF800u);
  EXPECT_EQ(u32(p16, 44), 0x07E0u);
  EXPECT_EQ(u32(p16, 48), 0x001Fu);
  // Full red in 5-6-5 form fills exactly the red mask.
  EXPECT_EQ(u16(p16, 52), 0xF800);
  std::vector<uint8_t> p32 = payload(r.image, 1, 10);
  EXPECT_EQ(u32(p32, 40), 0x00FF0000u);
  EXPECT_EQ(u32(p32, 52), 0x0000FF00u);
  std::vector<uint8_t> p24 = payload(r.image, 2, 10);
  EXPECT_EQ(u32(p24, 16), 0u);
  // No masks at 24 bits, so pixels start at 40; one pixel of 3 bytes is padded to a row of 4.
  ASSERT_EQ(p24.size(), 44u);
  EXPECT_EQ(p24[40], 0xFF);  // blue, green, red
  EXPECT_EQ(p24[42], 0x00);
}

TEST(cursor_payload, directory_hot_spot_and_both_planes) {
  langc::build_result r = compile_ok(
      "cursor 7 hotspot 2 1\n"
      "|.#o~|\n"
      "|....|\n"
      "end\n");
  std::vector<uint8_t> p = payload(r.image, 7, 8);
  EXPECT_EQ(u16(p, 0), 0);
  // Type 2 marks a cursor directory, and the two words at 10 and 12 hold the hot spot.
  EXPECT_EQ(u16(p, 2), 2);
  EXPECT_EQ(u16(p, 4), 1);
  EXPECT_EQ(p[6], 4);
  EXPECT_EQ(p[7], 2);
  EXPECT_EQ(u16(p, 10), 2);
  EXPECT_EQ(u16(p, 12), 1);
  uint32_t image = u32(p, 18);
  // A 6-byte directory head and one 16-byte entry come before the image.
  EXPECT_EQ(image, 22u);
  EXPECT_EQ(u32(p, 14), p.size() - 22);
  EXPECT_EQ(u32(p, image + 4), 4u);
  // The header counts the XOR and AND planes together, so two rows of pixels give 4.
  EXPECT_EQ(u32(p, image + 8), 4u);  // height of both planes
  EXPECT_EQ(u16(p, image + 14), 1);
  // Skips the 40-byte header and a two-colour palette. Each plane then has two rows of 4 bytes,
  // bottom row first, with the AND plane starting at +8.
  size_t xor_rows = image + 40 + 8;
  // XOR plane bottom-up: "...." then ".#o~" (o and ~ set); AND plane: "...."
  // all set, then ".#o~" with . and ~ set.
  EXPECT_EQ(p[xor_rows + 0], 0x00);
  EXPECT_EQ(p[xor_rows + 4], 0x30);
  EXPECT_EQ(p[xor_rows + 8], 0xF0);
  // AND 1 with XOR 0 leaves the screen as it is ('.'), and 1 with 1 inverts it ('~'); AND 0 gives
  // black ('#') or white ('o').
  EXPECT_EQ(p[xor_rows + 12], 0x90);
}

TEST(output_file, replaced_through_a_temporary_name) {
  delvo_test::temp_dir dir;
  std::string error;
  ASSERT_TRUE(langc::write_file_atomic(dir.file("x.qrf"), {1, 2, 3}, &error)) << error;
  ASSERT_TRUE(langc::write_file_atomic(dir.file("x.qrf"), {4}, &error)) << error;
  // One byte is left of the earlier three, so the second write replaced the file as a whole.
  EXPECT_EQ(dir.read("x.qrf"), std::string(1, '\4'));
  // The temporary file lies beside the target, so a missing directory already fails at the write,
  // before any rename.
  EXPECT_FALSE(langc::write_file_atomic(dir.file("missing/x.qrf"), {4}, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

}  // namespace
