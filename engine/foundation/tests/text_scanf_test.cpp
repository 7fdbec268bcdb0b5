// The forgiving number reader.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/foundation/text_scanf.h"

namespace {

// Pairs of text and format go through text_scanf, and each is checked for the returned count of
// stored numbers and for what the targets then hold. Targets start at a marker value, so a
// conversion that stores nothing can be told from one that stores a number. Other tests cover very
// long digit runs, a locale with a decimal comma, and the window title, which is kept as a copy.
constexpr int32_t UNTOUCHED = -999;

// Targets are filled in the order numbers are found, not by conversion: ",7" with "%d,%d" puts 7
// in first and leaves second alone.
struct int_case {
  const char* what;
  const char* text;
  const char* format;
  int stored;
  int32_t first;
  int32_t second;
};

TEST(TextScanfTest, Integers) {
  const int_case cases[] = {
      {"blanks and a comma", "  12, 34", "%d,%d", 2, 12, 34},
      {"no digits", "none", "%d", 0, UNTOUCHED, UNTOUCHED},
      {"missing first number moves the pointer on", ",7", "%d,%d", 1, 7, UNTOUCHED},
      {"signs", "+4 -5", "%d%d", 2, 4, -5},
      {"sign without digits", "- 5", "%d%d", 1, 5, UNTOUCHED},
      {"literal searched for", "a=1 junk; b=2", "a=%d;b=%d", 2, 1, 2},
      {"literal missing ends the scan", "1 2", "%d;%d", 1, 1, UNTOUCHED},
      {"long and width ignored", "77", "%5ld", 1, 77, UNTOUCHED},
      {"other letters pass", "8 9", "%d%s%d", 2, 8, 9},
      {"stops at the first other character", "12abc", "%d", 1, 12, UNTOUCHED},
      {"too big is held at the limit", "99999999999", "%d", 1, std::numeric_limits<int32_t>::max(), UNTOUCHED},
      {"too small is held at the limit", "-99999999999", "%d", 1, std::numeric_limits<int32_t>::min(), UNTOUCHED},
  };
  for (const auto& c : cases) {
    int32_t first = UNTOUCHED, second = UNTOUCHED;
    // Both targets are passed even for a format with one conversion, so a stray second store would
    // show.
    EXPECT_EQ(text_scanf(c.text, c.format, &first, &second), c.stored) << c.what;
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(second, c.second) << c.what;
  }
}

TEST(TextScanfTest, FloatsInTheLookupAxisForm) {
  float v[4] = {-1, -1, -1, -1};
  // The "-" between the brackets is matched as a literal, so the third number is 10 and not -10.
  EXPECT_EQ(text_scanf("[(0,1)-(10,20)", "[(%g,%g)-(%g,%g)", &v[0], &v[1], &v[2], &v[3]), 4);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(v[2], 10.0f);
  EXPECT_EQ(v[3], 20.0f);
}

TEST(TextScanfTest, Reals) {
  struct real_case {
    const char* what;
    const char* text;
    const char* format;
    int stored;
    float value;
  } cases[] = {
      {"a letter first", "abc", "%g", 0, -1.0f},
      {"exponent", "-3.5e2", "%g", 1, -350.0f},
      {"exponent with sign", "25E-1", "%f", 1, 2.5f},
      {"point first", ".5", "%f", 1, 0.5f},
      {"width ignored", "3.25", "%5.2f", 1, 3.25f},
      {"exponent without mantissa is no number", "e5", "%g", 0, -1.0f},
      {"too large for a float", "1e60", "%g", 1, std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases) {
    float value = -1.0f;
    EXPECT_EQ(text_scanf(c.text, c.format, &value), c.stored) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
  double d = 0;
  // 0.1 has no exact binary form: a value that passed through float would differ from the double
  // 0.1 and fail.
  EXPECT_EQ(text_scanf("0.1", "%lf", &d), 1);
  EXPECT_EQ(d, 0.1) << "%lf keeps double precision";
  EXPECT_EQ(text_scanf("2.5", "%lg", &d), 1);
  EXPECT_EQ(d, 2.5);
}

TEST(TextScanfTest, OverlongNumbersAreCutNotOverrun) {
  std::string digits(300, '1');
  int32_t n = 0;
  EXPECT_EQ(text_scanf(digits.c_str(), "%d", &n), 1);
  EXPECT_EQ(n, std::numeric_limits<int32_t>::max());
  double d = 0;
  EXPECT_EQ(text_scanf(digits.c_str(), "%lg", &d), 1);
  // All 300 digits would give about 1.1e299; 49 ones give 1.11e48, which shows where the reader
  // stops.
  EXPECT_DOUBLE_EQ(d, 1.1111111111111111e48) << "49 characters are read";
}

TEST(TextScanfTest, DecimalPointWhateverTheLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  const char* set = nullptr;
  for (const char* name : names)
    if ((set = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  float value = 0;
  int stored = text_scanf("1.5", "%g", &value);
  // The locale belongs to the whole process, so it is put back before the checks and before other
  // tests run.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(value, 1.5f);
}

TEST(TextScanfTest, MessageWindowTitleIsKept) {
  char title[] = "First";
  set_message_window_title(title);
  title[0] = 'X';
  EXPECT_STREQ(message_window_title(), "First") << "a copy is kept";
  set_message_window_title("Second");
  EXPECT_STREQ(message_window_title(), "Second");
  // Null removes the title, and the getter then returns null, not an empty text.
  set_message_window_title(nullptr);
  EXPECT_EQ(message_window_title(), nullptr);
}

}  // namespace
