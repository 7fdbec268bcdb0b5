// UTF-8 characters, name comparison and the blank and underscore forms.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_utf8.h"

namespace {

class TextNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { loaded = lang_file_load(0, nullptr) == 1; }
  void TearDown() override { lang_file_load(1, nullptr); }
  // Non-ASCII letters fold only through the language file's tables.
  void require_language_file() {
    if (!loaded) GTEST_SKIP() << "the language file is not built yet";
  }
  bool loaded = false;
};

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST_F(TextNamesTest, EncodeAndDecodeRoundTrip) {
  struct code_case {
    int32_t cp;
    const char* bytes;
  } cases[] = {
      {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    char out[8] = {};
    int n = utf8_encode(c.cp, out);
    EXPECT_STREQ(out, c.bytes) << std::hex << c.cp;
    EXPECT_EQ(n, static_cast<int>(std::string(c.bytes).size()));
    int length = -1;
    EXPECT_EQ(utf8_decode_at(c.bytes, 0, &length), c.cp);
    EXPECT_EQ(length, n);
  }
  char out[8] = {};
  EXPECT_EQ(utf8_encode(0x110000, out), 3) << "no scalar value: written as U+FFFD";
  EXPECT_STREQ(out, "\xEF\xBF\xBD");
}

TEST_F(TextNamesTest, DecodingInsideAndAroundCharacters) {
  const char* text = "a\xE2\x82\xAC" "b";  // a, euro sign, b
  int length = 0;
  EXPECT_EQ(utf8_char_start(text, 3), 1);
  EXPECT_EQ(utf8_char_start(text, 1), 1);
  EXPECT_EQ(utf8_char_start(text, 4), 4);
  EXPECT_EQ(utf8_decode_at(text, 2, &length), 0x20AC);
  EXPECT_EQ(length, 2) << "the length counts from the position to the character's end";

  struct bad_case {
    const char* what;
    const char* text;
    int position;
  } cases[] = {
      {"lead byte without continuation", "\xC3(", 0},
      {"lone continuation byte", "x\x80", 1},
      {"overlong form", "\xC0\x80", 0},
      {"surrogate", "\xED\xA0\x80", 0},
      {"cut at the end", "\xE2\x82", 1},
  };
  for (const auto& c : cases) {
    int n = -1;
    EXPECT_EQ(utf8_decode_at(c.text, c.position, &n), static_cast<unsigned char>(c.text[c.position])) << c.what;
    EXPECT_EQ(n, 0) << c.what;
  }
}

TEST_F(TextNamesTest, AsciiCaseAndMatching) {
  char text[] = "Birth_Rate 2";
  utf8_upper_in_place(text);
  EXPECT_STREQ(text, "BIRTH_RATE 2");
  utf8_lower_in_place(text);
  EXPECT_STREQ(text, "birth_rate 2");
  char out[4] = {};
  EXPECT_EQ(utf8_char_upper_copy("q", out), 1);
  EXPECT_EQ(out[0], 'Q');
  EXPECT_EQ(utf8_char_upper_copy("", out), 0);
  EXPECT_EQ(utf8_char_matches("a", 0, "A", 0), 1);
  EXPECT_EQ(utf8_char_matches("A", 0, "a", 0), 0) << "the second character is taken as it is";
  EXPECT_EQ(utf8_char_matches("", 0, "", 0), 0);
}

TEST_F(TextNamesTest, NonAsciiCaseThroughTheTables) {
  require_language_file();
  char text[] = "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xCF\x89";  // straße été ω
  utf8_upper_in_place(text);
  EXPECT_STREQ(text, "STRA\xC3\x9F" "E \xC3\x89T\xC3\x89 \xCE\xA9");
  char out[4] = {};
  EXPECT_EQ(utf8_char_lower_copy("\xC3\x89", out), 2);
  EXPECT_EQ(std::string(out, 2), "\xC3\xA9");
  EXPECT_EQ(utf8_char_matches("\xC3\xA9", 0, "\xC3\x89", 0), 2);
}

TEST_F(TextNamesTest, CaseMappingNeverChangesTheLengthOfAText) {
  std::string all;
  for (int32_t cp = 1; cp < LANG_CHAR_COUNT; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char buf[4];
    all.append(buf, static_cast<size_t>(utf8_encode(cp, buf)));
  }
  std::string upper = all, lower = all;
  utf8_upper_in_place(upper.data());
  utf8_lower_in_place(lower.data());
  EXPECT_EQ(std::string(upper.c_str()).size(), all.size());
  EXPECT_EQ(std::string(lower.c_str()).size(), all.size());
}

TEST_F(TextNamesTest, CharacterClasses) {
  EXPECT_TRUE(char_class('7') & CC_DIGIT);
  EXPECT_EQ(char_class(0x4E00), 0) << "code points beyond the tables have no class";
  EXPECT_EQ(char_class(-5), 0);
}

struct compare_case {
  const char* what;
  int (*compare)(const char*, const char*);
  const char* a;
  const char* b;
  int expected_sign;
};

TEST_F(TextNamesTest, NameComparisons) {
  const compare_case cases[] = {
      {"same", name_compare, "Birth Rate", "birth rate", 0},
      {"order", name_compare, "abc", "abd", -1},
      {"order reversed", name_compare, "abd", "ABC", 1},
      {"first ends first", name_compare, "ab", "abc", -1},
      {"second ends first", name_compare, "abc", "ab", 1},
      {"underscore is no blank by default", name_compare, "birth_rate", "BIRTH RATE", 1},
      {"underscore equals blank", name_compare_u, "birth_rate", "BIRTH RATE", 0},
      {"blank equals underscore", name_compare_u, "BIRTH RATE", "birth_rate", 0},
      {"quotes count by default", name_compare, "\"birth rate\"", "birth rate", -1},
      {"quotes ignored", name_compare_q, "\"birth rate\"", "Birth Rate", 0},
      {"quotes ignored the other way", name_compare_q, "birth rate", "\"Birth Rate\"", 0},
      {"single quotes ignored", name_compare_q, "'x'", "X", 0},
      {"quoted on both sides", name_compare_q, "\"x y\"", "\"X Y\"", 0},
      {"quoted and underscore", name_compare_qu, "\"birth_rate\"", "BIRTH RATE", 0},
      {"quote only at the start", name_compare_q, "\"abc", "abc", 0},
      {"quote inside is a character", name_compare_q, "ab\"c", "abc", -1},
      {"quoted text longer", name_compare_q, "\"abc\"d", "abc", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(sign(c.compare(c.a, c.b)), c.expected_sign) << c.what;
}

TEST_F(TextNamesTest, ComparisonsWithALimit) {
  EXPECT_EQ(name_compare_n("abcdef", "ABCxyz", 3), 0);
  EXPECT_NE(name_compare_n("abcdef", "ABCxyz", 4), 0);
  EXPECT_EQ(name_compare_n("ab", "ab", 10), 0);
  EXPECT_NE(name_compare_n("ab", "abc", 10), 0);
  EXPECT_EQ(name_compare_u_n("a_b rest", "A B other", 3), 0);
  EXPECT_NE(name_compare_n("a_b rest", "A B other", 3), 0);
  EXPECT_EQ(name_compare_q_n("\"abcdef\"", "abcxyz", 3), 0);
}

TEST_F(TextNamesTest, NonAsciiNamesFoldThroughTheTables) {
  require_language_file();
  const compare_case cases[] = {
      {"Latin-1 letters", name_compare, "\xC3\x84rger \xC3\xA9t\xC3\xA9", "\xC3\xA4RGER \xC3\x89T\xC3\x89", 0},
      {"Greek", name_compare, "\xCE\xA9mega", "\xCF\x89MEGA", 0},
      {"Cyrillic", name_compare, "\xD0\x94\xD0\xB0", "\xD0\xB4\xD0\x90", 0},
      {"different letters", name_compare, "\xC3\xA9", "\xC3\xA8", 1},
      {"accent is no plain letter", name_compare, "\xC3\xA9", "e", 1},
      {"beyond the tables", name_compare, "\xE4\xB8\x80", "\xE4\xB8\x81", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(sign(c.compare(c.a, c.b)), c.expected_sign) << c.what;
}

TEST_F(TextNamesTest, MalformedAndLongTextsCompareSafely) {
  EXPECT_NE(name_compare("a\xC3", "a\xC3\xA9"), 0);
  EXPECT_NE(name_compare("\xFF\xFE", "\xFF\xFD"), 0);
  std::string a(100000, 'x'), b(100000, 'X');
  EXPECT_EQ(name_compare(a.c_str(), b.c_str()), 0);
  b.back() = 'y';
  EXPECT_LT(name_compare(a.c_str(), b.c_str()), 0);
}

TEST_F(TextNamesTest, BlankAndUnderscoreForms) {
  struct form_case {
    const char* what;
    char* (*convert)(char*);
    const char* in;
    const char* out;
  } cases[] = {
      {"underscores to blanks", underscores_to_blanks, "a_b__c", "a b  c"},
      {"blanks and commas to underscores", blanks_to_underscores, "a b,c", "a_b_c"},
      {"blanks only", blanks_only_to_underscores, "a b,c", "a_b,c"},
      {"collapse", collapse_blanks, "  a \t b  c   ", "a b c"},
      {"collapse nothing", collapse_blanks, "abc", "abc"},
      {"collapse only blanks", collapse_blanks, " \t ", ""},
      {"collapse keeps other characters", collapse_blanks, " \xC3\xA9  x ", "\xC3\xA9 x"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_STREQ(c.convert(text.data()), c.out) << c.what;
  }
}

TEST_F(TextNamesTest, CollapseTreatsNoBreakSpaceAsBlank) {
  require_language_file();
  std::string text = "a\xC2\xA0\xC2\xA0 b\xC2\xA0";
  EXPECT_STREQ(collapse_blanks(text.data()), "a b");
}

TEST_F(TextNamesTest, LineLength) {
  EXPECT_EQ(line_length("abc\ndef"), 3);
  EXPECT_EQ(line_length("abc\r\n"), 3);
  EXPECT_EQ(line_length("abc"), 3);
  EXPECT_EQ(line_length(""), 0);
}

}  // namespace
