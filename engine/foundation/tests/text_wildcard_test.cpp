// Wildcard matching of names: case folding, "*" and "?" over whole UTF-8
// characters, and the wildcards left over at the end of a name.
#include <gtest/gtest.h>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_wildcard.h"

namespace {

class WildcardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(lang_file_load(0, nullptr), 1); }
  void TearDown() override { lang_file_load(1, nullptr); }
};

TEST_F(WildcardTest, Patterns) {
  struct match_case {
    const char* name;
    const char* pattern;
    int matches;
  } cases[] = {
      {"POPULATION", "POP*", 1},
      {"POPULATION", "P?P*N", 1},
      {"POPULATION", "*TION?", 1},  // a "?" left when the name ends matches nothing
      {"POPULATION", "", 0},
      {"", "", 1},
      {"", "*?", 1},
      {"population", "POP*", 1},  // the name is folded
      {"Population", "pop*", 1},  // so is a plain letter of the pattern
      {"POPULATION", "*", 1},
      {"POPULATION", "POPULATION", 1},
      {"POPULATION", "POPULATIONS", 0},
      {"POPULATION", "POP", 0},
      {"POPULATION", "*X*", 0},
      {"POPULATION", "?OPULATIO", 0},
      {"AXAYC", "*A?C", 1},         // the "*" takes more when the segment after it fails later
      {"ABCABD", "*AB?", 1},
      {"BIRTH RATE", "*RATE", 1},
      {"BIRTH RATE", "B*H R*E", 1},
      {"\xC3\xA9T\xC3\xA9", "?T?", 1},   // "?" takes a whole two-byte character
      {"\xC3\xA9T\xC3\xA9", "??T", 0},
      {"\xC3\xA9T\xC3\xA9", "\xC3\x89T\xC3\x89", 1},  // a lower-case name against its upper-case pattern
      {"X\xC3\xA9", "*\xC3\x89", 1},
  };
  for (const match_case& c : cases)
    EXPECT_EQ(wildcard_match(c.name, c.pattern), c.matches) << '"' << c.name << "\" against \"" << c.pattern << '"';
  EXPECT_EQ(wildcard_match(nullptr, "*"), 0);
}

}  // namespace
