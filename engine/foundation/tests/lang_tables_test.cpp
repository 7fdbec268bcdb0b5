// The character tables: built-in ASCII tables before any file is loaded, and
// the tables, dialogs and resources of the language file the build makes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"

namespace {

// Checks the upper, lower, sort and class tables in two states: the built-in ones, which fold
// ASCII alone, and those of the language file that the build produces. The loaded file is state
// shared by the whole process, so the built-in test frees it first and the fixture loads it before
// each case and frees it afterwards. The tables are indexed by character value, and indices below
// 256 also serve for single bytes of UTF-8 text. The last test reads dialogs, bitmaps and a cursor
// from the same file.
constexpr uint8_t LETTER_UPPER = CC_LETTER_UPPER | CC_NAME_START | CC_NAME_CHAR;
constexpr uint8_t LETTER_LOWER = CC_LETTER_LOWER | CC_NAME_START | CC_NAME_CHAR;

TEST(builtin_tables, fold_ascii_and_classify_before_any_file) {
  // This test has no fixture, so it does the freeing itself. Mode 1 with nothing loaded is
  // harmless.
  lang_file_load(1, nullptr);  // a file an earlier test left loaded
  ASSERT_FALSE(lang_file_loaded());
  EXPECT_EQ(lang_upper_table()['q'], 'Q');
  EXPECT_EQ(lang_lower_table()['Q'], 'q');
  // Equal weights make the two cases of a letter sort together.
  EXPECT_EQ(lang_sort_table()['Q'], lang_sort_table()['q']);
  EXPECT_EQ(lang_lower_table()[0xC0], 0xC0);  // nothing beyond ASCII
  EXPECT_EQ(lang_class_table()['Q'], LETTER_UPPER);
  EXPECT_EQ(lang_class_table()['7'], CC_DIGIT | CC_NAME_CHAR);
  EXPECT_EQ(lang_class_table()['_'], CC_NAME_CHAR);
  EXPECT_EQ(lang_class_table()['\t'], CC_BLANK);
  // As a byte, 0xC3 starts a UTF-8 character and so counts as part of a name, although the
  // built-in tables know no letters there. The index 0x400 is beyond any byte and has no class.
  EXPECT_EQ(lang_class_table()[0xC3], CC_NAME_START | CC_NAME_CHAR);
  EXPECT_EQ(lang_class_table()[0x400], 0);
}

class built_language_file : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running. The file name is appended directly,
  // so engine_folder() has to end in a separator.
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, (engine_folder() + "en06000200.qrf").c_str()), 1)
        << "the build writes the language file beside the test programs";
  }
  void TearDown() override { lang_file_load(1, nullptr); }
};

// The script is a label for failure messages; the two values are used as table indices.
struct case_pair {
  const char* script;
  uint16_t upper;
  uint16_t lower;
};

TEST_F(built_language_file, letters_of_each_script_fold_case) {
  // The distance between the cases varies: 0x20 for 'A', 1 for 0x100, 0x50 for 0x401 and 0x30 for
  // 0x531. In 0x178 and 0xFF the capital even has the higher value, so no single offset would
  // pass.
  const case_pair pairs[] = {
      {"ASCII", 'A', 'a'},           {"ASCII", 'Z', 'z'},
      {"Latin-1", 0xC0, 0xE0},       {"Latin-1", 0xDE, 0xFE},     {"Latin-1", 0x178, 0xFF},
      {"Latin Extended-A", 0x100, 0x101}, {"Latin Extended-A", 0x141, 0x142}, {"Latin Extended-A", 0x17D, 0x17E},
      {"Latin Extended-B", 0x1CD, 0x1CE}, {"Latin Extended-B", 0x186, 0x254}, {"Latin Extended-B", 0x1C4, 0x1C6},
      {"Greek", 0x391, 0x3B1},       {"Greek", 0x3A9, 0x3C9},     {"Greek", 0x386, 0x3AC},
      {"Cyrillic", 0x410, 0x430},    {"Cyrillic", 0x42F, 0x44F},  {"Cyrillic", 0x401, 0x451},
      {"Cyrillic", 0x460, 0x461},    {"Cyrillic", 0x4D0, 0x4D1},
      {"Armenian", 0x531, 0x561},    {"Armenian", 0x556, 0x586},
  };
  const uint16_t* lower = lang_lower_table();
  const uint16_t* upper = lang_upper_table();
  const uint16_t* sort = lang_sort_table();
  const uint8_t* classes = lang_class_table();
  for (const case_pair& p : pairs) {
    SCOPED_TRACE(std::string(p.script) + " " + std::to_string(p.upper));
    EXPECT_EQ(lower[p.upper], p.lower);
    EXPECT_EQ(upper[p.lower], p.upper);
    // A letter that already has the wanted case must map to itself, so that folding twice changes
    // nothing.
    EXPECT_EQ(lower[p.lower], p.lower);
    EXPECT_EQ(upper[p.upper], p.upper);
    EXPECT_EQ(sort[p.upper], sort[p.lower]);
    // The mask lets a table entry carry further class bits without failing.
    EXPECT_EQ(classes[p.upper] & LETTER_UPPER, LETTER_UPPER);
    EXPECT_EQ(classes[p.lower] & LETTER_LOWER, LETTER_LOWER);
  }
  // One-way forms weigh as the letter they stand for.
  EXPECT_EQ(upper[0x3C2], 0x3A3);  // final sigma
  EXPECT_EQ(sort[0x3C2], sort[0x3A3]);
  EXPECT_EQ(upper[0x17F], 'S');    // long s
  EXPECT_EQ(sort[0x17F], sort['s']);
  // Everything else weighs as itself.
  EXPECT_EQ(sort[0xD7], 0xD7);
  // The underscore, 0x5F, lies between 'Z' and 'a', where a folding range that is too wide would
  // catch it.
  EXPECT_EQ(sort['_'], '_');
}

TEST_F(built_language_file, classes_of_name_characters) {
  const uint8_t* c = lang_class_table();
  EXPECT_EQ(c['0'], CC_DIGIT | CC_NAME_CHAR);
  // A space is blank but may also continue a name, unlike the tab and the carriage return.
  EXPECT_EQ(c[' '], CC_BLANK | CC_NAME_CHAR);
  EXPECT_EQ(c['\t'], CC_BLANK);
  EXPECT_EQ(c['\r'], CC_BLANK);
  EXPECT_EQ(c['_'], CC_NAME_CHAR);
  EXPECT_EQ(c['$'], CC_NAME_CHAR);
  for (char punct : {'.', '\'', '&', '"', '[', '(', '+', '#', '@', ','}) EXPECT_EQ(c[static_cast<uint8_t>(punct)], 0) << punct;
  // Bytes of UTF-8 characters begin and continue names.
  for (int byte : {0x80, 0xA0, 0xBF, 0xC3, 0xD7, 0xF7, 0xFF}) EXPECT_EQ(c[byte] & 0x30, 0x30) << byte;
  // The same entry serves the no-break space and the UTF-8 byte 0xA0, so it carries the blank bit
  // along with the name bits.
  EXPECT_EQ(c[0xA0] & CC_BLANK, CC_BLANK);
  // 0xD7 sits among the Latin-1 capitals, so a plain range test would wrongly make it a letter. It
  // keeps the name bits as a byte.
  EXPECT_EQ(c[0xD7] & (CC_LETTER_UPPER | CC_LETTER_LOWER), 0);  // multiplication sign
  EXPECT_EQ(c[0x301], CC_NAME_CHAR);  // a combining accent continues a name only
  EXPECT_EQ(c[0x37E], 0);             // Greek question mark
}

TEST_F(built_language_file, engine_dialogs_and_resources_are_there) {
  EXPECT_STREQ(message_text(3002), "OK");
  struct dialog {
    int index;
    int items;
  };
  for (dialog d : {dialog{240, 4}, dialog{241, 3}, dialog{242, 4}, dialog{269, 5}, dialog{196, 13}}) {
    std::vector<uint8_t> t = lang_dialog_template(nullptr, d.index);
    // Guards the reads of bytes 8 and 9, which hold the item count with the low byte first.
    ASSERT_GE(t.size(), 22u) << d.index;
    EXPECT_EQ(t[8] | t[9] << 8, d.items) << d.index;
  }
  // Fill patterns and the sketch's pictures (28 on) are two-colour; the
  // work-in-progress picture has sixteen.
  for (int index : {12, 13, 14, 15, 28, 77, 4}) {
    auto* record = static_cast<uint8_t*>(lang_resource_load(index, LANG_RES_BITMAP));
    ASSERT_NE(record, nullptr) << index;
    lang_resource_head head;
    std::memcpy(&head, record, sizeof head);
    bitmap_parts parts{};
    EXPECT_TRUE(bitmap_info_parts(record + sizeof head, head.length, &parts)) << index;
    EXPECT_EQ(parts.colour_count, index == 4 ? 16u : 2u) << index;
    // The parts point into the record, so it is freed only after the last check on them.
    mem_free(record);
  }
  void* cursor = lang_resource_load(101, LANG_RES_CURSOR);
  EXPECT_NE(cursor, nullptr);
  mem_free(cursor);
}

}  // namespace
