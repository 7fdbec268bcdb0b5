// Character-table rules.
#include <gtest/gtest.h>

#include <ostream>

#include "tools/langc/catalogue.h"
#include "tools/langc/tests/print_line.h"

namespace {

// Runs character-table rules through the reader and checks the mappings, sort weights and classes
// they produce. The helper also calls finish_catalogue, because weights are derived there, after
// the rules have been read. Faulty rules leave their message in cat.errors, which the
// parameterised cases compare.
langc::catalogue read(const std::string& text) {
  langc::catalogue cat;
  langc::read_source(cat, {"t.txt", text});
  langc::finish_catalogue(cat);
  return cat;
}

TEST(table_rules, pairs_one_way_mappings_and_derived_weights) {
  langc::catalogue cat = read(
      "case 0041-0043 0061\n"
      "alternate 0100-0103\n"
      "title 01C5 01C4 01C6\n"
      "upper 017F 0053\n"
      "sort 017F 0073\n"
      "lower 0130 0069\n");
  ASSERT_TRUE(cat.errors.empty()) << cat.errors[0];
  const langc::char_tables& t = cat.tables;
  // The run 0041-0043 maps onto 0061-0063 in step, so 0x42 pairs with 0x62 and 0x44 is left alone.
  EXPECT_EQ(t.lower[0x42], 0x62);
  EXPECT_EQ(t.upper[0x62], 0x42);
  EXPECT_EQ(t.lower[0x44], 0x44);  // outside the run
  // In an alternate run, each even code point here is the upper case of the odd one after it.
  EXPECT_EQ(t.lower[0x102], 0x103);
  EXPECT_EQ(t.upper[0x103], 0x102);
  // The title form maps both ways: up to 01C4 and down to 01C6.
  EXPECT_EQ(t.upper[0x1C5], 0x1C4);
  EXPECT_EQ(t.lower[0x1C5], 0x1C6);
  // Weights fold case: both letters of a pair weigh as the lower-case one.
  EXPECT_EQ(t.sort[0x42], t.sort[0x62]);
  EXPECT_EQ(t.sort[0x102], t.sort[0x103]);
  EXPECT_EQ(t.sort[0x1C5], 0x1C6);
  // 017F was given only an upper-case mapping, so this weight comes from its sort rule; 0130 below
  // gets its weight from its lower-case mapping.
  EXPECT_EQ(t.sort[0x17F], 0x73);
  EXPECT_EQ(t.sort[0x130], 0x69);
  EXPECT_EQ(t.sort[0x400], 0x400);  // no rule: itself
  // Classes follow the case.
  EXPECT_EQ(t.classes[0x41], langc::CLASS_UPPER | langc::CLASS_START | langc::CLASS_NAME);
  EXPECT_EQ(t.classes[0x61], langc::CLASS_LOWER | langc::CLASS_START | langc::CLASS_NAME);
  // A one-way mapping is enough for a class: having an upper case makes 017F a lower-case letter,
  // and the reverse holds for 0130.
  EXPECT_EQ(t.classes[0x17F], langc::CLASS_LOWER | langc::CLASS_START | langc::CLASS_NAME);
  EXPECT_EQ(t.classes[0x130], langc::CLASS_UPPER | langc::CLASS_START | langc::CLASS_NAME);
  EXPECT_EQ(t.classes[0x1C5], langc::CLASS_UPPER | langc::CLASS_START | langc::CLASS_NAME);
}

TEST(table_rules, class_sets_or_adds) {
  langc::catalogue cat = read(
      "case 00C0 00E0\n"
      "class 0030-0031 digit name\n"
      "class 00C0 add blank\n"
      "class 00E0 start\n");
  ASSERT_TRUE(cat.errors.empty()) << cat.errors[0];
  EXPECT_EQ(cat.tables.classes[0x31], langc::CLASS_DIGIT | langc::CLASS_NAME);
  EXPECT_EQ(cat.tables.classes[0xC0],
            langc::CLASS_UPPER | langc::CLASS_START | langc::CLASS_NAME | langc::CLASS_BLANK);
  // Without "add" the rule replaces the classes that the case pair gave, so lower and name are
  // gone here, while 00C0 keeps its own and gains blank.
  EXPECT_EQ(cat.tables.classes[0xE0], langc::CLASS_START);
}

// A faulty rule text and a part of the first error it must give.
struct bad_rule {
  const char* text;
  const char* error;
};

void PrintTo(const bad_rule& c, std::ostream* os) { print_line(c.text, os); }

class bad_rules : public testing::TestWithParam<bad_rule> {};

TEST_P(bad_rules, are_refused_with_the_line) {
  langc::catalogue cat = read(GetParam().text);
  ASSERT_FALSE(cat.errors.empty());
  EXPECT_NE(cat.errors[0].find(GetParam().error), std::string::npos) << cat.errors[0];
}

// The tables end at 0587, the last of 1416 entries. The run 0580-0587 is itself inside, but its
// eight targets from 0585 would reach 058C.
INSTANTIATE_TEST_SUITE_P(
    rules, bad_rules,
    testing::Values(
        bad_rule{"case 0041 0061\ncase 0041 0062\n",
                 "t.txt:2: the lower-case mapping of 0041 is already 0061 by the rule at t.txt:1"},
        bad_rule{"alternate 0100-0102\n", "whole pairs"},
        bad_rule{"case 0500 0588\n", "code point 0588 is above 0587"},
        bad_rule{"case 0580-0587 0585\n", "lower-case run ends above 0587"},
        bad_rule{"case 005A-0041 0061\n", "runs backwards"},
        bad_rule{"case 0041 0041\n", "two different code points"},
        bad_rule{"upper 00E0 D800\n", "surrogate"},
        bad_rule{"class 0041 purple\n", "unknown class \"purple\""},
        bad_rule{"case 0041\n", "usage: case"},
        bad_rule{"sort 0G41 0041\n", "bad code point \"0G41\""}));

}  // namespace
