// Message lines: conversions checked against the declared argument types,
// escapes, duplicates.
#include <gtest/gtest.h>

#include <ostream>

#include "tools/langc/catalogue.h"
#include "tools/langc/tests/print_line.h"

namespace {

// Feeds message lines through the compiler and checks which are refused, with what error and at
// which line, and how accepted texts are stored. The parameterised cases each compile one line as
// a whole source. The text test calls read_source directly, because it looks at the catalogue's
// messages rather than at the image. The last tests cover duplicates across sources and the
// reporting of several faults in one run.
langc::build_result compile_one(const std::string& text) {
  return langc::compile_sources({{"test.txt", text}}, {});
}

// One message line and a part of the error expected for it.
struct conversion_case {
  const char* line;
  const char* error;  // null: accepted
};

void PrintTo(const conversion_case& c, std::ostream* os) { print_line(c.line, os); }

class message_conversions : public testing::TestWithParam<conversion_case> {};

TEST_P(message_conversions, accepted_or_refused_with_the_line) {
  const conversion_case& c = GetParam();
  langc::build_result r = compile_one(std::string("# comment\n\n") + c.line + "\n");
  if (!c.error) {
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    return;
  }
  ASSERT_FALSE(r.ok);
  // Exactly one error: a bad line must not cause a second one.
  ASSERT_EQ(r.errors.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.errors[0].rfind("test.txt:3: ", 0), 0u) << r.errors[0];
  EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
}

// Conversions are matched to declared letters by kind: %i counts as d, %X as x, and %e, %E and %G
// as g. The star in %.*s takes an argument of its own, so that line declares d before s.
INSTANTIATE_TEST_SUITE_P(
    lines, message_conversions,
    testing::Values(
        conversion_case{"10 s,d %s has %d elements", nullptr},
        conversion_case{"10 - 100%% done", nullptr},
        conversion_case{"10 g,s,d %5.2f %-10s %+05d", nullptr},
        conversion_case{"10 x,x,c,p,d,u,g,g,g,g %x %X %c %p %i %u %e %E %G %g", nullptr},
        conversion_case{"10 d,d,g %ld %li %lg", nullptr},
        conversion_case{"10 d,s %.*s", nullptr},
        conversion_case{"10 -", nullptr},
        conversion_case{"10 s %d", "takes type d but argument 1 is declared s"},
        conversion_case{"10 d,s %d %d", "takes type d but argument 2 is declared s"},
        conversion_case{"10 s %s and %s", "conversion 2 (\"%s\") has no declared argument"},
        conversion_case{"10 s,d only %s", "1 conversion(s) but 2 argument(s) are declared"},
        conversion_case{"10 - %s", "has no declared argument"},
        conversion_case{"10 d %n", "is not allowed"},
        conversion_case{"10 s %ls", "is not allowed"},
        conversion_case{"10 d %lld", "is not allowed"},
        conversion_case{"10 d %hd", "is not allowed"},
        conversion_case{"10 s %1$s", "numbered arguments"},
        conversion_case{"10 d 50%", "ends inside a conversion"},
        conversion_case{"10 q %s", "unknown argument type 'q'"},
        conversion_case{"10 s,,d %s", "single letters separated by commas"},
        conversion_case{"10", "no argument list"},
        conversion_case{"0 - zero", "outside 1 to"},
        conversion_case{"10 - bad \\q escape", "unknown escape \\q"},
        conversion_case{"10 - Text files (*.txt)\\0*.txt;*.prn", nullptr},
        conversion_case{"10 - \\0*.txt", "two non-empty parts"},
        conversion_case{"10 - Text\\0", "two non-empty parts"},
        conversion_case{"10 - a\\0b\\0c", "two non-empty parts"},
        conversion_case{"10 - bad \xC3( UTF-8", "not valid UTF-8"},
        conversion_case{"10x - text", "starts with its number and a blank"}));

// The texts as they land in the file: escapes resolved, `l` removed from
// conversions, one blank after the argument list taken as the separator; a
// byte-order mark and CR LF line ends are no part of any text.
TEST(message_text, escapes_and_conversions_are_normalised) {
  langc::catalogue cat;
  langc::read_source(cat, {"t.txt",
                           "\xEF\xBB\xBF"  // a byte-order mark before line 1
                           "1 d,g %ld items of %lg\n"
                           "2 -  two leading blanks keep one\n"
                           "3 - tab\\there\\nquote \\\" backslash \\\\\r\n"
                           "4 -\n"
                           "5 - All files (*.*)\\0*.*\n"});
  // Must stop the test here, since at() below would throw for a message that was refused.
  ASSERT_TRUE(cat.errors.empty()) << cat.errors[0];
  EXPECT_EQ(cat.messages.at(1).text, "%d items of %g");
  // The source has two blanks after the dash; the first is the separator and the second belongs to
  // the text.
  EXPECT_EQ(cat.messages.at(2).text, " two leading blanks keep one");
  EXPECT_EQ(cat.messages.at(3).text, "tab\there\nquote \" backslash \\");
  EXPECT_EQ(cat.messages.at(4).text, "");
  // The length is given because the text holds a zero byte, where a plain literal would end: 15 +
  // 1 + 3 = 19.
  EXPECT_EQ(cat.messages.at(5).text, std::string("All files (*.*)\0*.*", 19));
}

TEST(message_numbers, a_number_defined_twice_names_both_places) {
  // Both sources fill one catalogue, but lines are counted for each separately; the leading empty
  // line makes the second place b.txt:2.
  langc::build_result r = langc::compile_sources({{"a.txt", "7 - first\n"}, {"b.txt", "\n7 - second\n"}}, {});
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "b.txt:2: message 7 is already defined at a.txt:1");
}

TEST(message_numbers, every_bad_line_is_told) {
  langc::build_result r = compile_one("1 s %d\n2 - fine\n3 d %s\n");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].rfind("test.txt:1:", 0), 0u);
  EXPECT_EQ(r.errors[1].rfind("test.txt:3:", 0), 0u);
  // compile_sources returns before write_image once there is an error, so the sound message 2
  // produces no output.
  EXPECT_TRUE(r.image.empty());
}

}  // namespace
