// Number texts: the compact form, the step form, patterns, the decimal comma,
// and the check of patterns from files and users.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/foundation/memory.h"
#include "engine/foundation/number_format.h"
#include "platform/text/number_pattern.h"
#include "engine/foundation/settings.h"

namespace {

// Checks how numbers become text. The format functions read the process-wide engine_settings, so
// the fixture puts the defaults back before each case and a case then changes single options in
// place. Most cases run a table of inputs and exact expected texts through one function; the last
// calls the pattern check directly and needs no settings. MISSING is built from its bits because
// an ordinary finite float, -2^110, serves as the missing value, and only that exact value prints
// as "--".
const double MISSING = std::bit_cast<float>(0xF6800000u);

class NumberFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { set_default_settings(); }
  // Runs after each case, also after a failed or skipped one, so settings and scratch memory do
  // not pile up from case to case.
  void TearDown() override {
    free_engine_settings();
    scratch_release_all();
  }
};

TEST_F(NumberFormatTest, CompactForm) {
  // One value with its text in mode 0 (plain) and in mode 1 (commas between thousands). Four
  // significant digits are kept, but digits before the point are not cut: 12.346 gives 12.35 while
  // 123456 stays whole. Scaling starts at 999000, not at a million, so 998999.7 prints as 999000
  // and 999000 as 0.999 M. In the same way 999999999 is already counted in billions and rounds to
  // 1 B.
  struct compact_case {
    double value;
    const char* plain;
    const char* separated;
  } cases[] = {
      {1234.5, "1234", "1,234"},  // the last digit rounds a half down
      {1234.51, "1235", "1,235"},
      {12.346, "12.35", "12.35"},
      {0.5, "0.5", "0.5"},
      {0.0005, "0.0005", "0.0005"},  // below 0.001: "%lg"
      {-0.0005, "-0.0005", "-0.0005"},
      {0, "0", "0"},
      {1500000, "1.5 M", "1.5 M"},
      {2000000000, "2 B", "2 B"},
      {1e12, "1e+12", "1e+12"},
      {-2.5e12, "-2.5e+12", "-2.5e+12"},
      {-1234567, "-1.235 M", "-1.235 M"},
      {123456, "123456", "123,456"},
      {100000, "100000", "100,000"},
      {99999.7, "100000", "100,000"},  // carry through every digit
      {9999.7, "10000", "10,000"},
      {999.99996, "1000", "1,000"},
      {99.996, "100", "100"},
      {0.99998, "1", "1"},  // the carry reaches the leading zero
      {0.12996, "0.13", "0.13"},
      {3.14159, "3.142", "3.142"},
      {-7.25, "-7.25", "-7.25"},
      {998999.7, "999000", "999,000"},
      {999000, "0.999 M", "0.999 M"},
      {999999999, "1 B", "1 B"},
      {12345678.9, "12.35 M", "12.35 M"},
      {100, "100", "100"},
      {0.001, "0.001", "0.001"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(format_number_text(c.value, 0, nullptr), c.plain) << c.value;
    EXPECT_STREQ(format_number_text(c.value, 1, nullptr), c.separated) << c.value;
  }
}

TEST_F(NumberFormatTest, PrefixMissingValueAndValuesThatAreNoNumbers) {
  EXPECT_STREQ(format_number_text(1.5, 0, "x = "), "x = 1.5");
  EXPECT_STREQ(format_number_text(MISSING, 1, "x = "), "--") << "the prefix goes with the missing value";
  // From here the missing value prints as one blank instead of "--". Nothing is set back in the
  // case itself; the next SetUp does that.
  engine_settings.missing_as_blank = 1;
  EXPECT_STREQ(format_number_text(MISSING, 1, nullptr), " ");
  EXPECT_STREQ(format_number_text(NAN, 0, nullptr), "nan");
  EXPECT_STREQ(format_number_text(INFINITY, 0, nullptr), "inf");
  EXPECT_STREQ(format_number_text(-INFINITY, 0, nullptr), "-inf");
  EXPECT_STREQ(format_number_to_step(NAN, 1), "nan");
}

TEST_F(NumberFormatTest, StepForm) {
  // The step sets the number of decimals, one more than the step itself needs: 3.14159 gives 3.142
  // for step 0.01, 3.1 for step 1 and 3 for step 10. Zeros are padded for 3.1 at step 0.01, but
  // the whole number 2 stays "2". A value that rounds to zero loses its sign, and a step of zero
  // or below still gives a readable number.
  struct step_case {
    double value;
    double step;
    const char* text;
  } cases[] = {
      {3.14159, 0.01, "3.142"}, {3.14159, 1, "3.1"},     {3.14159, 10, "3"},
      {3.1, 0.01, "3.100"},     {2, 0.5, "2"},           {-2.25, 0.5, "-2.25"},
      {-0.01, 1, "0"},          {123456, 1, "123456"},   {0.5, 0.000001, "0.5"},
      {50000, 0.0001, "50000"},  // 50000 x 10^5 reaches 1e8
      {0.1, 0, "0.1"},          {7, -1, "7"},            {0.000012, 0.00001, "1.2e-05"},
  };
  for (const auto& c : cases) EXPECT_STREQ(format_number_to_step(c.value, c.step), c.text) << c.value << " " << c.step;
}

TEST_F(NumberFormatTest, PatternForm) {
  // In mode 0 a text that is no valid pattern is not an error: it is printed as it stands,
  // followed by the compact form with separators, as in "Total: 1,234". Without a pattern, modes 0
  // and 2 use separators and mode 1 does not.
  struct pattern_case {
    const char* pattern;
    int mode;
    double value;
    const char* text;
  } cases[] = {
      {"%8.2f", 0, 3.14159, "    3.14"},
      {"x = %g units", 0, 2.5, "x = 2.5 units"},
      {"%lg%%", 1, 50, "50%"},
      {".2f", 2, 3.14159, "3.14"},
      {"8.3F", 2, 1, "   1.000"},
      {".2f", 0, 3.5, ".2f3.5"},       // only mode 2 takes a conversion without "%"
      {"Total: ", 0, 1234, "Total: 1,234"},
      {"%d items", 0, 1234, "%d items1,234"},
      {"%f %s", 0, 1, "%f %s1"},       // a second conversion: no pattern for printf
      {"%*f", 0, 1, "%*f1"},
      {"%Lf", 0, 1, "%Lf1"},
      {"%.2f", 0, 0.1, "0.10"},        // printed as the float the engine keeps
      {"%.9f", 0, 0.1, "0.100000001"},
      {nullptr, 0, 1234, "1,234"},
      {nullptr, 2, 1234, "1,234"},
      {nullptr, 1, 1234, "1234"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(format_number_by_pattern(c.pattern, c.mode, c.value), c.text)
        << (c.pattern ? c.pattern : "(none)") << " mode " << c.mode;
  // The missing value is tested before the pattern applies, so no width or decimals are used on
  // it.
  EXPECT_STREQ(format_number_by_pattern("%8.2f", 0, MISSING), "--");
  // The pattern alone would make 161 bytes, 160 for the padded number and one for the bar, so the
  // bar is what gets cut.
  std::string wide = format_number_by_pattern("%160.1f|", 0, 1);
  EXPECT_EQ(wide.size(), 160u) << "patterns print at most 160 bytes";
}

TEST_F(NumberFormatTest, DecimalCommaExchangesOnlyTheNumber) {
  engine_settings.xls_options[2] = 1;
  // The point and comma of the prefix stay; only those of the number are exchanged. A swap over
  // the finished text would give "a,b. 1,5".
  EXPECT_STREQ(format_number_text(1.5, 0, "a.b, "), "a.b, 1,5");
  EXPECT_STREQ(format_number_text(1234.5, 1, nullptr), "1.234");
  EXPECT_STREQ(format_number_text(0.0005, 0, nullptr), "0,0005");
  EXPECT_STREQ(format_number_to_step(3.14159, 0.01), "3,142");
  // 2.25 is exact in binary, so "%.1f" rounds the half to the even digit and gives 2.2, then 2,2.
  // The comma and the final point of the pattern stay.
  EXPECT_STREQ(format_number_by_pattern("x, y = %.1f.", 0, 2.25), "x, y = 2,2.");
  EXPECT_STREQ(format_number_by_pattern(nullptr, 1, 0.5), "0,5");
  char text[] = "1,234.5";
  // Works in place and exchanges both characters at once, so it needs a writable array and not a
  // literal.
  swap_decimal_comma(text);
  EXPECT_STREQ(text, "1.234,5");
}

TEST_F(NumberFormatTest, NumbersIgnoreTheProcessLocale) {
  // The same locale has different names on different systems, so several spellings are tried and
  // the first that setlocale accepts is used.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  const char* set = nullptr;
  for (const char* name : names)
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_STREQ(format_number_text(1.5, 0, nullptr), "1.5");
  EXPECT_STREQ(format_number_text(0.0005, 0, nullptr), "0.0005");
  EXPECT_STREQ(format_number_to_step(1e6, 1), "1e+06");
  EXPECT_STREQ(format_number_by_pattern("%.2f", 0, 2.5), "2.50");
  // The locale belongs to the whole process, so it must go back to "C" for later tests. The checks
  // above are EXPECT and not ASSERT, so a failure still reaches this line.
  std::setlocale(LC_ALL, "C");
}

TEST(NumberPattern, OnlyOneFloatingConversionPasses) {
  // start and end bound the conversion as a half-open range of bytes: in "100%% of %G%%" the "%G"
  // begins at 9 and ends before 11. A "%%" is plain text and does not count as a conversion.
  struct pattern_case {
    const char* pattern;
    bool valid;
    int start;
    int end;
  } cases[] = {
      {"%g", true, 0, 2},
      {"%8.2f", true, 0, 5},
      {"value %-+ #08.3lE units", true, 6, 17},
      {"100%% of %G%%", true, 9, 11},
      {"%.f", true, 0, 3},
      {"%F", true, 0, 2},
      {"%999.999e", true, 0, 9},
      {"%1000f", false, 0, 0},   // widths beyond three digits
      {"%.1000f", false, 0, 0},
      {"%d", false, 0, 0},
      {"%s", false, 0, 0},
      {"%n", false, 0, 0},
      {"%a", false, 0, 0},
      {"%*f", false, 0, 0},
      {"%.*f", false, 0, 0},
      {"%Lf", false, 0, 0},
      {"%llf", false, 0, 0},
      {"%f %f", false, 0, 0},
      {"%f%", false, 0, 0},
      {"%", false, 0, 0},
      {"no conversion", false, 0, 0},
      {"%%", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, which no row expects, so a valid pattern whose positions were not filled in
    // fails the checks below.
    number_pattern_parts parts{-1, -1};
    EXPECT_EQ(number_pattern_valid(c.pattern, &parts), c.valid) << c.pattern;
    // Positions are compared only for valid patterns; the zeros in the rejected rows are fillers.
    if (c.valid) {
      EXPECT_EQ(parts.start, c.start) << c.pattern;
      EXPECT_EQ(parts.end, c.end) << c.pattern;
    }
  }
  EXPECT_FALSE(number_pattern_valid(nullptr, nullptr));
}

}  // namespace
