// Parsing variable references: names, subscripts, lists and what follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/var_reference.h"

namespace {

class TextReferenceTest : public ::testing::Test {
 protected:
  // Which characters make names is the language file's class table.
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
  }
  void TearDown() override { lang_file_load(1, nullptr); }
};

struct reference_case {
  const char* what;
  const char* text;
  bool bare_lists;
  const char* name;
  std::vector<std::string> subscripts;
  bool incomplete;
  bool text_follows;
  char delimiter;
  const char* rest;  // the text at the end position (before terminators)
};

std::vector<std::string> subscripts_of(const var_reference& r) {
  return std::vector<std::string>(r.subscripts, r.subscripts + r.subscript_count);
}

TEST_F(TextReferenceTest, ReferencesParse) {
  const reference_case cases[] = {
      {"plain name", "population", false, "population", {}, false, false, 0, ""},
      {"blanks around", "  birth rate  ", false, "birth rate", {}, false, false, 0, ""},
      {"subscripts", "birth rate[region, product]", false, "birth rate", {"region", "product"}, false, false, ']', ""},
      {"blanks between tokens", "stock [ a ,b ]  ", false, "stock", {"a", "b"}, false, false, ']', ""},
      {"eight subscripts", "x[a,b,c,d,e,f,g,h]", false, "x", {"a", "b", "c", "d", "e", "f", "g", "h"}, false, false,
       ']', ""},
      {"nine subscripts", "x[a,b,c,d,e,f,g,h,i]", false, "x", {"a", "b", "c", "d", "e", "f", "g", "h"}, true, true,
       ',', "i]"},
      {"missing bracket", "x[a, b", false, "x", {"a", "b"}, true, false, 0, ""},
      {"second bracket", "x[a][b]", false, "x", {"a"}, true, true, ']', "[b]"},
      {"bad subscript", "x[+]", false, "x", {}, true, true, '[', "+]"},
      {"word follows", "x[a] more", false, "x", {"a"}, false, true, ']', "more"},
      {"operator follows", "x+y", false, "x", {}, false, true, '+', "+y"},
      {"comma ends a name", "x, y", false, "x", {}, false, true, ',', ", y"},
      {"comma makes a list", "x, y", true, "", {"x", "y"}, false, false, 0, ""},
      {"bracketed list", "[a, b]", true, "", {"a", "b"}, false, false, ']', ""},
      {"quoted name loses its quotes", "\"birth rate\"[r]", false, "birth rate", {"r"}, false, false, ']', ""},
      {"quoted name with escapes keeps them", "\"a\\\"b\" [s]", false, "\"a\\\"b\"", {"s"}, false, false, ']', ""},
      {"quoted name with other characters", "\"x-y\" z", false, "\"x-y\"", {}, false, true, 'z', "z"},
      {"quoted subscript", "x[\"a b\"]", false, "x", {"a b"}, false, false, ']', ""},
      {"hash name", "#SMOOTH(x,5)#", false, "#SMOOTH(x,5)#", {}, false, false, 0, ""},
  };
  for (const auto& c : cases) {
    std::string original = c.text;
    std::string text = original;
    var_reference r;
    ASSERT_EQ(parse_variable_reference(text.data(), &r, true, c.bare_lists), &r) << c.what;
    EXPECT_STREQ(r.name, c.name) << c.what;
    EXPECT_EQ(subscripts_of(r), c.subscripts) << c.what;
    EXPECT_EQ(r.incomplete, c.incomplete) << c.what;
    EXPECT_EQ(r.text_follows, c.text_follows) << c.what;
    EXPECT_EQ(r.delimiter, c.delimiter) << c.what;
    EXPECT_STREQ(r.end, c.rest) << c.what;
    EXPECT_EQ(text, original) << c.what << ": a kept text is not changed";

    // In place the same parts come back, terminated inside the text.
    var_reference in_place;
    ASSERT_NE(parse_variable_reference(text.data(), &in_place, false, c.bare_lists), nullptr) << c.what;
    EXPECT_STREQ(in_place.name, c.name) << c.what;
    EXPECT_EQ(subscripts_of(in_place), c.subscripts) << c.what;
    EXPECT_EQ(in_place.delimiter, c.delimiter) << c.what;
    if (*c.name != 0) {
      EXPECT_GE(in_place.name, text.data()) << c.what;
      EXPECT_LT(in_place.name, text.data() + text.size()) << c.what;
    }
  }
}

TEST_F(TextReferenceTest, TextsWithoutANameGiveNothing) {
  const char* texts[] = {"", "   ", "3x", "+y", "\"unterminated", "#open", "[a]", ",x"};
  for (const char* t : texts) {
    std::string text = t;
    EXPECT_EQ(parse_variable_reference(text.data(), nullptr, false, false), nullptr) << t;
  }
  EXPECT_EQ(parse_variable_reference(nullptr, nullptr, false, false), nullptr);
}

TEST_F(TextReferenceTest, ScratchRecordWhenNoneIsGiven) {
  std::string text = "a[b]";
  var_reference* r = parse_variable_reference(text.data(), nullptr, false, false);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "a");
  EXPECT_STREQ(r->subscripts[0], "b");
}

TEST_F(TextReferenceTest, VeryLongNamesAndSubscripts) {
  std::string name(5000, 'n'), element(5000, 'e');
  std::string text = name + "[" + element + "," + element + "] tail";
  for (bool keep : {true, false}) {
    std::string copy = text;
    var_reference r;
    ASSERT_NE(parse_variable_reference(copy.data(), &r, keep, false), nullptr);
    EXPECT_EQ(std::string(r.name), name);
    ASSERT_EQ(r.subscript_count, 2);
    EXPECT_EQ(std::string(r.subscripts[1]), element);
    EXPECT_TRUE(r.text_follows);
  }
}

}  // namespace
